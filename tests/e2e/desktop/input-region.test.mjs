// The window's input shape on the real host: read back from the X server with XShapeGetRectangles
// while the pet walks, clings, lies, sits in its box, is stretched, and while the dock, a panel or the
// context menu is open; clicks on the pet right after the cursor arrives, and beside it, which reach
// the window beneath.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import {
  KEEP_PET_SCRIPT,
  STAGE_RECT_SCRIPT,
  WINDOW_FOLLOWS,
  clickElement,
  frameOf,
  sleep,
  startDesktop,
  startHost,
  waitFor,
  windowGeometry,
  windowUnderCursor,
} from './harness.mjs';
import { getTodayStr } from '../../../web/assistant/dates.js';
import { GROW, SLACK } from '../../../web/shell/input-region.js';

const run = promisify(execFile);
const shapeTool = join(dirname(fileURLToPath(import.meta.url)), 'input-shape.py');

let desktop, host, client, belowEvents;

before(async () => {
  desktop = await startDesktop({ width: 1280, height: 800 });
  belowEvents = '';
  // A plain window beneath the lower half of the screen, where the pet stands; it logs its presses.
  const xev = spawn('xev', ['-name', 'tafu-test-below', '-geometry', '1280x500+0+300', '-event', 'button'], {
    env: desktop.env,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  xev.stdout.on('data', (d) => (belowEvents += d));
  xev.unref();
  desktop.stopXev = () => xev.kill('SIGTERM');
  await waitFor(async () => (await desktop.x('xdotool', 'search', '--name', '^tafu-test-below$')).trim(), 'xev');
  host = await startHost(desktop);
  // The page keeps its pet to itself: a start script keeps the one instance as window.__pet.
  await host.addStartScript(KEEP_PET_SCRIPT);
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, fortuneLastDate: '${getTodayStr()}', patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  await sleep(500);
  await waitFor(
    () => host.evaluate('return !!window.__pet && window.__pet.y > 700 && !window.__pet.isAirborne', 2000),
    'the pet to land',
    30000,
  );
  // Presses the page takes; the pet places them by the screen, so one that left the host just as
  // the web view grew may be aimed at the stage beside the canvas and still be the pet's.
  await host.evaluate(`
    window.__presses = 0;
    document.addEventListener('pointerdown', () => window.__presses++, true);`);
  client = await host.windowId();
});

after(async () => {
  desktop?.stopXev?.();
  await host?.stop();
  await desktop?.stop();
});

// The input shape on the screen: the window follows what the page shows, and its shape lies in it.
const shape = async () => {
  const [wx, wy] = await windowGeometry(desktop, client);
  const rects = JSON.parse((await run('python3', [shapeTool, client], { env: desktop.env })).stdout);
  return rects.map(([x, y, w, h]) => [x + wx, y + wy, w, h]);
};
const presses = () => host.evaluate('return window.__presses');
const belowPresses = () => (belowEvents.match(/ButtonPress/g) || []).length;

// What must take input now: the pet's hit boxes and the shown controls, as [left, top, right, bottom].
const expected = () =>
  host.evaluate(`${STAGE_RECT_SCRIPT}
    const { head, body } = window.__pet.hitBoxes();
    const boxes = [head, body].filter((b) => b.on).map((b) => [b.left, b.top, b.right, b.bottom]);
    for (const el of document.querySelectorAll('#dock-bar.visible, .floating-panel:not(.hidden)')) {
      const r = stageRect(el);
      boxes.push([r.left, r.top, r.right, r.bottom]);
    }
    return boxes;`);

const inRects = (rects, x, y) => rects.some(([rx, ry, w, h]) => x >= rx && x < rx + w && y >= ry && y < ry + h);
const nearBoxes = (boxes, x, y, slack) =>
  boxes.some(([l, t, r, b]) => x >= l - slack && x <= r + slack && y >= t - slack && y <= b + slack);
// Points of [left, top, right, bottom] on the screen every `step` pixels, edges included.
function* grid([l, t, r, b], step = 4) {
  for (let x = Math.max(0, Math.ceil(l)); x <= Math.min(1279, Math.floor(r)); x += step)
    for (let y = Math.max(0, Math.ceil(t)); y <= Math.min(799, Math.floor(b)); y += step) yield [x, y];
}

// How far the shape may reach past a box: the margin every rectangle gets, the pixel of rounding
// outwards, and the slack a region already sent may keep while the pet breathes in place.
const STRAY = GROW + 1 + SLACK;

// Why the shape does not fit the boxes, or null when it does: it covers every box and lies nowhere
// farther than STRAY pixels from one.
function misfit(boxes, rects) {
  for (const box of boxes)
    for (const [x, y] of grid(box)) if (!inRects(rects, x, y)) return `(${x}, ${y}) takes no input`;
  for (const [x, y, w, h] of rects)
    for (const [px, py] of grid([x, y, x + w - 1, y + h - 1]))
      if (!nearBoxes(boxes, px, py, STRAY)) return `(${px}, ${py}) takes input far from the pet and controls`;
  return null;
}

/**
 * The shape fits the pet's boxes and the shown controls. The pet is held still meanwhile (its step
 * skipped, its frames still drawn), so that boxes and shape are of one moment; a control that shows
 * or hides just then gets a second look.
 */
async function assertShapeFits(what) {
  await host.evaluate(`window.__pet.update = () => {};
    const ending = document.getAnimations().filter((a) => a.effect.getComputedTiming().endTime !== Infinity);
    await Promise.all(ending.map((a) => a.finished.catch(() => {})));
    for (let i = 0; i < 3; i++) await new Promise((r) => requestAnimationFrame(r));`);
  let seen;
  try {
    for (let attempt = 0; attempt < 3; attempt++) {
      await sleep(100 + attempt * 300);
      const boxes = await expected();
      const rects = await shape();
      seen = { why: misfit(boxes, rects), boxes, rects };
      if (!seen.why) return;
    }
  } finally {
    await host.evaluate('delete window.__pet.update');
  }
  assert.fail(`${what}: ${seen.why}: ${JSON.stringify(seen)}`);
}

const WHOLE = [[0, 0, 1280, 800]];

async function settle(setUp, ms = 300) {
  await host.evaluate(`const pet = window.__pet; ${setUp}`);
  await sleep(ms);
}

test('the shape follows the pet through its postures', async () => {
  await desktop.x('xdotool', 'mousemove', '40', '40');
  await settle('');
  await assertShapeFits('standing');

  const cases = [
    ['clinging to the left edge', "pet.clingSide = 'left'; pet.mode = 'cling'; pet.x = 34; pet.y = 420;"],
    ['lying', "pet.clingSide = null; pet.x = 640; pet.y = 790; pet.mode = 'lie'; pet.poseAutoReturnTimer = 60;"],
    ['in its box', "pet.mode = 'box'; pet.poseAutoReturnTimer = 0;"],
  ];
  for (const [what, setUp] of cases) {
    await settle(setUp, 800);
    await assertShapeFits(what);
  }
  await settle("pet.mode = 'walk'; pet.poseAutoReturnTimer = 0;", 800);

  // Walking along the bottom, held still mid-stride. (How closely a moving shape follows is a figure
  // of bench/watcher.mjs: on a loaded machine no fixed bound holds.)
  try {
    await settle("pet.setPatrolMode('bottom'); pet.walkTargetX = 200; pet.walkTargetY = null; pet.walkTimer = 0;", 600);
    assert.equal(await host.evaluate('return window.__pet.isWalking'), true, 'the pet walks');
    await assertShapeFits('walking');
  } finally {
    await settle("pet.setPatrolMode('stay'); pet.x = 640;", 800);
  }
});

test('a pinned head stretched by a real drag: the whole window while held, the boxes after', async () => {
  await settle('pet.isPinned = true;', 300);
  const head = await host.evaluate('return window.__pet.getHeadWorldPos({ x: 0, y: 0 })');
  const [hx, hy] = [Math.round(head.x), Math.round(head.y)];
  // Pressed once the window takes the point (a press the instant the cursor arrives is another test's).
  const frame = await frameOf(desktop, client);
  await waitFor(async () => (await windowUnderCursor(desktop, hx, hy)) === frame, 'the window to take the head');
  await desktop.x('xdotool', 'mousedown', '1');
  try {
    for (let dy = 20; dy <= 240; dy += 20) {
      await desktop.x('xdotool', 'mousemove', String(Math.round(head.x + dy / 4)), String(Math.round(head.y - dy)));
      await sleep(30);
    }
    await sleep(100);
    assert.equal(await host.evaluate('return window.__pet.dragType'), 'stretch', 'the press took the head');
    assert.deepEqual(await shape(), WHOLE, 'a dragged pet takes the whole window');
  } finally {
    await desktop.x('xdotool', 'mouseup', '1');
  }
  await settle('pet.isPinned = false;', 1200);
  await assertShapeFits('after the stretch sprang back');
});

test('the dock, a panel and the context menu', async () => {
  // Hovering the head (the watcher's cursor feed) shows the dock; it joins the shape.
  const head = await host.evaluate('return window.__pet.getHeadWorldPos({ x: 0, y: 0 })');
  await desktop.x('xdotool', 'mousemove', String(Math.round(head.x)), String(Math.round(head.y)));
  await waitFor(
    () => host.evaluate("return document.getElementById('dock-bar').classList.contains('visible')"),
    'the dock',
  );
  await sleep(200);
  await assertShapeFits('dock shown');

  // A real click on the dock's settings button opens the panel.
  await clickElement(desktop, host, 'btn-settings');
  await waitFor(
    () => host.evaluate("return !document.getElementById('panel-settings').classList.contains('hidden')"),
    'the panel',
  );
  await desktop.x('xdotool', 'mousemove', '40', '40');
  await sleep(400);
  await assertShapeFits('settings panel open');
  await host.evaluate("document.querySelector('#panel-settings .panel-close').click()");
  await sleep(300);
  await assertShapeFits('panel closed');

  // A right click on the pet opens the menu: the whole window, and the first press outside only closes it.
  const [hx, hy] = [Math.round(head.x), Math.round(head.y)];
  const frame = await frameOf(desktop, client);
  await waitFor(async () => (await windowUnderCursor(desktop, hx, hy)) === frame, 'the window to take the head');
  await desktop.x('xdotool', 'click', '3');
  await waitFor(
    () => host.evaluate("return !document.getElementById('context-menu').classList.contains('hidden')"),
    'the menu',
  );
  await sleep(100);
  assert.deepEqual(await shape(), WHOLE, 'an open menu takes the whole window');
  const below = belowPresses();
  await desktop.x('xdotool', 'mousemove', '300', '500', 'click', '1');
  await waitFor(
    () => host.evaluate("return document.getElementById('context-menu').classList.contains('hidden')"),
    'the menu to close',
  );
  await sleep(300);
  assert.equal(belowPresses(), below, 'the press that closed the menu did not reach the window beneath');
  await assertShapeFits('menu closed');
});

// Where the window follows what the page shows, it is moved and resized as the cursor arrives (the
// dock comes): now and then a press made that instant still goes to the window beneath.
test(
  'a click right after the cursor arrives reaches the pet every time; beside the head it passes through',
  { todo: WINDOW_FOLLOWS && 'now and then a press made the instant the cursor arrives is lost while the window grows' },
  async () => {
    await host.evaluate("window.__pet.setPatrolMode('stay')");
    const rounds = 10;
    let received = 0;
    for (let i = 0; i < rounds; i++) {
      await desktop.x('xdotool', 'mousemove', '60', String(320 + i * 10));
      await sleep(400); // the poke's hop is over, the cursor rests away from the pet
      const [x, y] = await host.evaluate(`const p = window.__pet;
      return [Math.round(p.x), Math.round(p.y - 70 * p.SCALE)];`);
      const before = await presses();
      // Warp and click in one go: no motion reaches anyone before the press.
      await desktop.x('xdotool', 'mousemove', String(x), String(y), 'click', '1');
      // A busy machine may take a while to deliver it; a press lost to the desktop never comes.
      if (await waitFor(async () => (await presses()) > before, 'the press', 3000).catch(() => false)) received++;
    }
    assert.equal(received, rounds, 'every click on arrival reached the pet');

    await sleep(500);
    const { head } = await host.evaluate('return window.__pet.hitBoxes()');
    const below = belowPresses();
    const before = await presses();
    const beside = [Math.floor(head.left) - 6, Math.round((head.top + head.bottom) / 2)];
    await desktop.x('xdotool', 'mousemove', String(beside[0]), String(beside[1]), 'click', '1');
    await waitFor(() => belowPresses() > below, 'the press beside the head to reach the window beneath');
    assert.equal(await presses(), before, 'and not the pet');
  },
);
