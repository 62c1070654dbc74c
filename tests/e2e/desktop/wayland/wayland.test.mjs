// The real host on a Wayland desktop (sway with XWayland, see run-wayland-session.sh): the pet takes
// the clicks and drags made on it, and a click beside it reaches the native Wayland window beneath.
// Run through run-wayland-session.sh; elsewhere every test skips.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startHost, sleep, waitFor } from '../harness.mjs';
import { startPointer } from './pointer.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const skip =
  process.env.TAFU_WAYLAND_SKIP ||
  (!process.env.TAFU_WAYLAND_POINTER &&
    'not in the test Wayland session (tests/e2e/desktop/wayland/run-wayland-session.sh)');
const [WIDTH, HEIGHT] = [1280, 720];

let below, belowSaid, pointer, host;

before(async () => {
  if (skip) return;
  belowSaid = '';
  below = spawn('/usr/bin/python3', [join(here, 'click-window.py')], {
    env: { ...process.env, GDK_BACKEND: 'wayland' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  below.stdout.on('data', (d) => (belowSaid += d));
  await waitFor(() => belowSaid.includes('ready'), 'the native window beneath');
  pointer = await startPointer(WIDTH, HEIGHT);
  host = await startHost({ env: process.env });
  // The page keeps its pet to itself: a start script keeps the one instance as window.__pet.
  await host.addStartScript(`
    let Engine;
    Object.defineProperty(window, 'TafuPet', {
      configurable: true,
      get: () => Engine,
      set(Base) {
        Engine = class extends Base {
          constructor(...args) { super(...args); window.__pet = this; }
        };
      },
    });
    addEventListener('pointermove', (e) => (window.__moved = [e.clientX, e.clientY]), true);`);
  // A first launch (the pet waits in its box) whose pet stays where it is put.
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  await sleep(500);
  await waitFor(() => host.evaluate("return document.readyState === 'complete' && !!window.__pet", 2000), 'the page');
});

after(async () => {
  await host?.stop();
  await pointer?.stop();
  below?.kill('SIGTERM');
});

const presses = () => [...belowSaid.matchAll(/press (\d+) (\d+)/g)].map((m) => [Number(m[1]), Number(m[2])]);
const unboxed = () =>
  host.evaluate("return !!JSON.parse(localStorage.getItem('tafu_pet_state_v3') || '{}').hasUnboxed");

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

test('the host says it runs on Wayland, and the settings panel says what cannot work there', { skip }, async () => {
  assert.deepEqual(await host.invoke('platform_info', {}), { ok: true, value: { session: 'wayland' } });
  const note = await waitFor(
    () =>
      host.evaluate(
        "const el = document.getElementById('behaviour-platform-note'); return el && !el.classList.contains('hidden') && el.textContent;",
      ),
    'the Wayland note in the behaviour section',
  );
  assert.match(note, /^Wayland 桌面下有几件事做不到/);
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
