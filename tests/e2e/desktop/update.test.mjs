// The update offer in the real host: a version manifest and installers on a local server, a
// throwaway home with the per-user install. "立即更新" downloads the installer, checks its minisign
// signature, runs it with "/S" and ends; the installer (makeself, built by packaging/make-installer.sh)
// waits for the pet to end, replaces the per-user install and starts the new version, here a small
// script that notes its start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { copyFile, mkdir, mkdtemp, readFile, rm, writeFile, chmod, access } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDesktop, startHost, hostBinary, waitFor } from './harness.mjs';
import { getTodayStr } from '../../../web/assistant/dates.js';
import { startScriptedServer } from '../../support/scripted-server.mjs';

const run = promisify(execFile);
const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const UNSIGNED = '更新包没有有效的发布者签名，塔芙没有安装它，请到 tafu.harbornine.com 下载新版～';
const NOT_PER_USER =
  '这个塔芙不是按用户安装的版本（比如从源码目录运行），不能自己更新，请到 tafu.harbornine.com 下载新版～';

let desktop;
let server;
let work;
let publicKey;
let installer;

before(async () => {
  work = await mkdtemp(join(tmpdir(), 'tafu-update-'));
  await run('minisign', ['-G', '-W', '-q', '-p', join(work, 'key.pub'), '-s', join(work, 'key.sec')]);
  publicKey = (await readFile(join(work, 'key.pub'), 'utf8')).split('\n')[1];

  // The "new version": the per-user install's files with a program that notes its start.
  const payload = join(work, 'payload');
  for (const dir of ['bin', 'share/applications', 'share/tafu-pet/icons'])
    await mkdir(join(payload, dir), { recursive: true });
  await writeFile(join(payload, 'bin/tafu-pet'), '#!/bin/sh\necho started >>"$HOME/new-version-started"\n');
  await chmod(join(payload, 'bin/tafu-pet'), 0o755);
  await copyFile(
    join(root, 'packaging/com.harbornine.tafupet.desktop'),
    join(payload, 'share/applications/com.harbornine.tafupet.desktop'),
  );
  await copyFile(join(root, 'src/tray/tafu-pet.svg'), join(payload, 'share/tafu-pet/icons/tafu-pet.svg'));
  const setup = join(work, 'setup.run');
  await run(join(root, 'packaging/make-installer.sh'), ['--from', payload, setup]);
  await run('minisign', ['-S', '-q', '-s', join(work, 'key.sec'), '-m', setup, '-t', 'version: 1.4.0']);
  installer = { bytes: await readFile(setup), signature: await readFile(`${setup}.minisig`, 'utf8') };

  server = await startScriptedServer([]);
  const manifest = (name) => ({
    version: 'v1.4.0',
    notes: '新衣服和新动作',
    linux: { installerUrl: `${server.base}/${name}.run` },
  });
  server.setScript([
    { path: '/signed/version.json', body: manifest('signed') },
    { path: '/unsigned/version.json', body: manifest('unsigned') },
    { path: '/signed.run', body: installer.bytes },
    { path: '/signed.run.minisig', body: installer.signature },
    { path: '/unsigned.run', body: installer.bytes },
  ]);
  desktop = await startDesktop();
});

after(async () => {
  await desktop?.stop();
  await server?.close();
  if (work) await rm(work, { recursive: true, force: true });
});

/**
 * A host in its own home, started from `binary` (by default the per-user install's copy of the test
 * host), whose page reads the manifest at `manifestPath`. Answers the host and the home.
 */
async function startUpdatableHost(name, manifestPath, { perUser = true } = {}) {
  const home = join(work, name);
  const program = join(home, '.local/bin/tafu-pet');
  await mkdir(dirname(program), { recursive: true });
  if (perUser) await copyFile(hostBinary(), program);
  const host = await startHost(desktop, {
    binary: perUser ? program : hostBinary(),
    env: {
      HOME: home,
      XDG_DATA_HOME: join(home, '.local/share'),
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_CACHE_HOME: join(home, '.cache'),
      TAFU_TEST_UPDATE_KEY: publicKey,
    },
  });
  const settings = { UPDATE_MANIFEST_URLS: [`${server.base}${manifestPath}`], PRODUCT_SITE_URL: server.base };
  await host.addStartScript(`globalThis.__TAFU_TEST_SETTINGS__ = ${JSON.stringify(settings)};`);
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, fortuneLastDate: '${getTodayStr()}', patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  // The first check comes 10 s after the page starts.
  await waitFor(
    () => host.evaluate(`return !document.getElementById('update-hud').classList.contains('hidden')`, 2000),
    'the update card',
    40000,
  );
  return { host, home };
}

const card = (host) =>
  host.evaluate(`
    const text = (id) => document.getElementById(id).textContent;
    return { title: text('update-hud-title'), text: text('update-hud-text'), notes: text('update-hud-notes'),
             now: text('btn-update-now'), later: text('btn-update-later'),
             nowShown: !document.getElementById('btn-update-now').classList.contains('hidden'),
             menu: document.querySelector('#ctx-update-btn .menu-label').textContent,
             nowDisabled: document.getElementById('btn-update-now').disabled };`);

const exists = (path) =>
  access(path).then(
    () => true,
    () => false,
  );

test("an unsigned installer is refused: the card shows the host's reason and offers the download page, no retry", async () => {
  const { host, home } = await startUpdatableHost('unsigned', '/unsigned/version.json');
  try {
    const offered = await card(host);
    assert.equal(offered.title, '塔芙 v1.4.0');
    assert.equal(offered.menu, '更新到 v1.4.0', 'the menu entry shows the version without a doubled v');
    assert.equal(offered.notes, '新衣服和新动作');
    assert.equal(offered.now, '立即更新', 'the per-user install can update itself');
    await host.evaluate(`document.getElementById('btn-update-now').click()`);
    await waitFor(async () => (await card(host)).now === '去官网下载', 'the download page button', 20000);
    const failed = await card(host);
    assert.equal(failed.notes, UNSIGNED);
    assert.equal(failed.nowDisabled, false);
    assert.equal(host.child.exitCode, null, 'the pet keeps running');
    assert.ok(
      !server.requests.some((r) => r.path === '/unsigned.run'),
      'no installer is downloaded without a signature',
    );
    assert.ok(!(await exists(join(home, 'new-version-started'))), 'nothing was started');
  } finally {
    await host.stop();
  }
});

test('a copy outside the per-user install (a build tree) offers the download page and never an update', async () => {
  const before = server.requests.length;
  const { host } = await startUpdatableHost('packaged', '/signed/version.json', { perUser: false });
  try {
    const offered = await card(host);
    assert.equal(offered.text, '塔芙 v1.4.0 发布啦！' + NOT_PER_USER);
    assert.deepEqual([offered.nowShown, offered.now, offered.later], [true, '去官网下载', '稍后再说']);
    await host.evaluate(`document.getElementById('btn-update-now').click()`);
    await waitFor(
      () => host.evaluate(`return document.getElementById('update-hud').classList.contains('hidden')`),
      'the card to close for the download page',
    );
    const fetched = server.requests.slice(before).filter((r) => r.path.startsWith('/signed.run'));
    assert.deepEqual(fetched, [], 'nothing is downloaded');
  } finally {
    await host.stop();
  }
});

test('立即更新 runs the signed installer: the pet ends and the new version starts', async () => {
  const { host, home } = await startUpdatableHost('signed', '/signed/version.json');
  // The pet may end before the click's answer is back.
  await host.evaluate(`document.getElementById('btn-update-now').click()`).catch(() => {});
  const exit = await Promise.race([host.exited, new Promise((r) => setTimeout(() => r('still running'), 30000))]);
  assert.deepEqual(exit, { code: 0, signal: null }, `the pet ends for the installer: ${host.stderr}`);
  // The installer unpacks itself, waits for the pet to be gone, installs and starts the new version.
  await waitFor(() => exists(join(home, 'new-version-started')), 'the new version to start', 60000).catch(async (e) => {
    const { stdout } = await run('find', [
      home,
      '-path',
      '*/com.harbornine.tafupet',
      '-prune',
      '-o',
      '-type',
      'f',
      '-print',
    ]);
    throw new Error(`${e.message}; the home holds:\n${stdout}`, { cause: e });
  });
  assert.equal(
    await readFile(join(home, '.local/bin/tafu-pet'), 'utf8'),
    '#!/bin/sh\necho started >>"$HOME/new-version-started"\n',
  );
  const entry = await readFile(join(home, '.local/share/applications/com.harbornine.tafupet.desktop'), 'utf8');
  assert.match(entry, new RegExp(`^Exec="${join(home, '.local/bin/tafu-pet')}"$`, 'm'));
});
