import { test } from 'node:test';
import assert from 'node:assert/strict';
import { paintBounds, placeCanvas, GRID } from '../../../web/engine/render/paint-bounds.js';
import { makePet } from '../engine/helpers.mjs';

const box = (left, top, right, bottom, whole = false) => ({ left, top, right, bottom, whole });
const place = (left, top, width, height) => ({ left, top, width, height });

test('the canvas placement snaps to the grid, stays in the window and keeps its size while the box fits', () => {
  const cases = [
    { name: 'snapped outwards', box: box(101, 219, 299, 381), last: null, want: place(100, 200, 200, 200) },
    {
      name: 'a wide effect takes the window exactly',
      box: box(0, 0, 1000, 700, true),
      last: null,
      want: place(0, 0, 1000, 700),
    },
    {
      name: 'a walking pet moves the canvas and keeps its size',
      box: box(131, 219, 309, 381),
      last: place(100, 200, 220, 200),
      want: place(120, 200, 220, 200),
    },
    {
      name: 'a box outgrowing the canvas resizes it',
      box: box(101, 120, 299, 381),
      last: place(100, 200, 200, 200),
      want: place(100, 120, 200, 280),
    },
    {
      name: 'a much smaller box shrinks it',
      box: box(101, 301, 199, 381),
      last: place(0, 0, 1000, 700),
      want: place(100, 300, 100, 100),
    },
    {
      name: 'a kept size is pushed back inside the right and bottom edges',
      box: box(930, 630, 1000, 700),
      last: place(900, 600, 160, 140),
      want: place(840, 560, 160, 140),
    },
    { name: 'an empty box still gets one grid cell', box: box(0, 0, 0, 0), last: null, want: place(0, 0, GRID, GRID) },
  ];
  for (const c of cases) assert.deepEqual(placeCanvas(c.box, 1000, 700, c.last, {}), c.want, c.name);
});

test('the paint box covers the pet with room around it and reaches out to particles', () => {
  const { pet } = makePet({ width: 1000, height: 700 });
  pet.x = 500;
  pet.y = 600;
  const hit = pet.hitBoxes();
  const plain = paintBounds(pet, {});
  assert.equal(plain.whole, false);
  assert.ok(plain.left < hit.body.left && plain.right > hit.body.right, 'wider than the body');
  assert.ok(plain.top < hit.head.top && plain.bottom > pet.y, 'above the head and below the feet');
  assert.ok(hit.head.top - plain.top < 12, `a plain standing pet is hugged: ${hit.head.top - plain.top} px above`);
  const rooms = [
    ['a hat', () => (pet.accessories = { ...(pet.accessories || {}), hat: 'party' }), () => (pet.accessories = {})],
    ['sleep letters', () => (pet.mode = 'sleep'), () => (pet.mode = 'idle')],
    ['the breathing ring', () => (pet.breathActive = true), () => (pet.breathActive = false)],
  ];
  for (const [what, on, off] of rooms) {
    on();
    const near = paintBounds(pet, {});
    off();
    assert.ok(near.top < hit.head.top - 40, `room above the head for ${what}`);
    assert.ok(near.right - near.left < 400 && near.bottom - near.top < 400, `small: ${JSON.stringify(near)}`);
  }

  pet.confetti = [{ x: 900, y: 100, w: 6, h: 4 }];
  const withConfetti = paintBounds(pet, {});
  assert.ok(withConfetti.right >= 903 && withConfetti.top <= 97, 'grown to a far confetti piece');
  pet.confetti = [{ x: 1400, y: -50, w: 6, h: 4 }];
  const clipped = paintBounds(pet, {});
  assert.deepEqual([clipped.right, clipped.top], [1000, 0], 'never beyond the window');

  pet.confetti = [];
  pet.inkBlots = [{}];
  assert.deepEqual({ ...paintBounds(pet, {}) }, box(0, 0, 1000, 700, true), 'ink blots take the window');
});
