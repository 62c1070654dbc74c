import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isActiveMotion, minFrameInterval, stepsFor } from '../../../web/shell/pacing.js';
import { FrameLoop } from '../../../web/shell/FrameLoop.js';

// A pet at rest: nothing moves.
const calmPet = (extra = {}) => ({
  REST_NECK: 66,
  isDragging: false,
  isAirborne: false,
  isWalking: false,
  isHovered: false,
  isTalking: false,
  jr: { active: false },
  eatAnimTimer: 0,
  inkBlots: [],
  confetti: [],
  lieBlend: 0,
  boxBlend: 1,
  danceBlend: 0,
  poseBlend: 1,
  jumpOffset: 0,
  mode: 'walk',
  headOffX: 0,
  headOffY: -66,
  ...extra,
});

test('each active condition makes the frame active; its near miss does not', () => {
  const cases = [
    // [name, fields, active]
    ['calm', {}, false],
    ['dragged', { isDragging: true }, true],
    ['airborne', { isAirborne: true }, true],
    ['walking', { isWalking: true }, true],
    ['hovered', { isHovered: true }, true],
    ['talking', { isTalking: true }, true],
    ['jump rope', { jr: { active: true } }, true],
    ['eating', { eatAnimTimer: 0.1 }, true],
    ['ink', { inkBlots: [{}] }, true],
    ['confetti', { confetti: [{}] }, true],
    ['lie blending', { lieBlend: 0.5 }, true],
    ['lie at 0.01', { lieBlend: 0.01 }, false],
    ['box at 0.99', { boxBlend: 0.99 }, false],
    ['dance blending', { danceBlend: 0.98 }, true],
    ['pose fading in', { poseBlend: 0.98 }, true],
    ['pose at 0.99', { poseBlend: 0.99 }, false],
    ['hop', { jumpOffset: -0.6 }, true],
    ['hop at -0.5', { jumpOffset: -0.5 }, false],
    ['dance mode', { mode: 'dance' }, true],
    ['face on its way', { faceMoving: true }, true],
    ['head sideways', { headOffX: -4.1 }, true],
    ['head sideways at 4', { headOffX: 4 }, false],
    ['head stretched', { headOffY: -70.5 }, true],
    ['head at -62', { headOffY: -62 }, false],
  ];
  for (const [name, fields, active] of cases) {
    assert.equal(isActiveMotion(calmPet(fields), 1000, null), active, name);
  }
});

test('a foreground-window report keeps full rate for 0.4 s', () => {
  assert.equal(isActiveMotion(calmPet(), 1399, 1000), true);
  assert.equal(isActiveMotion(calmPet(), 1400, 1000), false);
});

test('minimum intervals: active, standing still, other calm postures, sleeping', () => {
  const cases = [
    // [name, fields, active, interval]
    ['standing', {}, false, 0.063],
    ['in its box', { mode: 'box' }, false, 0.063],
    ['lying', { mode: 'lie' }, false, 0.032],
    ['typing', { mode: 'typing' }, false, 0.032],
    ['asleep', { mode: 'sleep' }, false, 0.096],
    ['moving', {}, true, 0.0155],
    ['asleep and hovered', { mode: 'sleep' }, true, 0.0155],
  ];
  for (const [name, fields, active, interval] of cases)
    assert.equal(minFrameInterval(calmPet(fields), active), interval, name);
});

// Drives the loop with display frames every `frameMs` for `ms`; its timers end on time and ask for
// the next display frame. Counts the display frames asked for.
function runLoop(pet, { frameMs = 1000 / 60, ms = 1000, start = 0 } = {}) {
  let frames = [];
  const timers = new Map();
  let clock = start;
  let nextId = 1;
  let asked = 0;
  const loop = new FrameLoop({
    pet,
    raf: (cb) => (asked++, frames.push(cb)),
    now: () => clock,
    viewport: () => ({ W: 1280, H: 800 }),
    setTimer: (cb, wait) => (timers.set(nextId, { at: clock + wait, cb }), nextId++),
    clearTimer: (id) => timers.delete(id),
  });
  loop.start();
  for (let t = start + frameMs; t <= start + ms + 1e-9; t += frameMs) {
    for (const [id, { at, cb }] of timers)
      if (at <= t) {
        timers.delete(id);
        clock = at;
        cb();
      }
    clock = t;
    const due = frames;
    frames = [];
    for (const cb of due) cb(t);
  }
  return { loop, asked, timers };
}

test('the loop draws about 60, 30, 15 and 10 times a second on a 60 Hz display, and its steps keep time', () => {
  const pace = (extra) => {
    let time = 0;
    let drawn = 0;
    const pet = calmPet({
      ...extra,
      update: (dt) => (time += dt),
      render: () => drawn++,
      getHeadWorldPos: () => ({ x: 0, y: 0 }),
    });
    const { asked } = runLoop(pet);
    assert.ok(asked <= drawn + 2, `${asked} display frames asked for, ${drawn} drawn`);
    return { drawn, time: +time.toFixed(3) };
  };
  assert.deepEqual(pace({ isHovered: true }), { drawn: 60, time: 1 });
  assert.deepEqual(pace({ mode: 'lie' }), { drawn: 30, time: 1 });
  assert.deepEqual(pace({}), { drawn: 15, time: 1 });
  assert.deepEqual(
    pace({ mode: 'sleep' }),
    { drawn: 10, time: 1 },
    'a sleeping pet is drawn less, its time runs as fast',
  );
});

test('a wait between calm frames ends at once when the loop is woken', () => {
  let drawn = 0;
  const pet = calmPet({ mode: 'sleep', update() {}, render: () => drawn++, getHeadWorldPos: () => ({ x: 0, y: 0 }) });
  const { loop, timers } = runLoop(pet, { ms: 120 });
  assert.equal(drawn, 1, 'one frame drawn in 120 ms of sleep');
  assert.equal(timers.size, 1, 'and the loop waits on a timer');
  pet.isHovered = true;
  loop.wake();
  assert.equal(timers.size, 0, 'woken: the timer is gone');
  loop.noteActiveWindow();
  assert.equal(timers.size, 0, 'waking twice asks for nothing more');
});

test('a gap is made up in steps of at most 0.05 s, up to a quarter second', () => {
  const cases = [
    // [gap s, count, dt]
    [1 / 60, 1, 1 / 60],
    [0.05, 1, 0.05],
    [1 / 15, 2, 1 / 30],
    [0.25, 5, 0.05],
    [0.26, 1, 0.05],
    [0, 1, 0],
    [NaN, 1, 0],
  ];
  for (const [gap, count, dt] of cases) {
    const got = stepsFor(gap, {});
    assert.equal(got.count, count, `steps for a gap of ${gap}`);
    assert.ok(Math.abs(got.dt - dt) < 1e-9, `step length for a gap of ${gap}: ${got.dt}`);
  }
});

test('after a long gap the next step is 0.05 s, not the whole gap', () => {
  const dts = [];
  const pet = calmPet({ isHovered: true, update: (dt) => dts.push(dt), render() {} });
  const frames = [];
  const loop = new FrameLoop({
    pet,
    raf: (cb) => frames.push(cb),
    now: () => 0,
    viewport: () => ({ W: 1280, H: 800 }),
  });
  loop.start();
  frames.shift()(5000);
  frames.shift()(5033);
  assert.deepEqual(
    dts.map((d) => +d.toFixed(3)),
    [0.05, 0.033],
  );
  assert.equal(loop.lastTs, 5033);
});
