import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MARGIN, STEP, TIGHT, areaFor, createPaintArea } from '../../../web/shell/paint-area.js';
import { collectRegion, makeRegion, regionRects } from '../../../web/shell/input-region.js';

const place = (left, top, width, height) => ({ left, top, width, height });

test('the area around a canvas: centred, sized in steps, kept while it holds the canvas', () => {
  const pet = place(600, 560, 150, 200);
  const first = areaFor(pet, 1280, 800, null);
  const w = Math.ceil((150 + 2 * MARGIN) / STEP) * STEP;
  const h = Math.ceil((200 + 2 * MARGIN) / STEP) * STEP;
  assert.deepEqual(first, { x: Math.round(675 - w / 2), y: 800 - h, w, h }, 'centred on the canvas, inside the window');
  const cases = [
    { name: 'a canvas a little moved keeps its area', at: place(610, 560, 150, 200), same: true },
    { name: 'one near the left edge of its area moves it', at: place(first.x + 2, 560, 150, 200), same: false },
    { name: 'at the window bottom, the bottom edge is no reason to move', at: place(600, 601, 150, 199), same: true },
    { name: 'a much smaller canvas gets a smaller area', at: place(640, 700, 40, 40), same: false },
    { name: 'a larger one a larger area', at: place(600, 500, 150, 260), same: false },
  ];
  for (const c of cases) assert.equal(areaFor(c.at, 1280, 800, first) === first, c.same, c.name);
  const whole = [
    { name: 'no canvas yet', at: null },
    { name: 'an empty canvas', at: place(10, 10, 0, 0) },
    { name: 'a canvas over half the window (wide effects)', at: place(0, 0, 900, 500) },
    { name: 'a window smaller than the area', at: place(0, 0, 150, 200), W: 200, H: 200 },
  ];
  for (const c of whole) assert.equal(areaFor(c.at, c.W ?? 1280, c.H ?? 800, null), null, c.name);
});

// A window whose inner size the test sets, as the host does when it applies an area.
function setup() {
  const win = { innerWidth: 1280, innerHeight: 800 };
  const stage = { style: { setProperty: (k, v) => (stage.style[k] = v) } };
  const sent = [];
  const area = createPaintArea({ win, stage, send: (a) => sent.push(a) });
  area.sync();
  return { win, stage, sent, area };
}

test('each area asked for differs in size from the last, and the view is told apart by its size', () => {
  const { win, stage, sent, area } = setup();
  assert.deepEqual(area.size({}), { W: 1280, H: 800 });
  assert.equal(stage.style.width, '1280px', 'the stage spans the window');

  // A press at page (700, 650) with the window's corner on the screen at (1280, 0).
  const press = { clientX: 700, clientY: 650, screenX: 1980, screenY: 650 };
  win.screenX = 1280;
  win.screenY = 0;
  area.update(place(600, 560, 150, 200), true);
  const [x, y, w, h] = sent[0];
  assert.equal(area.origin.x, 0, 'nothing moves before the view has the new size');
  assert.deepEqual([area.pageX(press), area.pageY(press)], [700, 650], 'a view never placed is the window');
  win.innerWidth = w;
  win.innerHeight = h;
  area.sync();
  assert.deepEqual(area.origin, { x, y }, 'the view of that size is that area');
  assert.equal(stage.style.transform, `translate(${-x}px, ${-y}px)`);
  assert.deepEqual(area.size({}), { W: 1280, H: 800 }, 'the world stays the window');
  // Now its client place may be the view's of a moment ago: the screen's is sure.
  const late = { ...press, clientX: 3, clientY: 4 };
  assert.deepEqual([area.pageX(late), area.pageY(late)], [700, 650], 'events are placed by the screen');

  area.update(place(610, 560, 150, 200), true);
  assert.equal(sent.length, 1, 'a canvas still held sends nothing');
  area.update(place(x + 200, 560, 150, 200), true);
  // A frame's extent rounds by a pixel: sizes a pixel apart are one size to the host.
  assert.equal(sent[1][2], w + 2, 'a move to an area of the same size is told apart by two pixels more');
  area.update(place(x + 400, 560, 150, 200), true);
  assert.equal(sent[2][2], w + 4, 'and the next apart from both areas still on their way');

  win.innerWidth = w + 2;
  area.sync();
  assert.deepEqual(area.origin, { x: sent[1][0], y }, 'a frame of the middle size belongs to the middle area');

  area.update(place(600, 560, 150, 200), false);
  assert.equal(sent[3], null, 'anything else showing asks for the whole window');
  win.innerWidth = 1280;
  win.innerHeight = 800;
  area.sync();
  assert.deepEqual(area.origin, { x: 0, y: 0 });
  assert.equal(stage.style.transform, 'translate(0px, 0px)', 'a null shift still makes the stage hold its fixed cards');
});

test('a view of a size never asked for is the whole window, and becomes the world', () => {
  const { win, area, sent } = setup();
  area.update(place(600, 560, 150, 200), true);
  // The host gave the whole window back when it moved the window to a smaller screen.
  win.innerWidth = 1024;
  win.innerHeight = 700;
  area.sync();
  assert.deepEqual(area.origin, { x: 0, y: 0 });
  assert.deepEqual(area.size({}), { W: 1024, H: 700 });
  // The same area is asked for anew in the new window.
  area.update(place(600, 460, 150, 200), true);
  assert.equal(sent.length, 2);
  assert.ok(sent[1][1] + sent[1][3] <= 700, 'inside the new window');
});

test("controls' rectangles in a shifted view reach the region in window coordinates", () => {
  const el = {
    classList: { contains: () => false },
    getBoundingClientRect: () => ({ left: 10, top: 20, right: 50, bottom: 60 }),
  };
  const style = { pointerEvents: 'auto', display: 'block', visibility: 'visible' };
  const pet = { jr: { active: false }, hitBoxes: () => ({ head: { on: false }, body: { on: false } }) };
  const region = collectRegion(makeRegion(), {
    pet,
    menuOpen: false,
    W: 1280,
    H: 800,
    controls: [{ el, style }],
    ox: 400,
    oy: 300,
  });
  assert.deepEqual(regionRects(region), [[408, 318, 44, 44]]);
});

test('a tight area hugs what shows, and stays inside the work area however large', () => {
  const shown = place(600, 500, 150, 200);
  const a = areaFor(shown, 1280, 800, null, TIGHT);
  assert.ok(a.x <= 600 && a.y <= 500 && a.x + a.w >= 750 && a.y + a.h >= 700, 'it holds what shows');
  const band = Math.max(600 - a.x, 500 - a.y, a.x + a.w - 750, a.y + a.h - 700);
  assert.ok(band <= TIGHT.margin + TIGHT.step, `at most a margin and a step beyond it, not ${band}`);
  const big = areaFor(place(0, 100, 1280, 700), 1280, 800, null, TIGHT);
  assert.ok(big && big.x === 0 && big.w === 1280 && big.y >= 0 && big.y + big.h <= 800, 'inside the work area');
  assert.ok(big.y <= 100 && big.y + big.h >= 800 - 0, 'holding what shows, never swapped for the whole work area');
});

test("the host's work area is the world, and a following window's events are placed by its view", () => {
  const { win, stage, sent, area } = setup();
  area.setFit(TIGHT, true);
  assert.equal(area.setWorkArea(1280, 768), true, 'a new work area is news');
  assert.deepEqual(area.size({}), { W: 1280, H: 768 });
  assert.equal(stage.style['--work-h'], '768px', 'style sheets size panels by the work area');
  area.update(place(600, 500, 150, 200), true);
  const [x, y, w, h] = sent[0];
  // The window now lies at the area; its screen place, as events carry it, may lag behind.
  win.innerWidth = w;
  win.innerHeight = h;
  area.sync();
  assert.deepEqual(area.origin, { x, y });
  const press = { clientX: 5, clientY: 6, screenX: 9999, screenY: 9999 };
  assert.deepEqual([area.pageX(press), area.pageY(press)], [x + 5, y + 6], "the view's place plus the area's corner");
  // A view of a size never asked for is not taken for the work area once the host has told it.
  win.innerWidth = 333;
  area.sync();
  assert.deepEqual(area.size({}), { W: 1280, H: 768 });
  assert.equal(area.setWorkArea(1280, 768), false, 'the same work area again is no news');
});

test("a following window's events just after it was asked to move are placed in the frame nearest the pointer", () => {
  const win = { innerWidth: 1280, innerHeight: 800 };
  const stage = { style: { setProperty() {} } };
  const sent = [];
  let clock = 0;
  const area = createPaintArea({ win, stage, send: (a) => sent.push(a), now: () => clock });
  area.setFit(TIGHT, true);
  area.setWorkArea(1280, 800);
  area.update(place(600, 500, 150, 200), true);
  const [x, y, w, h] = sent[0];
  win.innerWidth = w;
  win.innerHeight = h;
  area.sync();
  clock = 1000;
  const press = { clientX: 60, clientY: 80 };
  assert.deepEqual([area.pageX(press), area.pageY(press)], [x + 60, y + 80], 'a press on the pet, in its area');
  // The press asks for the whole work area; the window has moved there, the view not yet resized.
  area.update(null, false);
  const moved = { clientX: x + 70, clientY: y + 75 };
  assert.deepEqual([area.pageX(moved), area.pageY(moved)], [x + 70, y + 75], 'already in the whole frame');
  const later = { clientX: 75, clientY: 70 };
  assert.deepEqual([area.pageX(later), area.pageY(later)], [x + 75, y + 70], 'and a late one in the former');
  clock += 1000;
  const settled = { clientX: 5, clientY: 5 };
  assert.deepEqual([area.pageX(settled), area.pageY(settled)], [x + 5, y + 5], 'settled: the view decides');

  // The view is the whole work area, the cursor at its top left; then it jumps onto the pet as the
  // window shrinks around it, and its first event comes in the frame of the new area. The last event
  // would take it for the top left still: the host's fresh look at the cursor decides.
  win.innerWidth = 1280;
  win.innerHeight = 800;
  area.update(null, false);
  clock += 1000;
  area.sync();
  assert.deepEqual([area.pageX({ clientX: 35, clientY: 45 }), area.pageY({ clientX: 35, clientY: 45 })], [35, 45]);
  area.update(place(600, 500, 150, 200), true);
  const [nx, ny] = sent.at(-1);
  area.noteCursor(nx + 30, ny + 40);
  const jumped = { clientX: 30, clientY: 40 };
  assert.deepEqual([area.pageX(jumped), area.pageY(jumped)], [nx + 30, ny + 40], 'where the host saw the cursor');
});
