// The real host on GNOME (gnome-shell 43 with XWayland, see run-gnome-session.sh), on the path it
// picks by itself there: an X11 window through XWayland, mutter offering no layer-shell. A native
// Wayland window fills the screen beneath the pet: the pet shows over it and takes the clicks, drags
// and typing meant for it, while every click beside it, or beside an open panel, and every key typed
// into the native window reach that window. Run through run-gnome-session.sh; elsewhere every test
// skips.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { getTodayStr } from '../../../../web/assistant/dates.js';
import { KEEP_PET_SCRIPT, sleep, startHost, waitFor } from '../harness.mjs';
import { screenshot, startInput, workArea } from './desktop.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const run = promisify(execFile);
const skip =
  process.env.TAFU_GNOME_SKIP ||
  (!process.env.TAFU_GNOME_INPUT && 'not in the test GNOME session (tests/e2e/desktop/gnome/run-gnome-session.sh)');
// The native window's colour (below-window.py), which the screenshots tell from the pet.
const BELOW = [0x33, 0x66, 0x99];

let input, below, belowSaid, host, origin;

before(async () => {
  if (skip) return;
  // The pointer and keyboard first: the seat offers them to the windows only once they exist.
  input = await startInput();
  belowSaid = '';
  below = spawn(join(here, 'below-window.py'), [], {
    env: { ...process.env, GDK_BACKEND: 'wayland', NO_AT_BRIDGE: '1' }, // no accessibility bus to start
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  below.stdout.on('data', (d) => (belowSaid += d));
  await waitFor(() => belowSaid.includes('ready'), 'the native window beneath');
  host = await startHost({ env: process.env });
  // The page's own record of the presses (where in its world) and keys it gets.
  await host.addStartScript(`${KEEP_PET_SCRIPT}
    window.__pressedAt = [];
    window.__keys = [];
    addEventListener('pointerdown', (e) => {
      const v = window.__pet && window.__pet.viewport;
      window.__pressedAt.push(v ? [v.pageX(e), v.pageY(e)] : [e.clientX, e.clientY]);
    }, true);
    addEventListener('keydown', (e) => window.__keys.push(e.key), true);`);
  // A first launch (the pet waits in its box) whose pet stays where it is put and keeps quiet.
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ patrolMode: 'stay', autoChat: false, fortuneLastDate: '${getTodayStr()}' }));
    location.reload();`);
  await sleep(500);
  await waitFor(() => host.evaluate("return document.readyState === 'complete' && !!window.__pet", 2000), 'the page');
  origin = (await host.invoke('platform_info', {})).value.workArea;
});

after(async () => {
  await host?.stop();
  await input?.stop();
  below?.kill('SIGTERM');
});

// Page coordinates are the work area's, which the host names (platform_info): on GNOME the primary
// monitor less the shell's top bar, wherever the host's window lies in it. The native window beneath
// is fullscreen, so its coordinates are the screen's.
const toScreen = ([x, y]) => [Math.round(x + origin.x), Math.round(y + origin.y)];

const presses = () => [...belowSaid.matchAll(/^press (\d+) (\d+)$/gm)].map((m) => [Number(m[1]), Number(m[2])]);
// The keys the native window got, less the shift keys that typing capitals brings.
const belowKeys = () => [...belowSaid.matchAll(/^key (\S+)$/gm)].map((m) => m[1]).filter((k) => !/^Shift_/.test(k));
const page = (expr) => host.evaluate(`return ${expr}`);
const pagePresses = () => page('window.__pressedAt');
const unboxed = () => page("!!JSON.parse(localStorage.getItem('tafu_pet_state_v3') || '{}').hasUnboxed");
const dockShows = () => page("document.getElementById('dock-bar').classList.contains('visible')");
const panelOpen = () => page("!document.getElementById('panel-settings').classList.contains('hidden')");

// The page lays out in its stage, the work area, whatever part of it the web view covers.
const STAGE = "document.getElementById('desktop-stage').getBoundingClientRect()";

// The pet's hit area as the engine tests it, sampled every 4 pixels: its bounds and middle in page
// coordinates, or null while none shows.
function petArea() {
  return host.evaluate(`
    const stage = ${STAGE};
    let left = Infinity, right = -Infinity, top = Infinity, bottom = -Infinity;
    for (let y = 0; y < stage.height; y += 4)
      for (let x = 0; x < stage.width; x += 4)
        if (window.__pet.hitTest(x, y)) {
          left = Math.min(left, x); right = Math.max(right, x);
          top = Math.min(top, y); bottom = Math.max(bottom, y);
        }
    return left > right ? null : { left, right, top, bottom, x: (left + right) / 2, y: (top + bottom) / 2 };`);
}

// The page rectangle of the element with this id, [left, top, right, bottom].
const rectOf = (id) =>
  host.evaluate(`const r = document.getElementById('${id}').getBoundingClientRect(), s = ${STAGE};
    return [r.left - s.left, r.top - s.top, r.right - s.left, r.bottom - s.top];`);

// The pet's hit boxes, as [left, top, right, bottom] in page coordinates.
const PET_BOXES = `(() => {
  const { head, body } = window.__pet.hitBoxes();
  return [head, body].filter((b) => b.on).map((b) => [b.left, b.top, b.right, b.bottom]);
})()`;

// What the page takes clicks on now, as [left, top, right, bottom] in page coordinates: the pet's hit
// boxes and every shown control on the stage (bubble, dock, panels, menu).
function taken() {
  return host.evaluate(`
    const s = ${STAGE};
    const boxes = ${PET_BOXES};
    for (const el of document.getElementById('desktop-stage').children) {
      if (el === window.__pet.canvas || el.classList.contains('hidden')) continue;
      const style = getComputedStyle(el);
      if (style.display === 'none' || style.visibility === 'hidden' || style.pointerEvents === 'none') continue;
      const r = el.getBoundingClientRect();
      if (r.right > r.left && r.bottom > r.top)
        boxes.push([r.left - s.left, r.top - s.top, r.right - s.left, r.bottom - s.top]);
    }
    return boxes;`);
}

// Points `distances` away to the left of, right of and above `box` ([left, top, right, bottom], page
// coordinates), level with `at`, that lie in the work area.
function beside(box, at, distances) {
  const points = [];
  for (const d of distances) {
    points.push({ where: `${d} px left`, at: [box[0] - d, at[1]] });
    points.push({ where: `${d} px right`, at: [box[2] + d, at[1]] });
    points.push({ where: `${d} px above`, at: [at[0], box[1] - d] });
  }
  return points.filter(({ at: [x, y] }) => x >= 0 && x < origin.width && y >= 0 && y < origin.height);
}

// The host's window on the screen, [left, top, right, bottom], to say where a lost click went.
async function hostWindow() {
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--pid', String(host.child.pid)]);
  const info = (await run('xwininfo', ['-id', stdout.split('\n')[0]])).stdout;
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  const [x, y] = [field('Absolute upper-left X'), field('Absolute upper-left Y')];
  return [x, y, x + field('Width'), y + field('Height')];
}

// Waits until the host's window has stayed put for a moment: it follows what the page shows, which
// moves while anything in it moves.
async function windowSettles() {
  let last = null;
  await waitFor(async () => {
    const now = JSON.stringify(await hostWindow());
    const still = now === last;
    last = now;
    if (!still) await sleep(300);
    return still;
  }, "the host's window to settle");
}

// Mutter routes the pointer by window rectangles alone (the input shape of an XWayland window counts
// for nothing): the host's window covers only what the page shows, and a band of it around what shows
// still takes clicks. The band is at most this wide.
const BAND = 24;

// Everything the page shows now (the pet's paint box, the bubble, the dock, panels, cards), as one
// [left, top, right, bottom] in page coordinates.
const SHOWN = `(() => {
  const s = ${STAGE};
  const b = window.__pet.paintBox;
  const all = [[b.left, b.top, b.right, b.bottom]];
  for (const el of document.getElementById('desktop-stage').children) {
    if (el === window.__pet.canvas || el.classList.contains('hidden')) continue;
    const style = getComputedStyle(el);
    if (style.display === 'none' || style.visibility === 'hidden' || Number(style.opacity) === 0) continue;
    const r = el.getBoundingClientRect();
    if (r.right > r.left && r.bottom > r.top) all.push([r.left - s.left, r.top - s.top, r.right - s.left, r.bottom - s.top]);
  }
  return [Math.min(...all.map((a) => a[0])), Math.min(...all.map((a) => a[1])),
    Math.max(...all.map((a) => a[2])), Math.max(...all.map((a) => a[3]))];
})()`;

// The host's window in page coordinates, once it holds what shows and reaches no farther than BAND
// beyond it.
async function windowAroundShown() {
  let seen;
  await waitFor(async () => {
    const [l, t, r, b] = await hostWindow();
    const w = [l - origin.x, t - origin.y, r - origin.x, b - origin.y];
    const shown = await page(SHOWN);
    seen = { window: w, shown };
    const holds = w[0] <= Math.floor(shown[0]) && w[1] <= Math.floor(shown[1]) && w[2] >= Math.ceil(shown[2]);
    const tight = shown[0] - w[0] <= BAND && shown[1] - w[1] <= BAND && w[2] - shown[2] <= BAND;
    // At the work area's bottom edge the window ends there.
    const bottom = w[3] >= Math.min(Math.ceil(shown[3]), origin.height) && w[3] - shown[3] <= BAND;
    return holds && tight && bottom;
  }, `the host's window to hold what shows with at most ${BAND} px around it`).catch(() =>
    assert.fail(`the host's window does not hug what shows: ${JSON.stringify(seen)}`),
  );
  return seen.window;
}

// Clicks at each point and expects the native window to get the press there and the page none.
async function clicksReachBelow(points) {
  const missed = [];
  for (const { where, at } of points) {
    const [x, y] = toScreen(at);
    const before = presses().length;
    const pageBefore = (await pagePresses()).length;
    await input.click(x, y);
    const got = await waitFor(() => presses().length > before && presses().at(-1), 'a press', 3000).catch(() => null);
    if (!got) missed.push(`${where} (${x},${y}): lost; the host's window covers ${await hostWindow()}`);
    else if (Math.abs(got[0] - x) > 1 || Math.abs(got[1] - y) > 1) missed.push(`${where}: landed at ${got}`);
    if ((await pagePresses()).length !== pageBefore) missed.push(`${where}: the page got it`);
  }
  assert.deepEqual(missed, [], 'every click beside reached the native window beneath, and only it');
}

// Brings the cursor onto (x, y), a screen point over the pet, the way a hand does, until the page sees
// it there and the host's window holds what the page shows for it (the dock comes up under the pet).
async function hover(x, y) {
  let nudge = 0;
  await waitFor(async () => {
    await input.move(x + (nudge++ % 2), y);
    await sleep(100);
    if (!(await page('window.__pet.isHovered'))) return false;
    const [l, t, r, b] = await hostWindow();
    return (await taken()).every((box) => {
      const [bl, bt] = toScreen([box[0], box[1]]);
      const [br, bb] = toScreen([box[2], box[3]]);
      return bl >= l - 1 && bt >= t - 1 && br <= r + 1 && bb <= b + 1;
    });
  }, `the pet to see the cursor at ${x},${y} and the window to hold what shows`);
}

// Where the page placed its presses since it had `count` of them, as screen points.
const pressedSince = async (count) => (await pagePresses()).slice(count).map(toScreen);

test('the host takes the XWayland path by itself, and the page its work area below the top bar', { skip }, async () => {
  const info = (await host.invoke('platform_info', {})).value;
  assert.equal(info.session, 'wayland');
  assert.equal(info.path, 'xwayland', 'mutter offers no layer-shell');
  assert.equal(info.windowFollows, true, 'the window follows what the page shows: mutter ignores X input shapes');
  assert.deepEqual(info.workArea, await workArea(), "the work area is the X server's, as mutter sets it");
});

test('the boxed pet shows over the native window where the page says it is', { skip }, async () => {
  const box = await waitFor(petArea, 'the box');
  await sleep(1000); // the box has faded in
  const shot = await screenshot();
  const [left, top] = toScreen([box.left, box.top]);
  const [right, bottom] = toScreen([box.right, box.bottom]);
  const inside = shot.region([left, top, right - left, bottom - top]);
  const drawn = inside.filter((p) => p.some((c, i) => Math.abs(c - BELOW[i]) > 24)).length;
  assert.ok(drawn > inside.length / 3, `the box is drawn over the window: ${drawn} of ${inside.length} pixels`);
  // Away from everything the page shows, the native window shows through.
  const [farX, farY] = toScreen([box.left - 300, box.y]);
  assert.deepEqual(shot.pixel(farX, farY), BELOW, 'the window shows beside the pet');
});

test('typing into the native window stays there while the pet runs', { skip }, async () => {
  const [x, y] = toScreen([40, 200]);
  await input.click(x, y);
  const before = belowKeys().length;
  await input.type('Tafu hi');
  await input.key('Escape');
  const want = ['T', 'a', 'f', 'u', 'space', 'h', 'i', 'Escape'];
  await waitFor(() => belowKeys().length >= before + want.length, 'the keys in the native window');
  assert.deepEqual(belowKeys().slice(before), want);
  assert.deepEqual(await page('window.__keys'), [], 'the page got no key');
});

test(
  'clicks beside the window around the boxed pet reach the native window beneath, and leave the box shut',
  { skip },
  async () => {
    const box = await waitFor(petArea, 'the box');
    await windowSettles();
    const cover = await windowAroundShown();
    await clicksReachBelow(beside(cover, [box.x, box.y], [1, 10, 40, 120]));
    assert.equal(await unboxed(), false, 'the clicks beside the box did not open it');
  },
);

test('the first click on the box opens it, and the settings panel comes up', { skip }, async () => {
  const box = await waitFor(petArea, 'the box');
  const at = toScreen([box.x, box.y]);
  await hover(...at);
  const before = presses().length;
  const pageBefore = (await pagePresses()).length;
  await input.press();
  await input.release();
  await waitFor(unboxed, 'the click on the box to open it', 5000).catch(async () =>
    assert.fail(
      `the click at ${at} did not open the box: the page placed it at ${JSON.stringify(await pressedSince(pageBefore))}`,
    ),
  );
  assert.equal(presses().length, before, 'the window beneath got no click');
  await waitFor(panelOpen, 'the panel');
});

test('clicks beside the open settings panel reach the native window beneath', { skip }, async () => {
  await waitFor(async () => !(await page('window.__pet.isAirborne')), 'the pet to land from its jump');
  const panel = await rectOf('panel-settings');
  await windowSettles();
  // The window holds the panel and the pet beside it: clicks outside it, level with the panel.
  const cover = await windowAroundShown();
  const points = beside(cover, [(panel[0] + panel[2]) / 2, (panel[1] + panel[3]) / 2], [1, 10, 40, 120]);
  assert.ok(points.length >= 6, `enough points beside the panel: ${JSON.stringify(points)}`);
  await clicksReachBelow(points);
  assert.equal(await panelOpen(), true, 'the panel stays open');
});

test('a click into a panel field types into the page; a click on the native window types there', { skip }, async () => {
  const [l, t, r, b] = await rectOf('user-name-input');
  // An empty field without the focus, which the unboxing gave it.
  await page("(document.getElementById('user-name-input').value = '', document.activeElement.blur(), true)");
  const at = toScreen([(l + r) / 2, (t + b) / 2]);
  const pageBefore = (await pagePresses()).length;
  await input.click(...at);
  await waitFor(
    () => page("document.activeElement && document.activeElement.id === 'user-name-input'"),
    'the field',
    5000,
  ).catch(async () =>
    assert.fail(
      `the click at ${at} did not reach the field: the page placed ${JSON.stringify(await pressedSince(pageBefore))}`,
    ),
  );
  const keysBefore = belowKeys().length;
  await input.type('Mika');
  await waitFor(() => page("document.getElementById('user-name-input').value === 'Mika'"), 'the typed name');
  assert.equal(belowKeys().length, keysBefore, 'the native window got none of those keys');

  const pressesBefore = presses().length;
  await input.click(...toScreen([40, 200]));
  await waitFor(() => presses().length > pressesBefore, 'the click on the native window');
  const pageKeys = (await page('window.__keys')).length;
  await input.type('ok');
  await waitFor(() => belowKeys().length >= keysBefore + 2, 'the keys in the native window');
  assert.deepEqual(belowKeys().slice(keysBefore), ['o', 'k']);
  assert.equal((await page('window.__keys')).length, pageKeys, 'the page got none of those keys');
});

test('a click on the pet reaches the pet, where it was made, and not the window beneath', { skip }, async () => {
  await page("(document.querySelector('#panel-settings .panel-close').click(), true)");
  await waitFor(async () => !(await panelOpen()), 'the panel to close');
  const pet = await waitFor(petArea, 'the pet');
  const at = toScreen([pet.x, pet.y]);
  await hover(...at);
  const before = presses().length;
  const pageBefore = (await pagePresses()).length;
  await input.press();
  await input.release();
  const [got] = await waitFor(() => pressedSince(pageBefore).then((p) => p.length && p), 'the page to get it');
  assert.ok(Math.abs(got[0] - at[0]) <= 2 && Math.abs(got[1] - at[1]) <= 2, `the page placed it at ${got}, not ${at}`);
  await sleep(300);
  assert.equal(presses().length, before, 'the window beneath got no click');
});

test('a drag moves the pet', { skip }, async () => {
  const pet = await waitFor(petArea, 'the pet');
  const from = toScreen([pet.x, pet.y]);
  const to = [from[0] - 300, from[1] - 150];
  const before = presses().length;
  await hover(...from);
  await input.press();
  await waitFor(() => page('window.__pet.isDragging'), 'the press on the pet to start a drag');
  await input.drag(from, to, { pressed: true });
  await sleep(500);
  const moved = await waitFor(petArea, 'the pet after the drag');
  assert.ok(moved.x < pet.x - 150, `the pet was dragged left: from ${pet.x} to ${moved.x}`);
  assert.equal(presses().length, before, 'the drag reached only the pet');
  await waitFor(async () => !(await page('window.__pet.isAirborne || window.__pet.isDragging')), 'the pet to land');
});

// The window moves and changes size around the pet while the frames on their way were laid out for
// the area before; the pet, standing still, must never show anywhere else on the screen.
test(
  'a standing pet stays put on the screen while the window around it keeps moving',
  { skip, todo: 'under mutter a moved window shows for a moment the frame laid out for its place before' },
  async () => {
    await waitFor(async () => !(await page('window.__pet.isAirborne || window.__pet.isDragging')), 'the pet to land');
    const pet = await waitFor(petArea, 'the pet');
    await input.move(...toScreen([pet.x - 400, pet.y - 300]));
    await waitFor(async () => !(await dockShows()), 'the dock to go');
    await host.evaluate(`const pet = window.__pet;
    pet.spontaneousTimer = 1e9;
    window.__flip = setInterval(() => {
      const p = pet.canvasPlace;
      pet.viewport.update({ ...p, left: p.left + (Math.random() < 0.5 ? -40 : 40), top: p.top - 30 }, true);
    }, 37);
    return null;`);
    const [left, top] = toScreen([pet.left - 80, pet.top - 80]);
    const corners = [];
    try {
      for (let i = 0; i < 20; i++) {
        const shot = await screenshot();
        const pixels = shot.region([left, top, 240, 200]);
        let l = Infinity;
        let t = Infinity;
        pixels.forEach(([r, g, b], n) => {
          if (r > 200 && g > 70 && g < 110 && b < 70) {
            l = Math.min(l, n % 240);
            t = Math.min(t, Math.floor(n / 240));
          }
        });
        corners.push([l, t]);
      }
    } finally {
      await host.evaluate('clearInterval(window.__flip); window.__pet.spontaneousTimer = 0; return null;');
    }
    const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
    const [ml, mt] = [median(corners.map((c) => c[0])), median(corners.map((c) => c[1]))];
    // The pet sways and breathes by a few pixels; a frame drawn for another area is 30 px or more off.
    const off = corners.filter(([l, t]) => Math.abs(l - ml) > 6 || Math.abs(t - mt) > 12);
    assert.deepEqual(off, [], `the pet's top left corner (median ${ml}, ${mt}) elsewhere in these captures`);
  },
);

test(
  'clicks beside the window around the landed pet reach the window beneath',
  { skip, todo: 'now and then a click just after the window shrank back around the pet is lost under mutter' },
  async () => {
    // The cursor leaves, and the dock that showed under it goes.
    const landed = await waitFor(petArea, 'the landed pet');
    const at = toScreen([landed.x, landed.y]);
    await input.glide(at, [at[0] + 400, at[1] - 300]);
    await waitFor(async () => !(await dockShows()), 'the dock to go');
    await windowSettles();
    const cover = await windowAroundShown();
    await clicksReachBelow(beside(cover, [landed.x, landed.y], [40, 120]));
  },
);

test(
  'clicks made the moment the cursor arrives on the pet land where they were made',
  {
    skip,
    todo: 'after the earlier tests the dock does not always go once the cursor has glided off the pet',
  },
  async () => {
    // Arriving on the pet brings up the dock, and the window grows to hold it just then.
    const pet = await waitFor(petArea, 'the pet');
    const wrong = [];
    for (const [dx, dy] of [
      [-1, 0],
      [1, 0],
      [0, -1],
      [-1, 0],
      [1, 0],
      [0, -1],
    ]) {
      const at = toScreen([pet.x + dx * 10, pet.y + dy * 10]);
      const away = toScreen([pet.x + dx * 300, pet.y + dy * 300]);
      await input.glide(at, away);
      await waitFor(async () => !(await dockShows()), 'the dock to go');
      await sleep(300); // the window has shrunk back around the pet
      const pageBefore = (await pagePresses()).length;
      await input.click(...at);
      const got = await waitFor(() => pressedSince(pageBefore).then((p) => p.length && p[0]), 'a press', 3000).catch(
        () => null,
      );
      if (!got || Math.abs(got[0] - at[0]) > 2 || Math.abs(got[1] - at[1]) > 2)
        wrong.push(`at ${at}: ${got ? `placed at ${got}` : 'the page got nothing'}`);
    }
    assert.deepEqual(wrong, [], 'every click landed on the pet where it was made');
  },
);

test(
  'the dock goes once the cursor has left the pet, however fast it left',
  {
    skip,
    todo: 'after the earlier tests, now and then no leave at all reaches the pet when the cursor jumps off it',
  },
  async () => {
    const pet = await waitFor(petArea, 'the pet');
    const at = toScreen([pet.x, pet.y]);
    for (const [how, leave] of [
      ['gliding away', () => input.glide(at, [at[0] - 300, at[1] - 200])],
      ['in one jump', () => input.move(at[0] + 300, at[1] - 200)],
    ]) {
      await hover(...at);
      await waitFor(dockShows, 'the dock under the hovered pet');
      await leave();
      await waitFor(async () => !(await dockShows()), `the dock to go after the cursor left ${how}`);
    }
  },
);
