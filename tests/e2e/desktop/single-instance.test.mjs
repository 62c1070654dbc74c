// One pet per user session on the real host: a later start shows the running pet, as the tray's
// "toggle" item does, or hands it the tray item its menu-entry action names, and ends with status 0;
// once the pet has quit, a start is the first again.
// The test host keeps to one instance only when TAFU_SINGLE_INSTANCE=1; the shipped program always does.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { startDesktop, startHost, waitFor } from './harness.mjs';
import { startTrayWatcher } from './tray-watcher.mjs';

const packaging = fileURLToPath(new URL('../../../packaging/', import.meta.url));
const single = { env: { TAFU_SINGLE_INSTANCE: '1' } };

describe('one pet per session', () => {
  let watcher, desktop, first;
  before(async () => {
    watcher = await startTrayWatcher();
    desktop = await startDesktop({ width: 1280, height: 800 });
    first = await startHost(desktop, single);
    await watcher.oneItem(first);
  });
  after(async () => {
    await first?.stop();
    await desktop?.stop();
    await watcher?.stop();
  });

  const mapState = async (id) => /Map State: (\w+)/.exec(await desktop.x('xwininfo', '-id', id))[1];
  const startLater = async () => {
    const later = await startHost(desktop, { ...single, waitForPage: false });
    const timer = setTimeout(() => later.child.kill('SIGKILL'), 15000);
    const ended = await later.exited;
    clearTimeout(timer);
    return { ended, stderr: later.stderr };
  };

  test('a later start shows the hidden pet and ends with status 0; the pet goes on', async () => {
    const overlayId = await first.windowId();
    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState(overlayId)) === 'IsUnMapped', 'the pet to hide');

    for (const shown of ['hidden', 'already shown']) {
      const { ended, stderr } = await startLater();
      assert.deepEqual(ended, { code: 0, signal: null }, `the later start over a ${shown} pet ends at once: ${stderr}`);
      await waitFor(async () => (await mapState(overlayId)) === 'IsViewable', `the ${shown} pet to be shown`);
    }
    assert.equal(await first.evaluate('return 1 + 1'), 2, 'the first pet still runs its page');
    // Shown through the host's own record: the tray's toggle hides it again at the first click.
    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState(overlayId)) === 'IsUnMapped', 'the tray to hide the shown pet');
    await watcher.click('隐藏 / 显示塔芙');
  });

  test("each of the menu entry's actions reaches the running pet as the tray item of that name", async () => {
    const entry = readFileSync(packaging + 'com.harbornine.tafupet.desktop', 'utf8');
    const listed = /^Actions=(.*)$/m.exec(entry)[1].split(';').filter(Boolean);
    const actions = listed.map((id) => {
      const group = new RegExp(`^\\[Desktop Action ${id}\\]\\n((?:[^\\[\\n].*\\n?)*)`, 'm').exec(entry)?.[1] ?? '';
      const exec = /^Exec=tafu-pet(?: (.*))?$/m.exec(group);
      assert.ok(exec, `the action ${id} starts the program: ${group}`);
      return { id, name: /^Name\[zh_CN\]=(.*)$/m.exec(group)?.[1], args: exec[1] ? exec[1].split(' ') : [] };
    });
    assert.deepEqual(listed, ['toggle', 'open-settings', 'quit'], 'show/hide, settings and quit, as the tray offers');
    const labels = (await watcher.ask({ command: 'menu' })).map((e) => e.label);
    for (const { id, name } of actions) assert.ok(labels.includes(name), `${id} is named as in the tray: ${name}`);

    const overlayId = await first.windowId();
    const run = async ({ id, args }) => {
      const later = await startHost(desktop, { ...single, waitForPage: false, args });
      const timer = setTimeout(() => later.child.kill('SIGKILL'), 15000);
      const ended = await later.exited;
      clearTimeout(timer);
      assert.deepEqual(ended, { code: 0, signal: null }, `the start for ${id} hands it over and ends: ${later.stderr}`);
    };
    const byId = Object.fromEntries(actions.map((a) => [a.id, a]));
    await run(byId.toggle);
    await waitFor(async () => (await mapState(overlayId)) === 'IsUnMapped', 'the toggle action to hide the pet');
    await run(byId.toggle);
    await waitFor(async () => (await mapState(overlayId)) === 'IsViewable', 'the toggle action to show it again');
    await run(byId['open-settings']);
    await waitFor(
      () => first.evaluate("return !document.getElementById('panel-settings').classList.contains('hidden')"),
      'the settings action to open the settings panel',
    );
    await first.evaluate("document.querySelector('#panel-settings .panel-close').click(); return null;");
    await run(byId.quit);
    const timer = setTimeout(() => first.child.kill('SIGKILL'), 15000);
    assert.deepEqual(await first.exited, { code: 0, signal: null }, 'the quit action ends the running pet');
    clearTimeout(timer);
    first = await startHost(desktop, single);
    await first.windowId();
  });

  test('the menu entry names what the running pet holds: its window class and its bus name', async () => {
    const entries = readdirSync(packaging).filter((f) => f.endsWith('.desktop'));
    assert.equal(entries.length, 1, `one menu entry: ${entries}`);
    const wmClass = /^StartupWMClass=(.*)$/m.exec(readFileSync(packaging + entries[0], 'utf8'))?.[1];
    const property = await desktop.x('xprop', '-id', await first.windowId(), 'WM_CLASS');
    const parts = [...property.matchAll(/"([^"]*)"/g)].map((m) => m[1]);
    assert.deepEqual(parts, [wmClass, wmClass], `WM_CLASS ${property.trim()} matches StartupWMClass`);
    const id = entries[0].replace(/\.desktop$/, '');
    const owner = await desktop.x(
      'dbus-send',
      '--session',
      '--print-reply',
      '--dest=org.freedesktop.DBus',
      '/org/freedesktop/DBus',
      'org.freedesktop.DBus.NameHasOwner',
      `string:${id}`,
    );
    assert.match(owner, /boolean true/, `the pet owns the bus name ${id}, the entry's file name`);
  });

  test('once the pet has quit, the next start is the first again', async () => {
    assert.deepEqual(await first.stop(), { code: 0, signal: null });
    first = await startHost(desktop, single);
    await first.windowId();
    assert.equal(first.child.exitCode, null, 'the new start keeps running');
  });
});

test('a first start made for an action does it once its page has loaded; for quit it starts nothing', async () => {
  const desktop = await startDesktop({ width: 1280, height: 800 });
  let pet;
  try {
    const quit = await startHost(desktop, { ...single, waitForPage: false, args: ['--action=quit'] });
    assert.deepEqual(await quit.exited, { code: 0, signal: null }, `nothing to quit: ${quit.stderr}`);
    pet = await startHost(desktop, { ...single, args: ['--action=open-settings'] });
    await waitFor(
      () => pet.evaluate("return !document.getElementById('panel-settings').classList.contains('hidden')"),
      'the settings panel of a pet started for it',
    );
  } finally {
    await pet?.stop();
    await desktop.stop();
  }
});

test('a pet whose session bus goes away keeps running', async () => {
  // A bus of its own, so that ending it touches no other test.
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const [address] = await once(bus.stdout, 'data');
  const desktop = await startDesktop({ width: 800, height: 600 });
  let pet;
  try {
    pet = await startHost(desktop, { env: { ...single.env, DBUS_SESSION_BUS_ADDRESS: String(address).trim() } });
    await pet.windowId();
    bus.kill('SIGTERM');
    await once(bus, 'exit');
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.deepEqual([pet.child.exitCode, pet.child.signalCode], [null, null], `the pet still runs: ${pet.stderr}`);
    assert.equal(await pet.evaluate('return 1 + 1'), 2, 'and its page answers');
  } finally {
    bus.kill('SIGKILL');
    await pet?.stop();
    await desktop.stop();
  }
});
