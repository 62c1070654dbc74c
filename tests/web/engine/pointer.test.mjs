import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePet, run, calls } from './helpers.mjs';

/** A pointer event at (x, y) for the canvas handlers. */
const event = (x, y) => ({ button: 0, pointerId: 1, clientX: x, clientY: y, movementY: 0, preventDefault() {} });

/**
 * Presses at `from`, moves by (dx, dy) `count` times, `gapMs` apart on the pet's clock, then waits
 * `restMs` with the pointer still and releases.
 */
function drag({ pet, clock }, from, { dx, dy, count, gapMs = 16, restMs = 0 }) {
  let [x, y] = from;
  pet.handlePointerDown(event(x, y));
  for (let i = 0; i < count; i++) {
    clock.ms += gapMs;
    x += dx;
    y += dy;
    pet.handlePointerMove(event(x, y));
  }
  clock.ms += restMs;
  pet.handlePointerUp(event(x, y));
}

test('a fast drag throws only while the pointer is still moving; held still for 100 ms it drops', () => {
  // 1000 px/s up and to the left, then the pointer rests before the release.
  const cases = [
    { restMs: 0, thrown: true },
    { restMs: 50, thrown: true },
    { restMs: 99, thrown: true },
    { restMs: 100, thrown: false },
    { restMs: 400, thrown: false },
  ];
  for (const { restMs, thrown } of cases) {
    const made = makePet({ width: 1280, height: 800 });
    const { pet, log } = made;
    drag(made, [640, 760], { dx: -16, dy: -16, count: 8, restMs });
    const name = `released ${restMs} ms after the last move`;
    assert.equal(pet.isAirborne, thrown, `${name}: airborne`);
    assert.equal(calls(log, 'onFling').length, thrown ? 1 : 0, `${name}: onFling`);
    if (thrown) {
      assert.deepEqual([pet.vx, pet.vy], [-700, -700], `${name}: 0.7 × 1000 px/s`);
    } else {
      assert.deepEqual([pet.vx, pet.vy, pet.dizzyTimer], [0, 0, 0], `${name}: no throw velocity, not dizzy`);
      assert.deepEqual([pet.x, pet.y], [512, 662], `${name}: stays where it was let go`);
      assert.equal(pet.walkTimer, 1.4, `${name}: a free drop`);
    }
  }
});

test('a fast drag held still at the edge clings there, as any drop does', () => {
  const made = makePet({ width: 1280, height: 800 });
  drag(made, [640, 760], { dx: -72, dy: 0, count: 8, restMs: 150 });
  assert.deepEqual([made.pet.isAirborne, made.pet.clingSide, made.pet.x], [false, 'left', 34]);
});

test('throwing a clinging pet ends the cling: its boxes and head go with it', () => {
  for (const side of ['left', 'right']) {
    const made = makePet({ width: 1280, height: 800 });
    const { pet } = made;
    const edgeX = side === 'left' ? 34 : 1280 - 34;
    Object.assign(pet, { clingSide: side, mode: 'cling', x: edgeX, y: 500 });
    const dir = side === 'left' ? 1 : -1;
    const bodyX = side === 'left' ? 42 : 1280 - 42;
    const edgeHead = [side === 'left' ? 32 : 1280 - 32, 436];
    assert.equal(pet.hitTest(...edgeHead), 'head', `${side}: the tucked head before the throw`);
    // 500 px/s outwards and up: a throw, but less than 105 px from the edge, which frees a drag.
    drag(made, [bodyX, 486], { dx: 8 * dir, dy: -8, count: 8 });
    assert.equal(pet.isAirborne, true, `${side}: thrown`);
    assert.deepEqual([pet.clingSide, pet.mode], [null, 'walk'], `${side}: the cling ends`);
    run(pet, 5, { until: (p) => !p.isAirborne });
    assert.equal(pet.isAirborne, false, `${side}: landed`);
    assert.equal(pet.hitTest(...edgeHead), null, `${side}: nothing left at the edge`);
    const head = pet.getHeadWorldPos();
    assert.ok(
      Math.abs(head.x - pet.x) < 45 && pet.y - head.y > 100,
      `${side}: the head stands above the pet at ${pet.x}`,
    );
    assert.equal(pet.hitTest(head.x, head.y), 'head', `${side}: the head is where it is drawn`);
  }
});
