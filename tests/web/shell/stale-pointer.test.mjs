import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createStalePointer } from '../../../web/shell/stale-pointer.js';

// A window at 500..700 × 600..800 of the work area.
const inside = (x, y) => x >= 500 && x < 700 && y >= 600 && y < 800;

test('after a leave under XWayland, stale looks and moves are dropped until the pointer moves on', () => {
  const p = createStalePointer({ stale: () => true, inside });
  assert.equal(p.holdsMove(600, 700), false, 'before any leave every move counts');
  assert.equal(p.dropsLook(600, 700), false);
  p.left();
  assert.equal(p.dropsLook(600, 700), true, 'the host still sees the pointer in the window: stale');
  assert.equal(p.dropsLook(900, 100), false, 'a look outside the window is real (another X11 window)');
  assert.equal(p.holdsMove(612, 708), true, 'the first move after the leave is held back');
  assert.equal(p.holdsMove(612, 708), true, 'the server brings it back at the same place: still held');
  assert.equal(p.holdsMove(615, 708), false, 'a move elsewhere: the pointer is back');
  assert.equal(p.dropsLook(600, 700), false, 'and the host sees it again');
  p.left();
  p.pressed();
  assert.equal(p.holdsMove(1, 1), false, 'a press is always the user’s');
});

test('elsewhere the pointer never goes stale', () => {
  const p = createStalePointer({ stale: () => false, inside });
  p.left();
  assert.equal(p.dropsLook(600, 700), false);
  assert.equal(p.holdsMove(612, 708), false);
});
