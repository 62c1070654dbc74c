import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePet, calls } from './helpers.mjs';

/** A 1280 × 800 pet at scale 1 with the given fields; stands at (640, 790) unless told. */
function petWith(fields = {}) {
  const made = makePet({ width: 1280, height: 800, scale: 1 });
  Object.assign(made.pet, { x: 640, y: 790, headOffX: 0, headOffY: -66, jumpOffset: 0, hoverFloat: 0 }, fields);
  return made;
}

const perch = { windowPerch: true, perchAttached: true, perchBounds: { x: 300, y: 400, width: 600, height: 300 } };

// Each row: a state, then [x, y, answer] points one pixel inside and outside each edge of its boxes.
const cases = [
  {
    name: 'standing: head box around (640, 652), ±56 by ±34',
    fields: {},
    points: [
      [584, 652, 'head'],
      [585, 652, 'head'],
      [583, 652, null],
      [696, 652, 'head'],
      [695, 652, 'head'],
      [697, 652, null],
      [640, 618, 'head'],
      [640, 619, 'head'],
      [640, 617, null],
      [640, 686, 'head'],
      [640, 687, 'body'],
    ],
  },
  {
    name: 'standing: body box x ± 54, from y − 160 to y + 14',
    fields: { headOffX: 200 }, // the head is stretched aside, the body box stays
    points: [
      [586, 750, 'body'],
      [587, 750, 'body'],
      [585, 750, null],
      [694, 750, 'body'],
      [693, 750, 'body'],
      [695, 750, null],
      [640, 630, 'body'],
      [640, 631, 'body'],
      [640, 629, null],
      [640, 804, 'body'],
      [640, 803, 'body'],
      [640, 805, null],
      [840, 652, 'head'],
    ],
  },
  {
    name: 'standing: the head box follows a hop, the body box does not',
    fields: { jumpOffset: -50 },
    points: [
      [640, 568, 'head'],
      [640, 567, null],
      [640, 636, 'head'],
      [640, 637, 'body'],
    ],
  },
  {
    name: 'lying: head at (595, 754), body x ± 90 from y − 60 to y + 12',
    fields: { mode: 'lie' },
    points: [
      [539, 754, 'head'],
      [538, 754, null],
      [651, 754, 'head'],
      [652, 760, 'body'],
      [730, 760, 'body'],
      [731, 760, null],
      [549, 790, null],
      [550, 790, 'body'],
      [700, 730, 'body'],
      [700, 729, null],
      [700, 802, 'body'],
      [700, 803, null],
    ],
  },
  {
    name: 'box: head at (640, 712), body x ± 62 from y − 115 to y + 8',
    fields: { mode: 'box' },
    points: [
      [640, 678, 'head'],
      [640, 674, null],
      [702, 760, 'body'],
      [703, 760, null],
      [578, 760, 'body'],
      [577, 760, null],
      [640, 798, 'body'],
      [640, 799, null],
      [700, 675, 'body'],
      [700, 674, null],
    ],
  },
  {
    name: 'clinging left: head |x − 32| ≤ 64, |y − (y0 − 64)| ≤ 44; body |x − 42| ≤ 68, |y − (y0 − 14)| ≤ 70',
    fields: { clingSide: 'left', x: 34, y: 500 },
    points: [
      [96, 436, 'head'],
      [97, 436, 'body'],
      [96, 392, 'head'],
      [96, 391, null],
      [96, 480, 'head'],
      [110, 500, 'body'],
      [111, 500, null],
      [60, 556, 'body'],
      [60, 557, null],
      [0, 500, 'body'],
      [640, 652, null],
    ],
  },
  {
    name: 'clinging right: mirrored from the right edge',
    fields: { clingSide: 'right', x: 1246, y: 500 },
    points: [
      [1184, 436, 'head'],
      [1183, 436, 'body'],
      [1170, 500, 'body'],
      [1169, 500, null],
      [1280, 436, 'head'],
    ],
  },
  {
    name: "peeking from a window's left edge: head only, stopping 2 px short of the edge",
    fields: { ...perch, perchSide: 'left', x: 300, y: 500 },
    points: [
      [298, 476, 'head'],
      [299, 476, null],
      [228, 476, 'head'],
      [227, 476, null],
      [260, 420, 'head'],
      [260, 419, null],
      [260, 532, 'head'],
      [260, 533, null],
      [300, 520, null],
    ],
  },
  {
    name: "peeking from a window's right edge",
    fields: { ...perch, perchSide: 'right', x: 900, y: 500 },
    points: [
      [902, 476, 'head'],
      [901, 476, null],
      [972, 476, 'head'],
      [973, 476, null],
    ],
  },
  {
    name: "peeking over a window's top edge",
    fields: { ...perch, perchSide: 'top', x: 600, y: 402 },
    points: [
      [600, 400, 'head'],
      [600, 401, null],
      [600, 334, 'head'],
      [600, 333, null],
      [658, 380, 'head'],
      [659, 380, null],
      [542, 380, 'head'],
      [541, 380, null],
    ],
  },
];

test('hitTest answers at the exact box edges', () => {
  for (const c of cases) {
    const { pet } = petWith(c.fields);
    for (const [x, y, want] of c.points) assert.equal(pet.hitTest(x, y), want, `${c.name}: (${x}, ${y})`);
  }
});

test('hitTest scales its boxes with SCALE and has no side effects', () => {
  const { pet } = petWith({});
  pet.setScale(0.5);
  // Head centre (640, 790 − 36 − 33 = 721), ±28 by ±17.
  assert.equal(pet.hitTest(668, 721), 'head');
  assert.equal(pet.hitTest(669, 721), null);
  assert.equal(pet.hitTest(640, 703), null);
  const before = JSON.stringify({ ...pet, canvas: null, win: null, sound: null });
  for (let i = 0; i < 100; i++) pet.hitTest(600 + i, 700);
  assert.equal(JSON.stringify({ ...pet, canvas: null, win: null, sound: null }), before, 'nothing changed');
});

test('hover: enter and leave callbacks, duplicates dropped, cursor shape', () => {
  const { pet, log, canvas } = petWith({});
  pet.processHoverPoint(640, 750);
  assert.deepEqual(calls(log, 'onHoverChange'), [['onHoverChange', true]]);
  assert.equal(canvas.style.cursor, 'pointer');
  pet.isHovered = false; // the app clears it when the desktop cursor leaves
  pet.processHoverPoint(640.5, 750.9);
  assert.equal(calls(log, 'onHoverChange').length, 1, 'a point less than 1 px from the last one is skipped');
  pet.processHoverPoint(641, 750);
  assert.equal(calls(log, 'onHoverChange').length, 2, 'a point 1 px away is processed');
  pet.processHoverPoint(100, 100);
  assert.deepEqual(calls(log, 'onHoverChange').at(-1), ['onHoverChange', false]);
  assert.equal(canvas.style.cursor, 'default');
  pet.isPinned = true;
  pet.processHoverPoint(640, 652);
  assert.equal(canvas.style.cursor, 'grab', 'a pinned head can be grabbed');
  pet.processHoverPoint(640, 760);
  assert.equal(canvas.style.cursor, 'pointer');
  pet.isDragging = true;
  pet.processHoverPoint(100, 100);
  assert.equal(pet.isHovered, true, 'ignored while dragging');
});

/** Rubs the head sideways in `step` px moves, 60 moves a second, stepping the pet between moves. */
function rub(pet, step, seconds) {
  let x = 620;
  let dir = 1;
  for (let i = 0; i < Math.round(seconds * 60); i++) {
    if (x + dir * step > 680 || x + dir * step < 600) dir = -dir;
    x += dir * step;
    pet.processHoverPoint(x, 652);
    pet.update(1 / 60);
  }
}

test('head pats: brisk 3 px rubbing completes a pat in about 1.4 s; 90 px jumps never count', () => {
  const { pet, log } = petWith({});
  pet.setPatrolMode('stay');
  rub(pet, 3, 1.3);
  assert.equal(calls(log, 'onHeadPat').length, 0, 'not yet at 1.3 s');
  rub(pet, 3, 0.3);
  assert.equal(calls(log, 'onHeadPat').length, 1, 'done by 1.6 s');
  assert.ok(pet.happyPatTimer > 2.5, 'happy for 2.8 s');
  assert.equal(calls(log, 'spawnPatHearts').length, 1);
  assert.deepEqual(calls(log, 'sound.playPop').at(-1), ['sound.playPop', 580]);

  const jumpy = petWith({}).pet;
  for (let i = 0; i < 120; i++) jumpy.processHoverPoint(i % 2 ? 595 : 685, 652);
  assert.equal(jumpy.patAccum, 0, '90 px jumps are not rubbing');
  jumpy.processHoverPoint(100, 100); // off the head: the previous pat point is forgotten
  for (let i = 0; i < 120; i++) jumpy.processHoverPoint(620 + (i % 2) * 2, 652);
  assert.equal(jumpy.patAccum, 0, 'moves of 2 px or less do not count either');
});

test('no head pats during the jump-rope game, and none over the body', () => {
  const game = petWith({});
  game.pet.jr.active = true;
  rub(game.pet, 3, 3);
  assert.equal(calls(game.log, 'onHeadPat').length, 0);
  const body = petWith({});
  for (let i = 0; i < 300; i++) body.pet.processHoverPoint(620 + (i % 2) * 10, 760);
  assert.equal(body.pet.patAccum, 0);
});
