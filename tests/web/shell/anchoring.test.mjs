import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  bubbleAnchor,
  placeBubble,
  placeJumpRope,
  placeSideBar,
  placeDock,
  ORACLE_BAR,
  QUICK_REPLY_BAR,
} from '../../../web/shell/anchoring.js';
import { placeContextMenu, placeFlyout } from '../../../web/shell/menu-placement.js';
import { boxesMeet, insideArea } from '../../../web/shell/clear-place.js';

const W = 1280;
const H = 800;

// The engine's hit boxes (pointer.js) for a pet at (x, y) with size S.
function petAt(x, y, S, kind = 'stand') {
  const headY = y - 141 * S;
  const head = { left: x - 56 * S, top: headY - 34 * S, right: x + 56 * S, bottom: headY + 34 * S };
  if (kind === 'cling-left' || kind === 'cling-right') {
    const hx = kind === 'cling-left' ? 32 * S : W - 32 * S;
    const bx = kind === 'cling-left' ? 42 * S : W - 42 * S;
    return {
      petX: kind === 'cling-left' ? 34 : W - 34,
      petY: y,
      S,
      W,
      H,
      clingSide: kind === 'cling-left' ? 'left' : 'right',
      boxes: [
        { left: hx - 64 * S, top: y - 108 * S, right: hx + 64 * S, bottom: y - 20 * S },
        { left: bx - 68 * S, top: y - 84 * S, right: bx + 68 * S, bottom: y + 56 * S },
      ],
    };
  }
  const body =
    kind === 'box'
      ? { left: x - 62 * S, top: y - 115 * S, right: x + 62 * S, bottom: y + 8 * S }
      : { left: x - 54 * S, top: y - 160 * S, right: x + 54 * S, bottom: y + 14 * S };
  return { petX: x, petY: y, S, W, H, clingSide: null, boxes: [head, body] };
}
const apart = (a, b) => !boxesMeet(a, b, 0);

test('the bubble sits above the head with the clearance of its case', () => {
  const head = { x: 640, y: 600 };
  const base = { head, S: 1, W, H, width: 180, height: 40 };
  const cases = [
    ['plain', {}, { x: 640, y: 548 }],
    ['tall top (crown)', { accessories: { crown: true } }, { x: 640, y: 518 }],
    ['heart pose counts as tall', { mode: 'heart' }, { x: 640, y: 518 }],
    ['peeking from a window', { peeking: true }, { x: 640, y: 562 }],
    ['peeking with a santa hat', { peeking: true, accessories: { santaHat: true } }, { x: 640, y: 538 }],
    ['scaled 0.5', { S: 0.5 }, { x: 640, y: 574 }],
  ];
  for (const [name, extra, expected] of cases) assert.deepEqual(bubbleAnchor({ ...base, ...extra }), expected, name);
});

test('a bubble over a pet clinging to an edge stays beside the head and inside the window', () => {
  const S = 0.68;
  const left = bubbleAnchor({ head: { x: 34 * S, y: 500 }, S, W, H, clingSide: 'left', width: 200, height: 40 });
  assert.ok(left.x >= 34 * S + 68 * S, 'at least 68·S right of the head');
  assert.ok(left.x >= 116, 'half its width (+16) inside the left edge');
  assert.equal(left.y, Math.round(500 - 38 * S), 'edge peek clearance');
  const right = bubbleAnchor({ head: { x: W - 34 * S, y: 500 }, S, W, H, clingSide: 'right', width: 300, height: 40 });
  assert.equal(right.x, W - 166, 'a wide bubble is kept its half width + 16 from the right edge');
});

test('a bubble near the top is pushed down by its whole height; unmeasured sizes use defaults', () => {
  assert.equal(bubbleAnchor({ head: { x: 640, y: 40 }, S: 1, W, H, width: 200, height: 60 }).y, 76);
  assert.deepEqual(
    bubbleAnchor({ head: { x: 5, y: 10 }, S: 1, W, H }),
    { x: 116, y: 54 },
    'width 200 and height 38 when unmeasured',
  );
  assert.equal(bubbleAnchor({ head: { x: 640, y: 2000 }, S: 1, W, H, width: 100, height: 30 }).y, H - 24);
});

test('side bars follow the pet and flip to its left near the right edge', () => {
  const S = 1;
  const oracle = (petX, width = 250) =>
    placeSideBar({ ...petAt(petX, 790, S), width, height: 40 }, ORACLE_BAR, petAt(petX, 790, S).boxes);
  assert.deepEqual([oracle(640).x, oracle(640).y], [722, 720]);
  assert.deepEqual([oracle(1100).x, oracle(1100).y], [768, 720], 'flipped: x = pet x − gap − width');
  const quick = placeSideBar({ ...petAt(1200, 60, S), width: 276, height: 40 }, QUICK_REPLY_BAR, []);
  assert.deepEqual([quick.x, quick.y], [842, 54], 'flipped, and kept 54 px from the top');
});

test('the jump-rope bar is kept whole inside the work area by its measured width', () => {
  const cases = [
    // [name, pet x, bar width]
    ['near the left edge', 100, 366],
    ['near the right edge', 1200, 366],
    ['a wider bar near the left edge', 60, 420],
  ];
  for (const [name, x, width] of cases) {
    const p = { ...petAt(x, 790 - 62, 0.68), width, height: 40 };
    const at = placeJumpRope(p, p.boxes);
    assert.ok(insideArea(at, W, H), `${name}: ${JSON.stringify(at)}`);
    assert.equal(at.right - at.left, width, name);
    for (const b of p.boxes) assert.ok(apart(at, b), `${name}: clear of the pet`);
  }
  const middle = placeJumpRope({ ...petAt(640, 500, 1), width: 366, height: 40 }, petAt(640, 500, 1).boxes);
  assert.deepEqual([middle.x, middle.y], [640, 522], 'under the feet, centred, where there is room');
});

test('the dock is a row under the feet, beside the feet on the bottom edge, a column beside a clinging pet', () => {
  const length = 7 * 34 + 6 * 8;
  const cases = [
    // [name, pet, expected orientation, where]
    ['floating in the middle: under the feet', petAt(640, 500, 1), false, (d, p) => d.top >= p.petY + 18],
    ['standing on the bottom edge: beside the feet', petAt(640, 790, 0.68), false, (d, p) => d.left > p.petX],
    ['boxed on the bottom edge (first launch)', petAt(640, 790, 0.68, 'box'), false, (d, p) => d.left > p.petX],
    ['near the right end of the bottom edge: on its left', petAt(1200, 790, 0.68), false, (d, p) => d.right < p.petX],
    ['big, on the bottom edge', petAt(640, 790, 1.3), false, (d, p) => d.left > p.petX],
    ['clinging left', petAt(0, 500, 0.68, 'cling-left'), true, (d) => d.left >= 82 * 0.68],
    ['clinging right', petAt(0, 500, 0.68, 'cling-right'), true, (d) => d.right <= W - 82 * 0.68],
  ];
  for (const [name, p, vertical, where] of cases) {
    const at = placeDock({ ...p, length, breadth: 34 }, p.boxes);
    assert.equal(at.vertical, vertical, name);
    assert.ok(where(at, p), `${name}: ${JSON.stringify(at)}`);
    assert.ok(insideArea(at, W, H), `${name}: 16 px inside`);
    for (const b of p.boxes) {
      assert.ok(apart(at, b), `${name}: the dock ${JSON.stringify(at)} covers the pet ${JSON.stringify(b)}`);
    }
  }
});

test('the bubble keeps off an open panel: another side of the pet, or above it', () => {
  const p = petAt(400, 790, 0.68);
  const head = { x: 400, y: 790 - 141 * 0.68 };
  const cases = [
    // [name, the panel's box]
    ['panel on the right, over the usual place', { left: 440, top: 300, right: 756, bottom: 780 }],
    ['panel on the left', { left: 40, top: 300, right: 380, bottom: 780 }],
    ['panel above the head', { left: 200, top: 300, right: 600, bottom: 660 }],
  ];
  for (const [name, panel] of cases) {
    const at = placeBubble({ ...p, head, width: 210, height: 83 }, [...p.boxes, panel]);
    assert.ok(apart(at, panel), `${name}: ${JSON.stringify(at)}`);
    for (const b of p.boxes) assert.ok(apart(at, b), `${name}: clear of the pet`);
    assert.ok(insideArea(at, W, H), `${name}: inside`);
  }
  const free = placeBubble({ ...p, head, width: 210, height: 40 }, p.boxes);
  assert.deepEqual([free.x, free.tail], [400, 'down'], 'nothing in the way: above the head, the tail down');
});

test('the context menu stays 16 px inside the work area and its pose flyout flips near the right edge', () => {
  const cases = [
    // [name, input, expected]
    [
      'middle',
      { x: 400, y: 300, mw: 186, mh: 420, sw: 148, sh: 300, rowTop: 60 },
      { left: 400, top: 300, flipLeft: false, flyoutOffset: -6 },
    ],
    [
      'bottom-right corner',
      { x: 1270, y: 790, mw: 186, mh: 420, sw: 148, sh: 470, rowTop: 60 },
      { left: 1078, top: 364, flipLeft: true, flyoutOffset: -110 },
    ],
    [
      'top-left corner',
      { x: 2, y: 2, mw: 186, mh: 420, sw: 148, sh: 200, rowTop: 0 },
      { left: 16, top: 16, flipLeft: false, flyoutOffset: 0 },
    ],
    ['unmeasured', { x: 1200, y: 700, rowTop: 0 }, { left: 1072, top: 524, flipLeft: true, flyoutOffset: -100 }],
    [
      'just room on the right',
      { x: 926, y: 100, mw: 186, mh: 300, sw: 148, sh: 100, rowTop: 40 },
      { left: 926, top: 100, flipLeft: false, flyoutOffset: -6 },
    ],
    [
      'one pixel short',
      { x: 931, y: 100, mw: 186, mh: 300, sw: 148, sh: 100, rowTop: 40 },
      { left: 931, top: 100, flipLeft: true, flyoutOffset: -6 },
    ],
  ];
  for (const [name, input, expected] of cases) assert.deepEqual(placeContextMenu({ W, H, ...input }), expected, name);
});

test('the context menu opened on the pet goes beside it at the pointer height, never over it', () => {
  for (const [name, p, side] of [
    ['a click right of the middle: on its right', petAt(640, 790, 0.68), 'right'],
    ['near the right edge: on its left', petAt(1230, 790, 0.68), 'left'],
  ]) {
    const [head] = p.boxes;
    const x = (head.left + head.right) / 2 + 4;
    const at = placeContextMenu({ x, y: head.top + 10, W, H, mw: 186, mh: 420, boxes: p.boxes });
    const box = { left: at.left, top: at.top, right: at.left + 186, bottom: at.top + 420 };
    for (const b of p.boxes) assert.ok(apart(box, b), `${name}: ${JSON.stringify(box)}`);
    assert.ok(side === 'right' ? box.left > x : box.right < x, name);
    assert.ok(insideArea(box, W, H), name);
  }
});

test('the whole dock stays 16 px inside the work area, however long it is', () => {
  const length = 10 * 34 + 9 * 8;
  const cases = [
    ['a full row near the left edge', petAt(30, 790, 0.68)],
    ['a full row near the right edge', petAt(1270, 790, 0.68)],
    ['a long column beside a pet clinging high on the left', petAt(0, 60, 0.68, 'cling-left')],
    ['a long column beside a pet clinging low on the right', petAt(0, 795, 1.3, 'cling-right')],
  ];
  for (const [name, p] of cases) {
    const box = placeDock({ ...p, length, breadth: 34 }, p.boxes);
    assert.ok(insideArea(box, W, H), `${name}: ${JSON.stringify(box)}`);
  }
});

test('every flyout flips near the right edge and stays inside vertically', () => {
  const cases = [
    // [name, input, expected]
    [
      'room on the right',
      { left: 400, top: 300, mw: 186, sw: 148, sh: 150, rowTop: 120 },
      { flipLeft: false, flyoutOffset: -6 },
    ],
    [
      'near the right edge',
      { left: 1082, top: 300, mw: 186, sw: 148, sh: 150, rowTop: 120 },
      { flipLeft: true, flyoutOffset: -6 },
    ],
    [
      'low in the window',
      { left: 400, top: 368, mw: 186, sw: 148, sh: 150, rowTop: 380 },
      { flipLeft: false, flyoutOffset: -114 },
    ],
  ];
  for (const [name, input, expected] of cases) assert.deepEqual(placeFlyout({ W, H, ...input }), expected, name);
});
