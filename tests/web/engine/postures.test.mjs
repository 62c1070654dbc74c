import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePet, run, calls } from './helpers.mjs';

/** A pointer event at (x, y) for the canvas handlers. */
const event = (x, y) => ({ button: 0, pointerId: 1, clientX: x, clientY: y, movementY: 0, preventDefault() {} });

test('a clinging pet dragged to 105 px from its edge still clings; at 106 it lets go and walks', () => {
  const cases = [
    { side: 'left', edgeX: 34, toX: 105, clings: true },
    { side: 'left', edgeX: 34, toX: 106, clings: false },
    { side: 'right', edgeX: 1246, toX: 1280 - 105, clings: true },
    { side: 'right', edgeX: 1246, toX: 1280 - 106, clings: false },
  ];
  for (const { side, edgeX, toX, clings } of cases) {
    const made = makePet({ width: 1280, height: 800 });
    const { pet } = made;
    Object.assign(pet, { clingSide: side, mode: 'cling', x: edgeX, y: 500 });
    const grabY = 490;
    pet.handlePointerDown(event(edgeX, grabY));
    for (let i = 1; i <= 20; i++) {
      made.clock.ms += 100;
      pet.handlePointerMove(event(edgeX + ((toX - edgeX) * i) / 20, grabY));
    }
    const name = `${side} edge, dragged to x = ${toX}`;
    assert.equal(pet.x, toX, `${name}: the pet followed the pointer`);
    assert.equal(pet.clingSide, clings ? side : null, `${name}: clingSide`);
    assert.equal(pet.mode, clings ? 'cling' : 'walk', `${name}: mode`);
  }
});

test('a drop on a side edge waves hello for 2.6 s', () => {
  const made = makePet({ width: 1280, height: 800 });
  const { pet, log, clock } = made;
  Object.assign(pet, { x: 300, y: 700 });
  pet.handlePointerDown(event(300, 690));
  for (let x = 280; x >= 40; x -= 20) {
    clock.ms += 100; // slow: a drop, not a throw
    pet.handlePointerMove(event(x, 690));
  }
  clock.ms += 200;
  pet.handlePointerUp(event(40, 690));
  assert.deepEqual([pet.clingSide, pet.x, pet.mode], ['left', 34, 'cling']);
  assert.deepEqual(calls(log, 'onClingEdge'), [['onClingEdge', 'left']]);
  run(pet, 2.55);
  assert.equal(pet.getEffectiveSideAction(), 'wave', 'still waving after 2.55 s');
  run(pet, 0.1);
  assert.equal(pet.getEffectiveSideAction(), 'idle', 'done waving after 2.65 s');
});

test('getHeadWorldPos and hitTest agree in every posture: the head point is a head hit', () => {
  const perch = { windowPerch: true, perchAttached: true, perchBounds: { x: 300, y: 400, width: 600, height: 300 } };
  const postures = [
    { name: 'standing', fields: {} },
    { name: 'clinging left', fields: { clingSide: 'left', mode: 'cling', x: 34, y: 500 } },
    { name: 'clinging right', fields: { clingSide: 'right', mode: 'cling', x: 1246, y: 500 } },
    { name: 'peeking left', fields: { ...perch, perchSide: 'left', x: 300, y: 550 } },
    { name: 'peeking right', fields: { ...perch, perchSide: 'right', x: 900, y: 550 } },
    { name: 'peeking top', fields: { ...perch, perchSide: 'top', x: 600, y: 402 } },
    { name: 'lying', fields: { mode: 'lie' } },
    { name: 'boxed', fields: { mode: 'box' } },
  ];
  for (const scale of [1, 0.68]) {
    for (const { name, fields } of postures) {
      const { pet } = makePet({ width: 1280, height: 800, scale });
      Object.assign(pet, fields);
      const head = pet.getHeadWorldPos();
      assert.equal(pet.hitTest(head.x, head.y), 'head', `${name} at scale ${scale}`);
    }
  }
});
