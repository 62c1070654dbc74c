import { test } from 'node:test';
import assert from 'node:assert/strict';
import { panelBesidePet, clampIntoWindow, cardBesidePet, draggedPanel } from '../../../web/shell/panel-placement.js';
import { placeDock } from '../../../web/shell/anchoring.js';
import { boxesMeet, insideArea } from '../../../web/shell/clear-place.js';

const W = 1280;
const H = 800;
const corner = ({ left, top }) => [left, top];
const pet = (x, y, S = 1, clingSide = null) => ({ petX: x, petY: y, S, W, H, clingSide });

test("a panel goes to the pet's right, or its left when there is no room, inside the window", () => {
  const cases = [
    // [name, pet, panel size, expected left/top]
    ['right of the pet', pet(400, 790), [316, 420], [490, 364]],
    ['left of the pet near the right edge', pet(1100, 790), [316, 420], [694, 364]],
    ['unmeasured sizes are 316 by 420', pet(400, 790), [0, 0], [490, 364]],
    ['a tall panel is kept 16 px from the top', pet(400, 300, 0.5), [316, 700], [454, 16]],
    ['too wide for either side: above the pet, never past the left edge', pet(60, 790), [1200, 300], [16, 482]],
  ];
  for (const [name, p, [width, height], expected] of cases) {
    assert.deepEqual(corner(panelBesidePet({ ...p, width, height })), expected, name);
  }
});

// The engine's hit boxes for a standing or clinging pet (pointer.js), for the cases below.
function boxesOf({ petX, petY, S, clingSide }) {
  if (clingSide) {
    const hx = clingSide === 'left' ? 32 * S : W - 32 * S;
    const bx = clingSide === 'left' ? 42 * S : W - 42 * S;
    return [
      { left: hx - 64 * S, top: petY - 108 * S, right: hx + 64 * S, bottom: petY - 20 * S },
      { left: bx - 68 * S, top: petY - 84 * S, right: bx + 68 * S, bottom: petY + 56 * S },
    ];
  }
  const headY = petY - 141 * S;
  return [
    { left: petX - 56 * S, top: headY - 34 * S, right: petX + 56 * S, bottom: headY + 34 * S },
    { left: petX - 54 * S, top: petY - 160 * S, right: petX + 54 * S, bottom: petY + 14 * S },
  ];
}

test('a panel beside the pet keeps clear of the pet and of the dock where it will be', () => {
  // The default seven buttons: a row 34 px high and 7·34 + 6·8 = 286 px long.
  const cases = [
    // [name, pet, panel size]
    ['pet on the bottom edge, panel on its right', pet(400, 790, 0.68), [316, 420]],
    ['pet on the bottom edge near the right edge, panel on its left', pet(1150, 790, 0.68), [316, 420]],
    ['pet near the left end, a panel on its right over the dock beside the feet', pet(102, 790, 0.68), [340, 600]],
    ['a big pet in the middle', pet(640, 500, 1.3), [316, 300]],
    ['a panel as tall as the work area allows', pet(400, 790, 0.68), [316, 704]],
    ['clinging to the left edge, the dock a column', pet(30, 500, 0.68, 'left'), [316, 420]],
    ['clinging to the right edge, the dock a column', pet(1250, 500, 0.68, 'right'), [316, 420]],
  ];
  for (const [name, p, [width, height]] of cases) {
    const boxes = boxesOf(p);
    const dock = placeDock({ ...p, boxes, length: 286, breadth: 34 }, boxes);
    const at = panelBesidePet({ ...p, width, height, boxes, avoid: [dock] });
    const box = { left: at.left, top: at.top, right: at.left + width, bottom: at.top + Math.min(height, H - 32) };
    assert.ok(!boxesMeet(box, dock), `${name}: panel ${JSON.stringify(box)} covers the dock ${JSON.stringify(dock)}`);
    for (const b of boxes) assert.ok(!boxesMeet(box, b), `${name}: panel ${JSON.stringify(box)} covers the pet`);
    assert.ok(insideArea(box, W, H), `${name}: inside the work area`);
  }
});

test('clamping moves a box back 16 px inside the window; too big, its top-left corner wins', () => {
  const cases = [
    // [name, box, expected corner]
    ['inside stays', [100, 100, 300, 200], [100, 100]],
    ['past the right and the bottom', [1100, 700, 316, 420], [948, 364]],
    ['past the left and the top', [-40, -10, 316, 420], [16, 16]],
    ['wider and taller than the window', [500, 500, 1400, 900], [16, 16]],
  ];
  for (const [name, [left, top, width, height], expected] of cases) {
    assert.deepEqual(corner(clampIntoWindow({ left, top, width, height, W, H })), expected, name);
  }
});

test('a small card goes beside the pet, beside the edge it clings to, inside the window', () => {
  const cases = [
    ['free, room on the right', pet(400, 790), [242, 110], [476, 665]],
    ['free, near the right edge', pet(1200, 790), [242, 110], [882, 665]],
    ['clinging left', pet(40, 500, 1, 'left'), [242, 110], [128, 375]],
    ['clinging right', pet(1240, 500, 1, 'right'), [242, 110], [910, 375]],
    ['unmeasured sizes are 260 by 110, near the top', pet(400, 100), [0, 0], [476, 16]],
  ];
  for (const [name, p, [width, height], expected] of cases) {
    assert.deepEqual(corner(cardBesidePet({ ...p, width, height })), expected, name);
  }
});

test('a dragged panel follows the pointer 8 px inside the window', () => {
  const cases = [
    // [name, pointer and grab offset, panel size, expected corner]
    ['follows', [300, 200, 40, 10], [316, 420], [260, 190]],
    ['stops at the top-left', [-500, -500, 40, 10], [316, 420], [8, 8]],
    ['stops at the bottom-right', [5000, 5000, 40, 10], [316, 420], [956, 372]],
    ['a panel taller than the window still leaves its header reachable', [300, 5000, 40, 10], [316, 900], [260, 32]],
    ['unmeasured sizes are 316 by 300', [5000, 5000, 0, 0], [0, 0], [956, 492]],
  ];
  for (const [name, [x, y, grabX, grabY], [width, height], expected] of cases) {
    assert.deepEqual(corner(draggedPanel({ x, y, grabX, grabY, width, height, W, H })), expected, name);
  }
});
