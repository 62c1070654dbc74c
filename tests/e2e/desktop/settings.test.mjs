// The settings panel on the real host: the first launch ends in it, and its autostart switch writes
// and removes the entry in the user's autostart folder. Each test has its own data or config folder.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, existsSync, readlinkSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { STAGE_SIZE_SCRIPT, startDesktop, startHost, windowUnderCursor, frameOf, sleep, waitFor } from './harness.mjs';

let desktop;
const folders = [];
const freshFolder = (prefix) => {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  folders.push(dir);
  return dir;
};

before(async () => {
  desktop = await startDesktop({ width: 1280, height: 800 });
});
after(async () => {
  await desktop?.stop();
  for (const dir of folders) rmSync(dir, { recursive: true, force: true });
});

const ENTRY = 'com.harbornine.tafupet.desktop';
const page = (host, expr) => host.evaluate(`return ${expr}`);
const switchState = (host) =>
  page(host, "(() => { const b = document.getElementById('chk-autostart'); return [b.checked, b.disabled]; })()");
const flipSwitch = (host) => host.evaluate("document.getElementById('chk-autostart').click(); return null");

test('autostart: on writes an entry that starts the running program, off removes it, a blocked folder stays off', async () => {
  const config = freshFolder('tafu-config-');
  const folder = join(config, 'autostart');
  const entry = join(folder, ENTRY);
  let host = await startHost(desktop, { env: { XDG_CONFIG_HOME: config } });
  try {
    await waitFor(async () => (await switchState(host)).join() === 'false,false', 'the switch to read the state');
    await flipSwitch(host);
    await waitFor(() => existsSync(entry), 'the entry to be written');
    await waitFor(async () => (await switchState(host))[0] === true, 'the switch to show on');
    const exec = /^Exec=(.*)$/m.exec(readFileSync(entry, 'utf8'))[1];
    assert.equal(exec, `"${readlinkSync(`/proc/${host.child.pid}/exe`)}"`, 'the entry starts the running program');
    await host.stop();

    host = await startHost(desktop, { env: { XDG_CONFIG_HOME: config } });
    await waitFor(
      async () => (await switchState(host)).join() === 'true,false',
      'the switch to show on after a restart',
    );
    await sleep(1000); // past the start's own line
    await flipSwitch(host);
    await waitFor(() => !existsSync(entry), 'the entry to be removed');
    await waitFor(async () => (await switchState(host))[0] === false, 'the switch to show off');

    // A file where the folder should be: nothing can be written there.
    rmSync(folder, { recursive: true });
    writeFileSync(folder, 'not a folder');
    await flipSwitch(host);
    const note = await waitFor(
      () => page(host, "document.getElementById('autostart-note').textContent"),
      'the note to explain the failure',
    );
    assert.match(note, /开机自启动保持关闭/);
    assert.deepEqual(await switchState(host), [false, false], 'the switch stays off');
    assert.match(await page(host, "document.getElementById('speech-text').textContent"), /^开机自启动没设置成功：/);
  } finally {
    await host.stop();
  }
});

test('first launch: a click unboxes, the panel selects "朋友", Enter saves the name; the next start greets by it', async () => {
  const data = freshFolder('tafu-data-');
  mkdirSync(join(data, 'share'));
  const env = { XDG_DATA_HOME: join(data, 'share') };
  let host = await startHost(desktop, { env });
  try {
    const overlay = await frameOf(desktop, await host.windowId());
    await sleep(1000); // the box is shown after 450 ms
    // The boxed pet stands in the middle of the bottom edge: find the top of it from above (lower
    // down, the dock shows under its feet while the pointer is over it).
    const [w, h] = await host.evaluate(STAGE_SIZE_SCRIPT);
    let at = null;
    for (let y = h - 200; y < h - 20 && !at; y += 6) {
      await windowUnderCursor(desktop, w / 2, y);
      await sleep(150); // the hit test travels to the page and back
      if ((await windowUnderCursor(desktop, w / 2, y)) === overlay) at = y;
    }
    assert.ok(at, 'the boxed pet takes the pointer');
    await windowUnderCursor(desktop, w / 2, at + 6);
    await sleep(150);
    await desktop.x('xdotool', 'click', '1');
    await waitFor(
      () => page(host, "!document.getElementById('panel-settings').classList.contains('hidden')"),
      'the panel',
    );
    const focus = await page(
      host,
      '(() => { const f = document.activeElement; return [f.id, f.value.slice(f.selectionStart, f.selectionEnd)]; })()',
    );
    assert.deepEqual(focus, ['user-name-input', '朋友']);

    await desktop.x('xdotool', 'type', '--delay', '40', 'Mika');
    await desktop.x('xdotool', 'key', 'Return');
    await waitFor(
      () => page(host, "JSON.parse(localStorage.getItem('tafu_pet_state_v3')).userName === 'Mika'"),
      'the name to be saved',
    );
    await host.stop();

    host = await startHost(desktop, { env });
    const greeting = await waitFor(async () => {
      const text = await page(host, "document.getElementById('speech-text').textContent");
      return text.includes('Mika') ? text : null;
    }, 'a greeting by name');
    const greetings = await page(host, "window.TAFU_DIALOGUES.greeting.map((l) => l.split('{name}').join('Mika'))");
    assert.ok(greetings.includes(greeting), `the start's greeting, not the box: ${greeting}`);
    assert.equal(await page(host, "document.getElementById('panel-settings').classList.contains('hidden')"), true);
  } finally {
    await host.stop();
  }
});
