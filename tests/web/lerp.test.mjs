import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lerp } from '../../web/engine/lerp.js';

test('lerp moves from a toward b by t', () => {
  assert.equal(lerp(10, 20, 0), 10);
  assert.equal(lerp(10, 20, 1), 20);
  assert.equal(lerp(10, 20, 0.25), 12.5);
  assert.equal(lerp(-4, 4, 0.5), 0);
});
