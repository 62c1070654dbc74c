import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  bubbleAnchor,
  jumpRopeAnchor,
  sideBarAnchor,
  dockAnchor,
  dockBox,
  ORACLE_BAR,
  QUICK_REPLY_BAR,
} from '../../../web/shell/anchoring.js';
import { placeContextMenu, placeFlyout } from '../../../web/shell/menu-placement.js';

const W = 1280;
const H = 800;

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
  assert.ok(left.x >= 112, 'half its width (+12) inside the left edge');
  assert.equal(left.y, Math.round(500 - 38 * S), 'edge peek clearance');
  const right = bubbleAnchor({ head: { x: W - 34 * S, y: 500 }, S, W, H, clingSide: 'right', width: 300, height: 40 });
  assert.equal(right.x, W - 162, 'a wide bubble is kept its half width + 12 from the right edge');
});

test('a bubble near the top is pushed down by its whole height; unmeasured sizes use defaults', () => {
  assert.equal(bubbleAnchor({ head: { x: 640, y: 40 }, S: 1, W, H, width: 200, height: 60 }).y, 78);
  assert.deepEqual(
    bubbleAnchor({ head: { x: 5, y: 10 }, S: 1, W, H }),
    { x: 112, y: 56 },
    'width 200 and height 56 when unmeasured',
  );
  assert.equal(bubbleAnchor({ head: { x: 640, y: 2000 }, S: 1, W, H, width: 100, height: 30 }).y, H - 24);
});

test('bars follow the pet and flip to its left near the right edge', () => {
  assert.deepEqual(jumpRopeAnchor({ petX: 100, petY: 790, W, H }), { x: 165, y: 752 });
  assert.deepEqual(jumpRopeAnchor({ petX: 640, petY: 500, W, H }), { x: 640, y: 518 });
  const S = 1;
  const oracle = (petX, width = 250) => sideBarAnchor({ petX, petY: 790, S, W, H, width, ...ORACLE_BAR });
  assert.deepEqual(oracle(640), { x: 722, y: 720 });
  assert.deepEqual(oracle(1100), { x: 768, y: 720 }, 'flipped: x = pet x − gap − width');
  assert.deepEqual(oracle(200, 400), { x: 282, y: 720 });
  const quick = sideBarAnchor({ petX: 1200, petY: 60, S, W, H, width: 276, ...QUICK_REPLY_BAR });
  assert.deepEqual(quick, { x: 842, y: 54 }, 'flipped, and kept 54 px from the top');
});

test('the dock is a row below the feet, or a column beside a clinging pet', () => {
  assert.deepEqual(dockAnchor({ petX: 640, petY: 790, S: 1, W, H }), { vertical: false, x: 640, y: 756 });
  assert.deepEqual(dockAnchor({ petX: 20, petY: 500, S: 1, W, H }), { vertical: false, x: 96, y: 518 });
  assert.deepEqual(dockAnchor({ petX: 50, petY: 500, S: 1, W, H, clingSide: 'left' }), {
    vertical: true,
    x: 82,
    y: 470,
  });
  assert.deepEqual(dockAnchor({ petX: 1230, petY: 60, S: 1, W, H, clingSide: 'right' }), {
    vertical: true,
    x: 1164,
    y: 96,
  });
});

test('the context menu stays 12 px inside the window and its pose flyout flips near the right edge', () => {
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
      { left: 1082, top: 368, flipLeft: true, flyoutOffset: -110 },
    ],
    [
      'top-left corner',
      { x: 2, y: 2, mw: 186, mh: 420, sw: 148, sh: 200, rowTop: 0 },
      { left: 12, top: 12, flipLeft: false, flyoutOffset: 0 },
    ],
    ['unmeasured', { x: 1200, y: 700, rowTop: 0 }, { left: 1076, top: 528, flipLeft: true, flyoutOffset: -100 }],
    [
      'just room on the right',
      { x: 930, y: 100, mw: 186, mh: 300, sw: 148, sh: 100, rowTop: 40 },
      { left: 930, top: 100, flipLeft: false, flyoutOffset: -6 },
    ],
    [
      'one pixel short',
      { x: 931, y: 100, mw: 186, mh: 300, sw: 148, sh: 100, rowTop: 40 },
      { left: 931, top: 100, flipLeft: true, flyoutOffset: -6 },
    ],
  ];
  for (const [name, input, expected] of cases) assert.deepEqual(placeContextMenu({ W, H, ...input }), expected, name);
});

test('the whole dock stays inside the window, however long it is', () => {
  const cases = [
    // [name, pet, dock length]
    ['a full row near the left edge', { petX: 30, petY: 790, S: 0.68 }, 10 * 34 + 9 * 8],
    ['a full row near the right edge', { petX: 1270, petY: 790, S: 0.68 }, 10 * 34 + 9 * 8],
    [
      'a long column beside a pet clinging high on the left',
      { petX: 20, petY: 60, S: 0.68, clingSide: 'left' },
      10 * 34 + 9 * 8,
    ],
    [
      'a long column beside a pet clinging low on the right',
      { petX: 1260, petY: 795, S: 1.3, clingSide: 'right' },
      10 * 34 + 9 * 8,
    ],
  ];
  for (const [name, p, length] of cases) {
    const box = dockBox(dockAnchor({ ...p, W, H, length }), length, 34);
    assert.ok(box.left >= 0 && box.right <= W && box.top >= 0 && box.bottom <= H, `${name}: ${JSON.stringify(box)}`);
  }
});

test('a bubble over a clinging pet keeps clear of the dock column', () => {
  for (const [side, S] of [
    ['left', 0.68],
    ['right', 0.68],
    ['left', 1.3],
    ['right', 1.3],
  ]) {
    const petY = 500;
    const headX = side === 'left' ? 34 * S : W - 34 * S;
    const length = 6 * 34 + 5 * 8;
    const avoid = dockBox(dockAnchor({ petX: headX, petY, S, W, H, clingSide: side, length }), length, 34);
    const width = 210;
    const height = 60;
    const at = bubbleAnchor({ head: { x: headX, y: petY - 62 * S }, S, W, H, clingSide: side, width, height, avoid });
    const bubble = { left: at.x - width / 2, right: at.x + width / 2, top: at.y - height, bottom: at.y };
    const apart =
      bubble.right <= avoid.left ||
      bubble.left >= avoid.right ||
      bubble.bottom <= avoid.top ||
      bubble.top >= avoid.bottom;
    assert.ok(apart, `${side} edge, S ${S}: bubble ${JSON.stringify(bubble)} over the dock ${JSON.stringify(avoid)}`);
    assert.ok(bubble.left >= 0 && bubble.right <= W, `${side} edge, S ${S}: inside the window`);
  }
});

test('side bars stay 16 px inside the window on both sides', () => {
  assert.equal(sideBarAnchor({ petX: -200, petY: 500, S: 1, W, H, width: 250, ...ORACLE_BAR }).x, 16);
  assert.equal(
    sideBarAnchor({ petX: 200, petY: 500, S: 1, W: 400, H, width: 250, ...ORACLE_BAR }).x,
    16,
    'no room on either side',
  );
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
      { flipLeft: false, flyoutOffset: -110 },
    ],
  ];
  for (const [name, input, expected] of cases) assert.deepEqual(placeFlyout({ W, H, ...input }), expected, name);
});
