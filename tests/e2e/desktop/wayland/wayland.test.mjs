// The real host on a Wayland desktop (sway with XWayland and a bar, see run-wayland-session.sh): the
// overlay covers the work area beside the bar, takes the clicks and drags made on the pet while a
// click beside it reaches the native Wayland window beneath, takes the keyboard only while a field of
// the page or a game wants it and gives it back, and follows the tray to an output added at run
// time. Run through run-wayland-session.sh; elsewhere every test skips.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { KEEP_PET_SCRIPT, STAGE_SIZE_SCRIPT, startHost, sleep, waitFor } from '../harness.mjs';
import { startTrayWatcher } from '../tray-watcher.mjs';
import { startKeyboard } from './keyboard.mjs';
import { startPointer } from './pointer.mjs';
import { petPixels, screenshot } from './screenshot.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const run = promisify(execFile);
const skip =
  process.env.TAFU_WAYLAND_SKIP ||
  (!process.env.TAFU_WAYLAND_POINTER &&
    'not in the test Wayland session (tests/e2e/desktop/wayland/run-wayland-session.sh)');
const [WIDTH, HEIGHT] = [1280, 720];

let keyboard, below, belowSaid, pointer, tray, host;

before(async () => {
  if (skip) return;
  // The keyboard first: the clients take the seat's keyboard when it appears.
  keyboard = await startKeyboard();
  belowSaid = '';
  below = spawn('/usr/bin/python3', [join(here, 'click-window.py')], {
    env: { ...process.env, GDK_BACKEND: 'wayland' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  below.stdout.on('data', (d) => (belowSaid += d));
  await waitFor(() => belowSaid.includes('ready'), 'the native window beneath');
  pointer = await startPointer(WIDTH, HEIGHT);
  // The tray's watcher before the host, whose item registers where one is running.
  tray = await startTrayWatcher();
  host = await startHost({ env: process.env });
  await host.addStartScript(`${KEEP_PET_SCRIPT}
    addEventListener('pointermove', (e) => (window.__moved = [e.clientX, e.clientY]), true);
    window.__keys = [];
    addEventListener('keydown', (e) => window.__keys.push(e.key), true);`);
  // A first launch (the pet waits in its box) whose pet stays where it is put.
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  await sleep(500);
  await waitFor(() => host.evaluate("return document.readyState === 'complete' && !!window.__pet", 2000), 'the page');
  // The host's calls of the hook and its tray notices, kept; the page re-places its pet as before.
  await host.evaluate(`
    const moved = window.__tafuMovedToScreen;
    window.__moves = [];
    window.__tafuMovedToScreen = (x, y) => (window.__moves.push([x, y]), moved(x, y));
    window.__trayActions = [];
    window.__TAFU_BRIDGE__.listen('tafu:tray-action', (e) => window.__trayActions.push(e.payload));`);
  await waitFor(() => tray.registered().length > 0, 'the tray item to register', 30000);
});

after(async () => {
  const h = host;
  await host?.stop();
  if (process.env.DBG) console.log(h?.stderr);
  await tray?.stop();
  await pointer?.stop();
  await keyboard?.stop();
  below?.kill('SIGTERM');
});

const presses = () => [...belowSaid.matchAll(/press (\d+) (\d+)/g)].map((m) => [Number(m[1]), Number(m[2])]);
const keysBelow = () => [...belowSaid.matchAll(/^key (\S+)$/gm)].map((m) => m[1]);
const pageKeys = () => host.evaluate('return window.__keys');
const unboxed = () =>
  host.evaluate("return !!JSON.parse(localStorage.getItem('tafu_pet_state_v3') || '{}').hasUnboxed");
const sway = async (...args) => JSON.parse((await run('swaymsg', ['-r', ...args])).stdout);
// The area sway gives windows on an output: the output less the bar's strip.
const workArea = async (output) => (await sway('-t', 'get_workspaces')).find((w) => w.output === output)?.rect;

// The pet's hit area as the engine tests it (window and desktop coordinates agree: the window lies at
// the output's top left), sampled every 8 pixels: its bounds and middle, or null while none shows.
function petArea() {
  return host.evaluate(`
    let left = Infinity, right = -Infinity, top = Infinity, bottom = -Infinity;
    for (let y = 0; y < innerHeight; y += 8)
      for (let x = 0; x < innerWidth; x += 8)
        if (window.__pet.hitTest(x, y)) {
          left = Math.min(left, x); right = Math.max(right, x);
          top = Math.min(top, y); bottom = Math.max(bottom, y);
        }
    return left > right ? null : { left, right, top, bottom, x: (left + right) / 2, y: (top + bottom) / 2 };`);
}

// Moves the cursor onto (x, y) until the page sees it there. The compositor finds the surface under
// the cursor when the cursor moves: a region that grew under a resting cursor waits for the next move.
async function hover(x, y) {
  let nudge = 0;
  await waitFor(async () => {
    await pointer.move(x + (nudge++ % 2), y);
    await sleep(200);
    const seen = await host.evaluate('return window.__moved || null');
    return seen && Math.abs(seen[0] - x) <= 2 && Math.abs(seen[1] - y) <= 2;
  }, `the page to see the cursor at ${x},${y}`);
}

// Whether the page has the keyboard focus, which comes and goes with the keyboard.
const pageFocused = () => host.evaluate('return document.hasFocus()');

// Types `text` where it should arrive, the native window beneath or the page, once the keyboard
// focus is there (as a person sees the caret before typing), and waits for it to arrive; then checks
// that the other got none of it.
async function typeInto(where, text) {
  if (where === 'below') await waitFor(async () => !(await pageFocused()), 'the page to give the keyboard back');
  else await waitFor(pageFocused, 'the page to get the keyboard');
  const [belowBefore, pageBefore] = [keysBelow().length, (await pageKeys()).length];
  await keyboard.type(text);
  const belowGot = () => keysBelow().slice(belowBefore).join('');
  const pageGot = async () => (await pageKeys()).slice(pageBefore).join('');
  if (where === 'below') {
    await waitFor(() => belowGot() === text, `"${text}" to reach the native window (it got "${belowGot()}")`);
    assert.equal(await pageGot(), '', `the page got none of "${text}"`);
  } else {
    await waitFor(
      async () => (await pageGot()) === text,
      `"${text}" to reach the page (the native window got "${belowGot()}")`,
    );
    assert.equal(belowGot(), '', `the native window got none of "${text}"`);
  }
}

test('the host says it runs on Wayland, and the settings panel says what cannot work there', { skip }, async () => {
  const info = await host.invoke('platform_info', {});
  assert.deepEqual([info.value.session, info.value.path], ['wayland', 'layer-shell']);
  const note = await waitFor(
    () =>
      host.evaluate(
        "const el = document.getElementById('behaviour-platform-note'); return el && !el.classList.contains('hidden') && el.textContent;",
      ),
    'the Wayland note in the behaviour section',
  );
  assert.match(note, /^Wayland 桌面下有几件事做不到/);
});

test('the overlay covers the work area: the page ends at the bar and the pet stands above it', { skip }, async () => {
  const area = await waitFor(async () => {
    const rect = await workArea('HEADLESS-1');
    return rect && rect.height < HEIGHT && rect;
  }, 'the bar to take its strip of the output');
  await waitFor(
    async () => JSON.stringify(await host.evaluate(STAGE_SIZE_SCRIPT)) === JSON.stringify([area.width, area.height]),
    `the page to be ${area.width}x${area.height}`,
  );
  const named = (await host.invoke('platform_info', {})).value.workArea;
  assert.deepEqual(named, { x: 0, y: 0, width: area.width, height: area.height }, 'the host names that work area');
  const box = await waitFor(petArea, 'the box');
  assert.ok(box.bottom < area.height && box.bottom > area.height - 40, `the box stands on the bar: ${box.bottom}`);
  const shot = await screenshot('HEADLESS-1');
  assert.ok(petPixels(shot, 0, area.height) > 0, 'the box shows above the bar');
  assert.equal(petPixels(shot, area.height, HEIGHT), 0, 'nothing of the pet covers the bar');
});

test('keys typed while the pet runs stay with the native window beneath', { skip }, async () => {
  await waitFor(petArea, 'the box');
  await typeInto('below', 'abc');
});

test('a click beside the boxed pet reaches the native window beneath and leaves the box shut', { skip }, async () => {
  const box = await waitFor(petArea, 'the box');
  const beside = [box.left - 40, box.y];
  const before = presses().length;
  await pointer.click(...beside);
  await waitFor(() => presses().length > before, 'the click beside the pet to reach the window beneath');
  const [x, y] = presses().at(-1);
  assert.ok(Math.abs(x - beside[0]) <= 1 && Math.abs(y - beside[1]) <= 1, `the press landed at ${x},${y}`);
  assert.equal(await unboxed(), false, 'the click beside the box did not open it');
});

test('a click on the boxed pet unboxes it, and a drag moves it', { skip }, async () => {
  const box = await waitFor(petArea, 'the box');
  const before = presses().length;
  await hover(box.x, box.y);
  await pointer.press();
  await pointer.release();
  await waitFor(unboxed, 'the click on the box to unbox the pet');
  assert.equal(presses().length, before, 'the window beneath got no click');

  await sleep(2500); // the pet has jumped out and landed
  const pet = await waitFor(petArea, 'the pet');
  const to = [pet.x - 300, pet.y - 150];
  await hover(pet.x, pet.y);
  await pointer.drag([pet.x, pet.y], to);
  await sleep(300);
  const moved = await petArea();
  assert.ok(moved && moved.x < pet.x - 150, `the pet was dragged left: from ${pet.x} to ${moved?.x}`);
  assert.equal(presses().length, before, 'the drag reached only the pet');
});

test(
  'a panel field clicked takes the keys; the pointer leaving, a click beside and Escape give them back',
  { skip },
  async () => {
    const shown = () => host.evaluate("return !document.getElementById('panel-settings').classList.contains('hidden')");
    if (!(await shown())) await tray.click('设置');
    await waitFor(shown, 'the settings panel');
    const field = await host.evaluate(`
    const r = document.getElementById('user-name-input').getBoundingClientRect();
    const s = document.getElementById('desktop-stage').getBoundingClientRect();
    return [Math.round(r.left - s.left + r.width / 2), Math.round(r.top - s.top + r.height / 2)];`);
    const away = [100, 100]; // over the native window, clear of the pet and the panel
    const value = () => host.evaluate("return document.getElementById('user-name-input').value");

    await hover(...field);
    await pointer.press();
    await pointer.release();
    await typeInto('page', 'xyz');
    assert.match(await value(), /xyz$/, 'the field took the keys');

    await pointer.move(...away);
    await typeInto('below', 'q');
    await pointer.click(...away);
    await typeInto('below', 'r');

    await hover(...field);
    await typeInto('below', 's'); // back over the page: the keys stay where they went until a click
    await pointer.press();
    await pointer.release();
    await typeInto('page', 't');
    await keyboard.key('Escape');
    await waitFor(async () => (await pageKeys()).at(-1) === 'Escape', 'Escape to reach the page');
    await typeInto('below', 'u'); // the cursor still on the field
    assert.match(await value(), /xyzt$/, 'the field has what was typed into it, nothing else');
  },
);

test('the jump-rope game takes the keys while it runs, and its end gives them back', { skip }, async () => {
  const state = () => host.evaluate('return window.__pet.jr.state');
  await host.evaluate(`document.querySelector('#context-menu [data-action="start-jumprope"]').click();`);
  await waitFor(async () => (await state()) === 'ready', 'the game to wait for its start');
  // The whole window takes input during the game: a move shows the compositor the cursor over it.
  await hover(200, 200);
  await waitFor(pageFocused, 'the game to get the keyboard');
  await keyboard.key('space');
  await waitFor(async () => (await state()) !== 'ready', 'Space to start the game');
  await keyboard.key('Escape');
  await waitFor(async () => !(await host.evaluate('return window.__pet.jr.active')), 'Escape to end the game');
  await typeInto('below', 'v');
});

test('an output added while the pet runs takes the pet, whole, when the tray switches screens', { skip }, async () => {
  await sway('create_output');
  // Its bar comes a moment after it: the work area is the output less the bar's strip.
  const area = await waitFor(async () => {
    const output = (await sway('-t', 'get_outputs')).find((o) => o.name === 'HEADLESS-2');
    const rect = await workArea('HEADLESS-2');
    return output && rect && rect.height < output.rect.height && rect;
  }, 'the second output and its bar');
  const heard = () => host.evaluate('return window.__moves.length + window.__trayActions.length');
  // GDK hears of the output a moment after sway made it; until then the switch finds one screen and
  // says so: then it is asked again.
  for (let tries = 0; (await host.evaluate('return window.__moves.length')) === 0; tries++) {
    assert.ok(tries < 20, 'the switch never found the second output');
    const before = await heard();
    await tray.click('切换显示屏');
    await waitFor(async () => (await heard()) > before, 'the host to answer the switch');
  }
  await waitFor(
    async () => JSON.stringify(await host.evaluate(STAGE_SIZE_SCRIPT)) === JSON.stringify([area.width, area.height]),
    `the page to take the second output's work area, ${area.width}x${area.height}`,
  );
  const named = (await host.invoke('platform_info', {})).value.workArea;
  assert.deepEqual([named.width, named.height], [area.width, area.height], 'the host names that work area');
  const pet = await waitFor(async () => {
    const a = await petArea();
    return a && a.bottom > area.height - 40 && a;
  }, 'the pet to stand at the bottom');
  assert.ok(
    pet.bottom < area.height && pet.left > 0 && pet.right < area.width,
    `the pet is whole: ${JSON.stringify(pet)}`,
  );
  const [second, first] = [await screenshot('HEADLESS-2'), await screenshot('HEADLESS-1')];
  assert.ok(petPixels(second, 0, area.height) > 0, 'the pet shows on the second output');
  assert.equal(petPixels(second, area.height, second.height), 0, "nothing of it covers that output's bar");
  assert.equal(petPixels(first), 0, 'the first output shows it no more');

  const home = await workArea('HEADLESS-1');
  await tray.click('切换显示屏');
  await waitFor(
    async () => JSON.stringify(await host.evaluate(STAGE_SIZE_SCRIPT)) === JSON.stringify([home.width, home.height]),
    'the page to take the first output back',
  );
  assert.deepEqual(await host.evaluate('return window.__moves'), [
    [-1, -1],
    [-1, -1],
  ]);
});

test('forced through XWayland (GDK_BACKEND=x11) the pet shows', { skip }, async () => {
  await host.stop(); // the screen is the X11 pet's alone
  const x11 = await startHost({ env: { ...process.env, GDK_BACKEND: 'x11' } });
  try {
    assert.match(x11.stderr, /running through XWayland/);
    await waitFor(async () => petPixels(await screenshot()) > 500, 'the pet on the screen');
  } finally {
    await x11.stop();
  }
});
