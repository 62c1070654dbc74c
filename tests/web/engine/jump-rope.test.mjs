import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePet, run, calls } from './helpers.mjs';

const updates = (log) => calls(log, 'onJumpRopeUpdate').map(([, score, state]) => [score, state]);
const TWO_PI = 2 * Math.PI;

/** Seconds until the rope next passes its lowest point (sin = 1). */
function untilLowest(jr) {
  const ahead = (((Math.PI / 2 - jr.phase) % TWO_PI) + TWO_PI) % TWO_PI;
  return ahead / jr.speed;
}

/** Plays until `points` are scored or the pet trips, jumping `lead` seconds before each pass. */
function play(pet, points, lead = 0.3) {
  for (let i = 0; i < 60 * 120 && pet.jr.state === 'playing' && pet.jr.score < points; i++) {
    const wait = untilLowest(pet.jr);
    if (wait <= lead && wait > lead - 1 / 60 && pet.jumpOffset === 0) pet.jumpInRope();
    pet.update(1 / 60);
  }
}

test('entering sets the stage and reports "ready"', () => {
  const { pet, log } = makePet({ width: 1280, height: 800 });
  Object.assign(pet, { isPinned: true, clingSide: 'left', x: 34, isAirborne: true, isWalking: true, dizzyTimer: 1 });
  pet.enterJumpRope();
  assert.deepEqual(
    [pet.isPinned, pet.clingSide, pet.isAirborne, pet.isWalking, pet.mode, pet.x, pet.y, pet.dizzyTimer],
    [false, null, false, false, 'jumprope', 170, 728, 0],
  );
  const { active, state, phase, speed, score, popups } = pet.jr;
  assert.deepEqual(
    { active, state, phase, speed, score, popups },
    {
      active: true,
      state: 'ready',
      phase: 0.45 * Math.PI,
      speed: 4.4,
      score: 0,
      popups: [],
    },
  );
  assert.deepEqual(updates(log), [[0, 'ready']]);
});

test('a game: ready, countdown with its three digit pops, playing, points, then a trip', () => {
  const { pet, log } = makePet({ width: 1280, height: 800 });
  pet.startJumpRope();
  assert.deepEqual(updates(log), [
    [0, 'ready'],
    [0, 'countdown'],
  ]);
  assert.equal(pet.jr.countdown, 2.4);
  pet.jumpInRope();
  assert.equal(pet.jr.jumpBuffer, 0, 'no jumping during the countdown');
  run(pet, 2.3);
  assert.equal(pet.jr.state, 'countdown');
  assert.deepEqual(
    calls(log, 'sound.playPop').map((c) => c[1]),
    [380, 450, 520],
  );
  run(pet, 0.11);
  assert.equal(pet.jr.state, 'playing');
  assert.deepEqual(
    calls(log, 'sound.playPop').map((c) => c[1]),
    [380, 450, 520, 640],
  );
  assert.deepEqual(updates(log).at(-1), [0, 'playing']);

  play(pet, 6);
  assert.equal(pet.jr.score, 6);
  assert.deepEqual(
    updates(log)
      .slice(3)
      .map(([score]) => score),
    [1, 2, 3, 4, 5, 6],
  );
  assert.ok(Math.abs(pet.jr.speed - (4.9 + 0.16 * 6)) < 1e-9, 'the rope speeds up with the score');
  assert.equal(calls(log, 'sound.playJumpPass').length, 6);
  assert.equal(calls(log, 'sound.playPop').filter((c) => c[1] === 490).length, 6, 'a pop per jump');

  // Now stand still: the next pass trips the pet.
  run(pet, 2, { until: (p) => p.jr.state === 'tripped' });
  assert.equal(pet.jr.state, 'tripped');
  assert.deepEqual(updates(log).at(-1), [6, 'tripped']);
  assert.equal(pet.dizzyTimer > 1.9, true, 'a trip makes the pet dizzy for 2 s');
  const phase = pet.jr.phase;
  run(pet, 1);
  assert.equal(pet.jr.phase, phase, 'the rope stops after a trip');

  pet.startJumpRope();
  assert.deepEqual(updates(log).at(-1), [0, 'countdown'], 'a retry starts from the countdown');
  pet.stopJumpRope();
  assert.deepEqual(updates(log).at(-1), [0, 'idle']);
  assert.deepEqual([pet.jr.active, pet.mode, pet.y], [false, 'walk', 790]);
});

test('standing still through the first sweep trips on the first pass with 0 points', () => {
  const { pet, log } = makePet();
  pet.startJumpRope();
  run(pet, 5, { until: (p) => p.jr.state === 'tripped' });
  assert.deepEqual(updates(log).at(-1), [0, 'tripped']);
});

test('pop-ups: "+1", or the score and "!" on multiples of 5; they rise and fade in 0.65 s', () => {
  const { pet } = makePet();
  pet.startJumpRope();
  run(pet, 2.5);
  const texts = [];
  for (let points = 1; points <= 10; points++) {
    play(pet, points);
    texts.push(pet.jr.popups.at(-1).text);
    const p = pet.jr.popups.at(-1);
    assert.ok(Math.abs(p.x - pet.x) <= 12, 'pop-up beside the pet');
  }
  assert.deepEqual(texts, ['+1', '+1', '+1', '+1', '5!', '+1', '+1', '+1', '+1', '10!']);
  const last = pet.jr.popups.at(-1);
  const y = last.y;
  run(pet, 0.1, { dt: 0.05 });
  assert.ok(Math.abs(y - last.y - 4.8) < 1e-9, 'rises 48 px/s');
  run(pet, 0.6);
  assert.ok(!pet.jr.popups.includes(last), 'gone after its life');
});

test('the rope never turns faster than 9 rad/s', () => {
  const { pet } = makePet();
  pet.startJumpRope();
  run(pet, 2.5);
  play(pet, 30, 0.25);
  assert.equal(pet.jr.score, 30, 'the bot keeps up');
  assert.equal(pet.jr.speed, 9);
});

test('the jump buffer: at 2 px up a jump starts at once; at 10 px it waits 50 ms for the landing', () => {
  const { pet, log } = makePet();
  pet.startJumpRope();
  run(pet, 2.45);
  assert.equal(pet.jr.state, 'playing');
  const jumps = () => calls(log, 'sound.playPop').filter((c) => c[1] === 490).length;

  Object.assign(pet, { jumpOffset: -2, jumpVel: 50 });
  pet.jumpInRope();
  pet.update(1 / 120);
  assert.equal(jumps(), 1, 'near the ground: at once');
  assert.equal(pet.jumpVel < -400, true);

  run(pet, 1, { until: (p) => p.jumpOffset === 0 });
  Object.assign(pet, { jumpOffset: -10, jumpVel: 200 }); // lands in about 45 ms
  pet.jr.passedThisCycle = true;
  pet.jumpInRope();
  run(pet, 0.1, { dt: 1 / 240, until: () => jumps() === 2 });
  assert.equal(jumps(), 2, 'landing within 50 ms still jumps');

  run(pet, 1, { until: (p) => p.jumpOffset === 0 });
  Object.assign(pet, { jumpOffset: -30, jumpVel: 0 }); // lands in about 0.2 s
  pet.jumpInRope();
  run(pet, 0.5, { dt: 1 / 240 });
  assert.equal(jumps(), 2, 'a press made too high is dropped');
});

test('stopping during the countdown reports 0 and "idle"', () => {
  const { pet, log } = makePet();
  pet.startJumpRope();
  run(pet, 1);
  pet.stopJumpRope();
  assert.deepEqual(updates(log).at(-1), [0, 'idle']);
  run(pet, 3);
  assert.equal(pet.jr.state, 'idle', 'a stopped countdown does not go on');
});

test('the jump buffer by lead time: a press up to 50 ms before the feet come down jumps', () => {
  /** A playing pet whose feet fall from `height` px at rest, away from the next judging. */
  const falling = (height) => {
    const made = makePet();
    made.pet.startJumpRope();
    run(made.pet, 2.45);
    made.pet.jr.phase = Math.PI;
    Object.assign(made.pet, { jumpOffset: -height, jumpVel: 0 });
    return made;
  };
  const cases = [
    { dt: 1 / 60, lead: 1, jumps: true, msg: '17 ms before' },
    { dt: 1 / 60, lead: 3, jumps: true, msg: '50 ms before, the edge of the buffer' },
    { dt: 1 / 60, lead: 4, jumps: false, msg: '67 ms before' },
    { dt: 1 / 30, lead: 1, jumps: true, msg: '33 ms before at 30 Hz' },
    { dt: 1 / 30, lead: 2, jumps: false, msg: '67 ms before at 30 Hz' },
  ];
  for (const { dt, lead, jumps, msg } of cases) {
    // Count the steps until the feet are within 3 px of the ground with no press.
    const probe = falling(40).pet;
    let down = 0;
    while (probe.jumpOffset < -3) {
      probe.update(dt);
      down++;
    }
    const { pet, log } = falling(40);
    run(pet, (down - lead) * dt, { dt });
    pet.jumpInRope();
    run(pet, (lead + 3) * dt, { dt });
    assert.equal(
      calls(log, 'sound.playPop').some((c) => c[1] === 490),
      jumps,
      msg,
    );
  }
});
