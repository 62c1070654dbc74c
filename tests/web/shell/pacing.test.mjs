import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isActiveMotion, minFrameInterval } from '../../../web/shell/pacing.js';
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

test('minimum intervals: active, calm, sleeping', () => {
  assert.equal(minFrameInterval(calmPet(), true), 0.0155);
  assert.equal(minFrameInterval(calmPet(), false), 0.032);
  assert.equal(minFrameInterval(calmPet({ mode: 'sleep' }), false), 0.064);
  assert.equal(
    minFrameInterval(calmPet({ mode: 'sleep' }), true),
    0.0155,
    'a sleeping pet being hovered runs at full rate',
  );
});

// Drives the loop with frames every `frameMs` for `ms` and counts processed ones.
function runLoop(pet, { frameMs = 1000 / 60, ms = 1000, start = 0 } = {}) {
  const frames = [];
  const loop = new FrameLoop({
    pet,
    raf: (cb) => frames.push(cb),
    now: () => start,
    viewport: () => ({ W: 1280, H: 800 }),
  });
  loop.start();
  for (let t = start + frameMs; t <= start + ms + 1e-9; t += frameMs) frames.shift()(t);
  return loop;
}

test('the loop steps about 60, 30 and 15 times a second on a 60 Hz display', () => {
  const stepping = (extra) => {
    const dts = [];
    const pet = calmPet({
      ...extra,
      update: (dt) => dts.push(dt),
      render() {},
      getHeadWorldPos: () => ({ x: 0, y: 0 }),
    });
    runLoop(pet);
    return dts.length;
  };
  assert.equal(stepping({ isHovered: true }), 60);
  assert.equal(stepping({}), 30);
  assert.equal(stepping({ mode: 'sleep' }), 15);
});

test('after a long gap the next step is 0.05 s, not the whole gap', () => {
  const dts = [];
  const pet = calmPet({ update: (dt) => dts.push(dt), render() {} });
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
