import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePet, run, calls } from './helpers.mjs';

function petWith(fields = {}, options) {
  const made = makePet(options);
  Object.assign(made.pet, fields);
  return made;
}

test('an ink splash sprays eight blots that are gone by 6.3 s, and the pet gets angry', () => {
  const { pet, log } = petWith();
  pet.triggerInkSplash();
  assert.equal(pet.inkBlots.length, 8, 'eight blots');
  assert.equal(pet.inkBlots.filter((b) => b.r >= 40).length, 3, 'the first three are big');
  assert.equal(pet.expressionOverride, 'angryInk');
  assert.equal(pet.expressionTimer, 3.0);
  assert.equal(calls(log, 'onInkSplash').length, 1, 'onInkSplash is called once');
  assert.equal(calls(log, 'sound.playBounce').length, 1, 'a bounce sounds');
  run(pet, 6.1);
  assert.equal(pet.inkBlots.length, 8, 'all still there at 6.1 s');
  run(pet, 0.2);
  assert.equal(pet.inkBlots.length, 0, 'gone by 6.3 s');
});

test('a splash works without a callbacks record', () => {
  const { pet } = petWith({}, { callbacks: null });
  pet.triggerInkSplash();
  assert.equal(pet.inkBlots.length, 8);
});

test('blots near a corner stay 76 px from the sides and top and 90 px from the bottom', () => {
  for (const [x, y] of [
    [20, 200],
    [1270, 790],
    [640, 160],
  ]) {
    const { pet } = petWith({ x, y });
    for (let i = 0; i < 20; i++) pet.triggerInkSplash();
    for (const b of pet.inkBlots) {
      assert.ok(b.tx >= 76 && b.tx <= 1280 - 76, `blot x ${b.tx} from a pet at ${x}`);
      assert.ok(b.ty >= 76 && b.ty <= 800 - 90, `blot y ${b.ty} from a pet at ${y}`);
    }
  }
});

test('drips start after the 0.16 s flight and stop at their maximum length', () => {
  const { pet } = petWith();
  pet.triggerInkSplash();
  run(pet, 0.15);
  assert.ok(
    pet.inkBlots.every((b) => b.drips.every((d) => d.len === 0)),
    'no drip during the flight',
  );
  run(pet, 6);
  for (const b of pet.inkBlots)
    for (const d of b.drips) assert.ok(d.len > 0 && d.len <= d.max, 'drip grows up to its maximum');
});

test('talking for ten seconds never holds more than 14 bubbles, with the voice adding more or not', () => {
  for (const voice of [false, true]) {
    const { pet } = petWith({ isTalking: true });
    let most = 0;
    let step = 0;
    run(pet, 10, {
      until: (p) => {
        step++;
        if (voice && step % 4 === 0) p.spawnMouthBubble(step % 12 === 0);
        most = Math.max(most, p.mouthBubbles.length);
        return false;
      },
    });
    assert.ok(most <= 14, `at most 14 bubbles (voice ${voice ? 'on' : 'off'}): ${most}`);
    assert.ok(most >= 3, `bubbles do appear (voice ${voice ? 'on' : 'off'}): ${most}`);
  }
});

test('no bubbles while talking is dragged or asleep', () => {
  for (const fields of [{ isDragging: true }, { mode: 'sleep' }]) {
    const { pet } = petWith({ isTalking: true, ...fields });
    run(pet, 2);
    assert.equal(pet.mouthBubbles.length, 0, JSON.stringify(fields));
  }
});

test('a bubble spawned during a hop starts beside the raised head', () => {
  const { pet } = petWith({ jumpOffset: -50, hoverFloat: 0 });
  pet.spawnMouthBubble(true);
  const b = pet.mouthBubbles[0];
  const headY = 790 - 72 - 50 - 66;
  assert.ok(b.y >= headY + 6 && b.y <= headY + 14, `bubble y ${b.y} beside the raised head at ${headY}`);
  assert.ok(Math.abs(Math.abs(b.x - 640) - 54) <= 6, 'beside the cheek, not over the face');
  assert.equal(b.r, 3.8, 'a big bubble');
});

test('every spawner adds its count and each kind dies within its life', () => {
  const cases = [
    { name: 'pat hearts', spawn: 'spawnPatHearts', list: 'patHearts', count: 4, life: 1.5 },
    { name: 'eat hearts', spawn: 'spawnEatHearts', list: 'patHearts', count: 6, life: 1.15 },
    { name: 'key spark', spawn: 'spawnKeySpark', list: 'keySparks', count: 1, life: 0.4 },
    { name: 'confetti', spawn: 'burstBirthdayConfetti', list: 'confetti', count: 28, life: 3.6 },
    { name: 'music note', spawn: 'spawnMusicNote', list: 'birthdayNotes', count: 1, life: 1.4 },
    { name: 'candle smoke', spawn: 'spawnCandleSmoke', list: 'candleSmoke', count: 8, life: 1.7 },
  ];
  for (const c of cases) {
    const { pet } = petWith();
    pet[c.spawn]();
    assert.equal(pet[c.list].length, c.count, `${c.name}: count`);
    run(pet, c.life + 0.05);
    assert.equal(pet[c.list].length, 0, `${c.name}: gone after ${c.life} s`);
  }
});

test('the eat reaction raises six hearts from the head', () => {
  const { pet } = petWith();
  pet.triggerEatReaction();
  assert.equal(pet.patHearts.length, 6);
  const head = pet.getHeadWorldPos();
  for (const h of pet.patHearts) assert.ok(h.y < head.y - 24 + 0.01 && Math.abs(h.x - head.x) <= 29, 'above the head');
});
