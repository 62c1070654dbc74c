// The real host where a Secret Service owns its bus name but never answers, as a keyring does that
// waits on an unlock prompt nobody can see: each secret call ends at the host's deadline (shortened
// here) with its refusal, the page says so instead of taking the key for missing, and once a keyring
// answers again the secret worker takes calls at once and the key stored before is still there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startDesktop, startHost, waitFor } from './harness.mjs';
import { getTodayStr } from '../../../web/assistant/dates.js';

const DEADLINE_MS = 2500;
// How long past its deadline a refused call may take to come back on a loaded machine.
const SLACK_MS = 10000;
const KEYRING_PASSWORD = 'tafu-test-keyring';
const silentService = join(dirname(fileURLToPath(import.meta.url)), 'silent-keyring.py');
const run = promisify(execFile);

// A session bus that starts no service: the one owner of the secrets' name is the one the test runs.
const BARE_BUS = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

// Every line the pet says, kept in window.__said.
const KEEP_LINES = `
  window.__said = [];
  new MutationObserver(() => {
    const text = document.getElementById('speech-text')?.textContent;
    if (text && window.__said.at(-1) !== text) window.__said.push(text);
  }).observe(document, { subtree: true, childList: true, characterData: true });`;

let work, desktop, busEnv, keyringEnv;
const children = [];
const hosts = [];

function track(child) {
  children.push(child);
  return child;
}

async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  await exited;
}

async function startBareBus() {
  const daemon = track(
    spawn('dbus-daemon', [`--config-file=${join(work, 'bare-bus.conf')}`, '--nofork', '--print-address=1'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    }),
  );
  const address = await new Promise((resolve, reject) => {
    daemon.stdout.once('data', (d) => resolve(String(d).trim()));
    daemon.once('exit', () => reject(new Error('dbus-daemon exited')));
  });
  return { DBUS_SESSION_BUS_ADDRESS: address };
}

/** The silent Secret Service on the test bus; `calls()` answers the members sent to it so far. */
async function startSilentService() {
  const child = track(spawn('/usr/bin/python3', [silentService], { env: { ...process.env, ...busEnv } }));
  const lines = [];
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  createInterface({ input: child.stdout }).on('line', (line) => lines.push(JSON.parse(line)));
  await waitFor(() => {
    if (child.exitCode !== null) throw new Error(`the silent service ended: ${stderr}`);
    return lines.some((l) => l.event === 'ready');
  }, 'the silent service to own its name');
  return { child, calls: () => lines.filter((l) => l.event === 'call').map((l) => l.member) };
}

/** A real keyring, unlocked, on the test bus, keeping its files in the test's keyring home. */
async function startKeyring() {
  const child = track(
    spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
      env: { ...process.env, ...busEnv, ...keyringEnv },
      stdio: ['pipe', 'ignore', 'ignore'],
    }),
  );
  child.stdin.end(KEYRING_PASSWORD);
  await waitFor(
    async () => (await run('secret-tool', ['search', 'x', 'y'], { env: { ...process.env, ...busEnv } }), true),
    'the keyring to answer',
  );
  return child;
}

/** Invokes a bridge command as the page would, failing when no answer comes within `ms`. */
function invokeWithin(host, command, args, ms) {
  return host.evaluate(
    `try { return { ok: true, value: await window.__TAFU_BRIDGE__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)}) }; }
     catch (e) { return { ok: false, error: String(e) }; }`,
    ms,
  );
}

before(async () => {
  work = await mkdtemp(join(tmpdir(), 'tafu-silent-'));
  await writeFile(join(work, 'bare-bus.conf'), BARE_BUS);
  const keyringHome = join(work, 'keyring');
  await mkdir(join(keyringHome, 'runtime'), { recursive: true, mode: 0o700 });
  keyringEnv = {
    HOME: keyringHome,
    XDG_DATA_HOME: join(keyringHome, 'data'),
    XDG_RUNTIME_DIR: join(keyringHome, 'runtime'),
  };
  busEnv = await startBareBus();
  desktop = await startDesktop();
});

after(async () => {
  for (const host of hosts) await host.stop();
  for (const child of [...children].reverse()) await stopChild(child);
  await desktop?.stop();
  if (work) await rm(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
});

test('a keyring that never answers fails each secret call at the deadline, said, and the key survives', async () => {
  // The key the user stored in an earlier run, kept by the keyring the way the host stores it.
  const before = await startKeyring();
  const attributes = ['xdg:schema', 'com.harbornine.tafupet.Secret', 'application', 'com.harbornine.tafupet'];
  const stored = spawn('secret-tool', ['store', '--label=kept', ...attributes, 'name', 'aiApiKey'], {
    env: { ...process.env, ...busEnv },
    stdio: ['pipe', 'ignore', 'inherit'],
  });
  stored.stdin.end('sk-kept');
  assert.equal(await new Promise((resolve) => stored.once('exit', resolve)), 0, 'the key is stored');
  await stopChild(before);

  const silent = await startSilentService();
  const home = join(work, 'pet');
  const host = await startHost(desktop, {
    env: {
      ...busEnv,
      HOME: home,
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_CACHE_HOME: join(home, 'cache'),
      TAFU_TEST_SECRET_DEADLINE_MS: String(DEADLINE_MS),
    },
  });
  hosts.push(host);
  await host.addStartScript(KEEP_LINES);
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, fortuneLastDate: '${getTodayStr()}', patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  const said = () => host.evaluate('return window.__said');

  // The reads at the page's start (both loads', one after the other on the secret worker) fail at
  // their deadlines; the page says once that the keyring did not give the keys back.
  const unread = await waitFor(
    async () => (await said()).find((t) => t.includes('没能读出')),
    'the line about the keys not read',
    6 * DEADLINE_MS + SLACK_MS,
  );
  assert.match(unread, /钥匙环没有应答.*飞书日历的专属密码和AI 密钥.*存过的不会丢/);
  assert.ok(silent.calls().length > 0, 'the host asked the silent service');

  for (const [command, args] of [
    ['read_secret', { name: 'aiApiKey' }],
    ['write_secret', { name: 'aiApiKey', value: 'sk-new' }],
    ['write_secret', { name: 'feishuCaldavPass', value: '' }],
  ]) {
    const started = Date.now();
    const answer = await invokeWithin(host, command, args, DEADLINE_MS + SLACK_MS);
    assert.deepEqual(answer, { ok: false, error: 'the secret store did not answer in time' }, command);
    assert.ok(Date.now() - started >= DEADLINE_MS * 0.9, `${command} waited for its deadline`);
  }

  // A key the user types now works for this run, and the pet says it was not kept.
  await host.evaluate(`
    document.querySelector('#ai-provider-chips [data-provider="zhipu"]').click();
    document.getElementById('ai-key-input').value = 'sk-typed';
    document.getElementById('btn-profile-save').click();
    return null;`);
  const unsaved = await waitFor(
    async () => (await said()).find((t) => t.includes('没存进去')),
    'the line about the key not kept',
    DEADLINE_MS + SLACK_MS,
  );
  assert.match(unsaved, /钥匙环没有应答.*AI 密钥这次能用/);
  assert.equal((await said()).filter((t) => t.includes('没能读出')).length, 1, 'the failed reads are said once');

  // The keyring answers again: the worker takes the next calls at once, and nothing the page did
  // meanwhile deleted or replaced the key stored before.
  await stopChild(silent.child);
  await startKeyring();
  assert.deepEqual(
    await invokeWithin(host, 'read_secret', { name: 'aiApiKey' }, SLACK_MS),
    { ok: true, value: 'sk-kept' },
    'the stored key is still there',
  );
  assert.deepEqual(await invokeWithin(host, 'write_secret', { name: 'feishuCaldavPass', value: 'p-later' }, SLACK_MS), {
    ok: true,
    value: null,
  });
  assert.deepEqual(await invokeWithin(host, 'read_secret', { name: 'feishuCaldavPass' }, SLACK_MS), {
    ok: true,
    value: 'p-later',
  });
});
