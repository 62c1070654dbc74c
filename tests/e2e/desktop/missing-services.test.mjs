// The real host where the package's Recommends and Suggests are missing: a session bus with no
// Secret Service and no tray host (no StatusNotifier watcher, no XEmbed tray under openbox). The pet
// runs, tells the user where its menu is, and says that a key it cannot store lasts only this run;
// with a tray host it says nothing about the tray.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep, startDesktop, startHost, waitFor } from './harness.mjs';
import { startTrayWatcher } from './tray-watcher.mjs';
import { getTodayStr } from '../../../web/assistant/dates.js';

// A session bus that can start no service: neither gnome-keyring nor anything else is activated.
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

let work, desktop;
const buses = [];
const hosts = [];

async function startBareBus() {
  const daemon = spawn(
    'dbus-daemon',
    [`--config-file=${join(work, 'bare-bus.conf')}`, '--nofork', '--print-address=1'],
    {
      stdio: ['ignore', 'pipe', 'ignore'],
    },
  );
  buses.push(daemon);
  const address = await new Promise((resolve, reject) => {
    daemon.stdout.once('data', (d) => resolve(String(d).trim()));
    daemon.once('exit', () => reject(new Error('dbus-daemon exited')));
  });
  return { DBUS_SESSION_BUS_ADDRESS: address };
}

async function startPet(busEnv, name) {
  const home = join(work, name);
  const host = await startHost(desktop, {
    env: {
      ...busEnv,
      HOME: home,
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_CACHE_HOME: join(home, 'cache'),
      TAFU_TRAY_HOST_CHECK: '1',
    },
  });
  hosts.push(host);
  await host.addStartScript(KEEP_LINES);
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, fortuneLastDate: '${getTodayStr()}', patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  await waitFor(() => host.evaluate('return Array.isArray(window.__said)', 2000), 'the page to reload', 20000);
  return host;
}

const said = (host) => host.evaluate('return window.__said');

before(async () => {
  work = await mkdtemp(join(tmpdir(), 'tafu-missing-'));
  await writeFile(join(work, 'bare-bus.conf'), BARE_BUS);
  desktop = await startDesktop();
});

after(async () => {
  for (const host of hosts) await host.stop();
  for (const bus of buses) bus.kill('SIGTERM');
  await desktop?.stop();
  // The web view's processes may still be writing their caches for a moment after the pet ended.
  if (work) await rm(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
});

test('without a tray host the pet says where its menu is; with one it says nothing of it', async () => {
  const bare = await startPet(await startBareBus(), 'no-tray');
  const withTrayBus = await startBareBus();
  const watcher = await startTrayWatcher({ env: withTrayBus });
  try {
    const seen = await startPet(withTrayBus, 'tray');
    await watcher.oneItem(seen);
    const line = await waitFor(
      async () => (await said(bare)).find((t) => t.includes('没有系统托盘')),
      'the line about the missing tray',
      30000,
    );
    assert.match(line, /右键点塔芙就能打开菜单/);
    assert.equal(bare.child.exitCode, null, 'the pet keeps running without a tray');
    // The second pet started a few seconds after the first: its look at the tray comes as long after.
    await sleep(5000);
    assert.deepEqual(
      (await said(seen)).filter((t) => t.includes('托盘')),
      [],
      'a pet whose icon shows says nothing about the tray',
    );
  } finally {
    await watcher.stop();
  }
});

test('a key saved without a Secret Service is said not to be kept, and works for this run', async () => {
  const host = await startPet(await startBareBus(), 'no-keyring');
  assert.equal((await host.invoke('read_secret', { name: 'aiApiKey' })).ok, false, 'no Secret Service answers');
  await host.evaluate(`
    document.querySelector('#ai-provider-chips [data-provider="zhipu"]').click();
    document.getElementById('ai-key-input').value = 'sk-test-1234';
    document.getElementById('btn-profile-save').click();
    return null;`);
  const line = await waitFor(
    async () => (await said(host)).find((t) => t.includes('存不下来')),
    'the line about the key not being kept',
    15000,
  );
  assert.match(line, /钥匙环.*AI 密钥.*重启塔芙后要重新填写/);
  assert.equal(
    await host.evaluate("return !document.getElementById('btn-ai-key-clear').classList.contains('hidden')"),
    true,
    'the key is held for this run (the card offers to clear it)',
  );
});
