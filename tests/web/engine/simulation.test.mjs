import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePet, run, calls } from './helpers.mjs';
import { setRandomSource } from '../../../web/engine/random.js';
import { POSE_POOL_FREE, POSE_POOL_PINNED } from '../../../web/engine/constants.js';

/** A random source that returns `values` in order, then `rest`. */
function scripted(values, rest = 0.5) {
  const queue = [...values];
  setRandomSource(() => (queue.length ? queue.shift() : rest));
}

test('the sky drop shows up on the ceiling line, bounces on the floor and lands walking at height − 10', () => {
  const { pet, log } = makePet({ width: 1280, height: 800, scale: 0.68 });
  pet.setMode('sleep');
  pet.clingSide = 'left';
  pet.triggerSkyDrop();
  assert.equal(pet.clingSide, null);
  assert.equal(pet.mode, 'walk');
  assert.ok(Math.abs(pet.vx) <= 20, 'a small sideways drift');
  pet.update(1 / 60);
  assert.ok(Math.abs(pet.y - 140 * 0.68) < 1e-9, `first step puts the pet on the ceiling line, y = ${pet.y}`);
  assert.ok(pet.vy > 0, 'and sends it down');
  let lowest = 0;
  run(pet, 6, { until: (p) => ((lowest = Math.max(lowest, p.y)), !p.isAirborne) });
  assert.equal(pet.isAirborne, false, 'landed');
  assert.equal(pet.y, 790);
  assert.equal(lowest, 790, 'never below the floor');
  assert.equal(pet.mode, 'walk');
  assert.ok(pet.bounceCount >= 2 && pet.bounceCount <= 4, `bounced then landed (count ${pet.bounceCount})`);
  assert.ok(calls(log, 'sound.playBounce').length >= 2, 'a bounce sound on the ceiling and the floor');
  assert.ok(Math.abs(pet.x - 640) < 30, 'landed near the centre');
});

test('flight: walls, ceiling and floor', () => {
  const cases = [
    {
      name: 'left wall reflects at 0.72',
      start: { x: 100, y: 500, vx: -1000, vy: 0 },
      check: (p) => {
        assert.equal(p.x, 56);
        assert.equal(p.vx, 720);
        assert.equal(p.squash > 0.7, true);
      },
      until: (p) => p.vx > 0,
    },
    {
      name: 'right wall mirrored',
      start: { x: 1180, y: 500, vx: 1000, vy: 0 },
      check: (p) => {
        assert.equal(p.x, 1224);
        assert.equal(p.vx, -720);
      },
      until: (p) => p.vx < 0,
    },
    {
      name: 'a throw straight up comes back down at 0.62 of its speed',
      start: { x: 640, y: 300, vx: 0, vy: -1200 },
      check: (p, before) => {
        assert.equal(p.y, 140);
        assert.ok(Math.abs(p.vy - 0.62 * Math.abs(before.vy + 1480 / 60)) < 1e-9, `vy ${p.vy}`);
      },
      until: (p) => p.vy > 0,
    },
    {
      name: 'a soft fall lands at once',
      start: { x: 640, y: 789, vx: 0, vy: 130 },
      check: (p) => {
        assert.equal(p.isAirborne, false);
        assert.equal(p.bounceCount, 1);
        assert.equal(p.y, 790);
        assert.deepEqual([p.vx, p.vy], [0, 0]);
      },
      until: (p) => !p.isAirborne,
    },
  ];
  for (const c of cases) {
    const { pet } = makePet({ width: 1280, height: 800 });
    Object.assign(pet, c.start, { isAirborne: true, bounceCount: 0 });
    let before = { ...c.start };
    for (let i = 0; i < 600; i++) {
      before = { vy: pet.vy };
      pet.update(1 / 60);
      if (c.until(pet)) break;
    }
    c.check(pet, before);
  }
});

test('a hard fall bounces at most three times', () => {
  const { pet, log } = makePet({ width: 1280, height: 2000 });
  Object.assign(pet, { x: 640, y: 200, vx: 0, vy: 0, isAirborne: true, bounceCount: 0 });
  run(pet, 10, { until: (p) => !p.isAirborne });
  assert.equal(pet.isAirborne, false);
  assert.equal(pet.bounceCount, 4, 'three bounces, then the landing');
  assert.equal(calls(log, 'sound.playBounce').length, 3);
});

test('a pet in mid-screen has no gravity unless airborne', () => {
  const { pet } = makePet();
  pet.setPatrolMode('stay');
  Object.assign(pet, { x: 500, y: 300 });
  run(pet, 3);
  assert.deepEqual([pet.x, pet.y], [500, 300]);
});

test('patrol "bottom": after its wait a pet released mid-screen walks diagonally down at 72 px/s', () => {
  const { pet } = makePet({ width: 1280, height: 800 });
  Object.assign(pet, { x: 400, y: 300, walkTargetX: null, walkTimer: 1.4 });
  run(pet, 1.3);
  assert.deepEqual([pet.x, pet.y], [400, 300], 'still waiting');
  run(pet, 0.2, { until: (p) => p.isWalking });
  assert.equal(pet.isWalking, true);
  assert.equal(pet.walkTargetY, 790);
  assert.ok(pet.walkTargetX >= 88 && pet.walkTargetX <= 88 + 1104, 'target along the bottom');
  const from = { x: pet.x, y: pet.y };
  run(pet, 1);
  const moved = Math.hypot(pet.x - from.x, pet.y - from.y);
  assert.ok(Math.abs(moved - 72) < 0.01, `moved ${moved} px in a second`);
  assert.ok(pet.y > from.y && pet.x !== from.x, 'diagonally down');
  run(pet, 20, { until: (p) => !p.isWalking });
  assert.equal(pet.walkTargetX, null, 'target cleared on arrival');
  assert.ok(pet.walkTimer >= 2.6 && pet.walkTimer <= 6.8, `next wait ${pet.walkTimer}`);
  assert.ok(Math.abs(pet.y - 790) <= 6, 'on the bottom line');
});

test('patrol "edges": arriving on a side edge clings there without a hello wave', () => {
  const { pet, log } = makePet({ width: 1280, height: 800 });
  pet.setPatrolMode('edges');
  Object.assign(pet, { x: 200, y: 790, walkTimer: 0 });
  scripted([0.6, 0.5]); // left edge (0.55 ≤ r < 0.78), then the height along it
  pet.update(1 / 60);
  assert.equal(pet.currentEdge, 'left');
  assert.equal(pet.walkTargetX, 88);
  assert.equal(pet.walkTargetY, 220 + 0.5 * (790 - 240));
  run(pet, 20, { until: (p) => p.mode === 'cling' });
  assert.equal(pet.clingSide, 'left');
  assert.equal(pet.x, 34);
  assert.equal(pet.clingWaveTimer, 0, 'no hello wave');
  assert.deepEqual(calls(log, 'onClingEdge'), [['onClingEdge', 'left']]);
  const y = pet.y;
  run(pet, 5);
  assert.equal(pet.mode, 'cling', 'clinging lasts');
  assert.equal(pet.y, y, 'and holds still');

  const other = makePet({ width: 1280, height: 800 }).pet;
  other.setPatrolMode('edges');
  scripted([0.9, 0.1]);
  Object.assign(other, { walkTimer: 0 });
  other.update(1 / 60);
  assert.deepEqual([other.currentEdge, other.walkTargetX], ['right', 1280 - 88]);
});

test('no patrol while posing, pinned, paused, calm, dragged or set to stay', () => {
  const cases = [
    ['posing', (p) => p.setMode('dance')],
    ['pinned', (p) => (p.isPinned = true)],
    ['paused by a panel', (p) => (p.uiPaused = true)],
    ['chatting', (p) => (p.chatState = 'listening')],
    ['dragged', (p) => (p.isDragging = true)],
    ['staying', (p) => (p.patrolMode = 'stay')],
  ];
  for (const [name, setUp] of cases) {
    const { pet } = makePet();
    Object.assign(pet, { x: 300, y: 790, walkTargetX: 900, walkTargetY: 790, walkTimer: 0 });
    setUp(pet);
    run(pet, 1);
    assert.equal(pet.x, 300, `${name}: stays put`);
    assert.equal(pet.isWalking, false, `${name}: not walking`);
    assert.equal(pet.walkTargetX, 900, `${name}: the target is kept`);
  }
});

test('the pose timer is frozen during the jump-rope game', () => {
  const { pet } = makePet();
  pet.setMode('dance');
  pet.jr.active = true;
  run(pet, 7);
  assert.equal(pet.mode, 'dance');
  pet.jr.active = false;
  run(pet, 6.1);
  assert.equal(pet.mode, 'walk');
});

test('spontaneous poses come from a shuffled bag: every pose once before any repeats', () => {
  for (const [pinned, pool] of [
    [false, POSE_POOL_FREE],
    [true, POSE_POOL_PINNED],
  ]) {
    const { pet } = makePet({ seed: pinned ? 3 : 4 });
    pet.isPinned = pinned;
    pet.accessories.monkRobe = true;
    const seen = [];
    for (let i = 0; i < 2 * (pool.length + 1); i++) {
      Object.assign(pet, { mode: 'walk', spontaneousTimer: 1e-9 });
      pet.update(1 / 60);
      seen.push(pet.mode);
      assert.ok(pet.spontaneousTimer >= 24 && pet.spontaneousTimer < 48, 'next pose in 24 to 48 s');
    }
    const expected = [...pool, 'zen'].sort();
    assert.deepEqual(seen.slice(0, pool.length + 1).sort(), expected, `first bag (pinned ${pinned})`);
    assert.deepEqual(seen.slice(pool.length + 1).sort(), expected, `second bag (pinned ${pinned})`);
  }
});

test('the spontaneous timer runs only for a free, walking, quiet pet', () => {
  const blockers = [
    ['mode', 'idle'],
    ['isDragging', true],
    ['isAirborne', true],
    ['uiPaused', true],
    ['chatState', 'thinking'],
    ['typingTimer', 1],
    ['birthdayCakeActive', true],
    ['breathActive', true],
  ];
  for (const [field, value] of blockers) {
    const { pet } = makePet();
    pet.spontaneousTimer = 0.5;
    pet[field] = value;
    pet.update(0.01);
    assert.equal(pet.spontaneousTimer, 0.5, `${field} = ${value} holds the timer`);
  }
  const { pet } = makePet();
  pet.spontaneousTimer = 0.5;
  pet.jr.active = true;
  pet.update(0.01);
  assert.equal(pet.spontaneousTimer, 0.5, 'the jump-rope game holds the timer');
});

test('lunch break: between 12:30 and 13:30 a free pet naps with probability 0.45', () => {
  const cases = [
    { name: '12:45, draw 0.3, then 0.5', minute: 765, draws: [0.1, 0.3, 0.5], want: 'sleep' },
    { name: '12:45, draw 0.3, then 0.7', minute: 765, draws: [0.1, 0.3, 0.7], want: 'lie' },
    { name: '12:30 exactly', minute: 750, draws: [0.1, 0.44, 0.1], want: 'sleep' },
    { name: '13:30 exactly', minute: 810, draws: [0.1, 0.44, 0.9], want: 'lie' },
    { name: 'draw 0.45 is no nap', minute: 765, draws: [0.1, 0.45], want: 'bag' },
    { name: '12:29', minute: 749, draws: [0.1, 0.0], want: 'bag' },
    { name: '13:31', minute: 811, draws: [0.1, 0.0], want: 'bag' },
    { name: 'pinned never naps', minute: 765, draws: [0.1, 0.0], pinned: true, want: 'bag' },
  ];
  for (const c of cases) {
    const { pet, clock } = makePet();
    clock.minute = c.minute;
    pet.isPinned = !!c.pinned;
    Object.assign(pet, { mode: 'walk', spontaneousTimer: 1e-9 });
    scripted(c.draws, 0.99);
    pet.update(1 / 60);
    if (c.want === 'bag') {
      assert.equal(
        pet.poseBag.length,
        (c.pinned ? POSE_POOL_PINNED : POSE_POOL_FREE).length - 1,
        `${c.name}: from the bag`,
      );
    } else {
      assert.equal(pet.mode, c.want, c.name);
      assert.equal(pet.poseBag.length, 0, `${c.name}: the bag is untouched`);
    }
  }
});

test('dizziness ends with a head shake and a new walk target soon', () => {
  const { pet } = makePet();
  Object.assign(pet, { dizzyTimer: 0.02, walkTargetX: 500, walkTimer: 5, headAngleVel: 0 });
  pet.update(0.01);
  assert.equal(pet.walkTargetX, 500, 'still dizzy');
  pet.update(0.015);
  assert.equal(pet.dizzyTimer, 0);
  assert.equal(pet.walkTargetX, null);
  assert.ok(Math.abs(pet.walkTimer - (0.8 - 0.015)) < 1e-9, 'a 0.8 s wait, already counting');
  assert.ok(pet.headAngleVel > 10, `head shake ${pet.headAngleVel}`);
});

test('float: bobs between 13.5 s above and 1.5 s below the hip, flat while pinned or lying', () => {
  const { pet } = makePet({ scale: 1 });
  let lo = Infinity;
  let hi = -Infinity;
  run(pet, 10, { until: (p) => ((lo = Math.min(lo, p.hoverFloat)), (hi = Math.max(hi, p.hoverFloat)), false) });
  assert.ok(lo > -13.5 && lo < -10, `highest ${lo}`);
  assert.ok(hi < 1.5 && hi > -1.5, `lowest ${hi}`);
  pet.isPinned = true;
  run(pet, 2);
  assert.ok(Math.abs(pet.hoverFloat) < 0.01, 'pinned settles at 0');
});

test('posture blends ease in and snap to 1, then out to 0', () => {
  const { pet } = makePet();
  pet.setMode('lie');
  run(pet, 0.1);
  assert.ok(pet.lieBlend > 0.3 && pet.lieBlend < 1, 'easing in');
  run(pet, 1.5);
  assert.equal(pet.lieBlend, 1, 'snapped');
  pet.isDragging = true;
  run(pet, 1.5);
  assert.equal(pet.lieBlend, 0, 'a dragged pet does not lie');
});

test('squash stays within 0.7 to 1.38 and the tentacle phase wraps at 200π', () => {
  const { pet } = makePet();
  pet.squash = 2;
  pet.update(1 / 60);
  assert.equal(pet.squash, 1.38);
  pet.squash = 0.1;
  pet.squashVel = -50;
  pet.update(1 / 60);
  assert.equal(pet.squash, 0.7);
  pet.legPhase = 200 * Math.PI - 0.01;
  pet.update(0.05);
  assert.ok(pet.legPhase < 1, `wrapped to ${pet.legPhase}`);
});

test('a head released from a long stretch swings past rest and settles within about a second', () => {
  const { pet } = makePet();
  pet.chatState = 'listening'; // calm: no sway, so rest is exactly (0, −66)
  Object.assign(pet, { headOffX: 120, headOffY: -250, headVx: 0, headVy: 0 });
  let crossed = false;
  run(pet, 1.0, { until: (p) => ((crossed ||= p.headOffX < -1), false) });
  assert.ok(crossed, 'overshoots the rest position (underdamped)');
  assert.ok(Math.hypot(pet.headOffX, pet.headOffY + 66) < 3, `settled: (${pet.headOffX}, ${pet.headOffY})`);
});

test('the head tilt takes the short way round to its target', () => {
  const { pet } = makePet();
  pet.chatState = 'listening';
  // Head held out to the left and slightly below the hip: the neck direction is about −1.67 rad.
  const hold = (p) => Object.assign(p, { headOffX: -100, headOffY: 10, headVx: 0, headVy: 0 });
  for (let i = 0; i < 240; i++) {
    hold(pet);
    pet.isDragging = true;
    pet.dragType = 'stretch';
    pet.update(1 / 60);
  }
  const target = Math.atan2(10, -100) + Math.PI / 2 - 2 * Math.PI;
  assert.ok(Math.abs(pet.headAngle - target) < 0.01, `tilt ${pet.headAngle}, want ${target}`);
});

test('typing decays to a floor of 0.22 and ends back in the remembered mode', () => {
  const { pet } = makePet();
  pet.triggerKeystroke(7.5);
  assert.equal(pet.typingIntensity, 1);
  run(pet, 2.3);
  assert.ok(Math.abs(pet.typingIntensity - 0.425) < 0.01, `intensity ${pet.typingIntensity}`);
  assert.equal(pet.mode, 'typing');
  run(pet, 0.2);
  assert.equal(pet.mode, 'walk');
  assert.equal(pet.typingIntensity, 0);
});

test('the mystic fade takes 0.36 s each way', () => {
  const { pet } = makePet();
  pet.mysticAura = true;
  run(pet, 0.18, { dt: 0.01 });
  assert.ok(Math.abs(pet.mysticFade - 0.5) < 1e-9);
  run(pet, 0.3, { dt: 0.01 });
  assert.equal(pet.mysticFade, 1);
  pet.mysticAura = false;
  pet.setMode('fortuneBox');
  run(pet, 1);
  assert.equal(pet.mysticFade, 1, 'the crystal-ball mode keeps the aura');
  pet.setMode('walk');
  run(pet, 0.4, { dt: 0.01 });
  assert.equal(pet.mysticFade, 0);
});
