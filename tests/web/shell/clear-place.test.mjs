import { test } from 'node:test';
import assert from 'node:assert/strict';
import { placeClear, boxesMeet, insideArea, petBoxes, JUMP_REACH } from '../../../web/shell/clear-place.js';

const W = 1280;
const H = 800;
const corner = (b) => [b.left, b.top, b.choice];

test('a box takes the first of its places that is inside and clear, else the nearest free place', () => {
  const wall = { left: 600, top: 0, right: 700, bottom: 800 };
  const cases = [
    // [name, tries, avoid, expected [left, top, choice]]
    ['the first place, free', [[100, 100]], [wall], [100, 100, 0]],
    [
      'the first is blocked: the second',
      [
        [620, 100],
        [300, 100],
      ],
      [wall],
      [300, 100, 1],
    ],
    [
      'the first is outside the area: the second',
      [
        [5, 100],
        [300, 100],
      ],
      [],
      [300, 100, 1],
    ],
    ['all blocked: the free place nearest the first, slid off the box', [[620, 100]], [wall], [708, 100, -1]],
    ['past the edge and nothing in the way: pulled 16 px inside', [[1250, 790]], [], [1164, 684, -1]],
  ];
  for (const [name, tries, avoid, expected] of cases) {
    assert.deepEqual(corner(placeClear({ tries, w: 100, h: 100, W, H, avoid })), expected, name);
  }
});

test('with no free place at all, the preferred place that covers least', () => {
  const everywhere = { left: 0, top: 0, right: W, bottom: 600 };
  const at = placeClear({
    tries: [
      [100, 100],
      [100, 550],
    ],
    w: 300,
    h: 300,
    W,
    H,
    avoid: [everywhere],
  });
  assert.deepEqual(corner(at), [100, 484, -2]);
});

test('every place found keeps the gap from what it avoids and the edge from the area', () => {
  const avoid = [
    { left: 500, top: 500, right: 560, bottom: 800 },
    { left: 520, top: 380, right: 580, bottom: 460 },
    { left: 700, top: 100, right: 1000, bottom: 600 },
  ];
  for (let x = 0; x < W; x += 97) {
    for (let y = 0; y < H; y += 83) {
      const at = placeClear({ tries: [[x, y]], w: 200, h: 120, W, H, avoid });
      assert.ok(insideArea(at, W, H), `from ${x},${y}`);
      for (const b of avoid) assert.ok(!boxesMeet(at, b, 7.5), `from ${x},${y}: ${JSON.stringify(at)}`);
    }
  }
});

test('what stays put keeps clear of the pet at rest and of its next hop, not only of where it is now', () => {
  const pet = {
    REST_NECK: 66,
    jumpOffset: -40,
    headOffX: 30,
    headOffY: -80,
    hitBoxes() {
      const y = 700 + this.jumpOffset + this.headOffY;
      return {
        head: { on: true, left: 600 + this.headOffX, top: y - 30, right: 700 + this.headOffX, bottom: y + 30 },
        body: { on: true, left: 610, top: 620, right: 690, bottom: 790 },
      };
    },
  };
  const [head, body] = petBoxes(pet, [], JUMP_REACH);
  assert.deepEqual([head.left, head.right], [600, 730], 'the head where it swings and where it rests');
  assert.equal(head.top, 700 - 40 - 80 - 30 - JUMP_REACH, 'as high as a hop reaches above where it is');
  assert.equal(head.bottom, 700 - 66 + 30, 'as low as it rests');
  assert.deepEqual(body, { left: 610, top: 620, right: 690, bottom: 790 });
  assert.deepEqual([pet.jumpOffset, pet.headOffX, pet.headOffY], [-40, 30, -80], 'the pet is left as it was');
});
