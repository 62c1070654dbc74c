import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePet, run, calls } from './helpers.mjs';
import { ACCESSORY_KEYS } from '../../../web/engine/constants.js';

test('a new pet stands on the bottom edge at the window centre with the documented initial values', () => {
  const { pet } = makePet({ width: 1280, height: 800 });
  const expected = {
    x: 640,
    y: 790,
    vx: 0,
    vy: 0,
    facing: 1,
    patrolMode: 'bottom',
    currentEdge: 'bottom',
    walkTargetX: null,
    walkTimer: 2.0,
    isWalking: false,
    isAirborne: false,
    headOffX: 0,
    headOffY: -66,
    squash: 1,
    mode: 'walk',
    poseBlend: 1,
    lieBlend: 0,
    clingSide: null,
    perchSide: 'top',
    perchRatio: 0.72,
    sideNextActionTimer: 7,
    sideFaceType: 'blep',
    isPinned: false,
    chatState: 'none',
    typingReact: true,
    birthdayCandlesLit: true,
    breathTargetScale: 1,
    mouseX: 740,
    mouseY: 616,
    blinkTimer: 2.6,
    blinkDuration: 0.16,
    previousModeBeforeTyping: 'walk',
    time: 0,
    SCALE: 1,
    HIP_HEIGHT: 72,
    REST_NECK: 66,
    TORSO_W: 56,
    HEAD_W: 106,
    HEAD_H: 48,
  };
  for (const [field, value] of Object.entries(expected)) assert.equal(pet[field], value, `initial ${field}`);
  assert.deepEqual(pet.expr, {
    lidLeft: 0,
    lidRight: 0,
    lidTilt: 0,
    pupilX: 0,
    pupilY: 0,
    pupilScale: 1,
    mouthOpen: 0,
    mouthSmile: 0,
    mouthPuff: 0,
    eyeScale: 1,
  });
  assert.ok(pet.spontaneousTimer >= 18 && pet.spontaneousTimer < 36, 'first spontaneous pose in 18 to 36 s');
  assert.equal(pet.COLORS.orange, '#E25A2B');
  assert.deepEqual(pet.jr, {
    active: false,
    state: 'idle',
    countdown: 0,
    lastCountdownInt: 0,
    phase: Math.PI / 2,
    speed: 4.5,
    score: 0,
    jumpBuffer: 0,
    passedThisCycle: false,
    popups: [],
  });
  for (const list of [
    'inkBlots',
    'keySparks',
    'patHearts',
    'mouthBubbles',
    'confetti',
    'birthdayNotes',
    'candleSmoke',
  ]) {
    assert.deepEqual(pet[list], [], `${list} starts empty`);
  }
  assert.equal(ACCESSORY_KEYS.length, 34);
  assert.deepEqual(Object.keys(pet.accessories), ACCESSORY_KEYS);
  assert.ok(
    Object.values(pet.accessories).every((v) => v === false),
    'every accessory off',
  );
  assert.ok(pet.sound && pet.sound.enabled === true, 'the pet owns an enabled sound synthesizer');
});

test('the constructor listens for window resizes and installs the canvas pointer handlers', () => {
  const { pet, win, canvas } = makePet({ width: 1000, height: 700 });
  assert.deepEqual(Object.keys(canvas.listeners).sort(), [
    'contextmenu',
    'pointercancel',
    'pointerdown',
    'pointermove',
    'pointerup',
  ]);
  win.innerWidth = 500;
  win.innerHeight = 400;
  win.dispatch('resize');
  assert.equal(pet.width, 500);
  assert.equal(pet.height, 400);
  assert.equal(pet.x, 500 - 76, 'x clamped to width − 76 s after shrinking');
  assert.equal(pet.y, 390, 'y clamped to height − 10');
});

test('resize sizes the backing store to the window and draws in CSS pixels', () => {
  const { pet, win, canvas } = makePet({ width: 801, height: 601 });
  win.innerWidth = 640;
  win.innerHeight = 480;
  pet.resize();
  assert.deepEqual([canvas.width, canvas.height], [640, 480]);
  assert.deepEqual(canvas.getContext('2d').transform, [1, 0, 0, 1, 0, 0]);
});

test('setMode: blend reset on change, auto-return timer by mode, jiggle every time', () => {
  const { pet } = makePet();
  pet.setMode('lie');
  assert.equal(pet.poseBlend, 0, 'a new mode fades its props in again');
  assert.equal(pet.poseAutoReturnTimer, 10);
  assert.ok(pet.squashVel > 0, 'setMode jiggles');
  run(pet, 2);
  const blend = pet.poseBlend;
  const squashBefore = pet.squashVel;
  pet.setMode('lie');
  assert.equal(pet.poseBlend, blend, 'the same mode keeps poseBlend');
  assert.equal(pet.poseAutoReturnTimer, 10, 'the same mode restarts the timer');
  assert.ok(pet.squashVel > squashBefore, 'the same mode still jiggles');

  const durations = {
    typing: 8,
    dance: 6,
    cocktail: 6.5,
    wangzai: 6.5,
    blep: 5.5,
    heart: 6,
    offwork: 6.5,
    skeptical: 6,
    cry: 6.5,
    zen: 8.5,
    lie: 10,
    box: 10,
    sleep: 12,
    walk: 0,
    idle: 0,
    fortuneBox: 0,
    cling: 0,
    jumprope: 0,
  };
  for (const [mode, seconds] of Object.entries(durations)) {
    pet.setMode(mode);
    assert.equal(pet.poseAutoReturnTimer, seconds, `${mode} timer`);
    assert.equal(pet.typingTimer, mode === 'typing' ? 8 : 0, `${mode} typing timer`);
    assert.equal(pet.typingIntensity, mode === 'typing' ? 0.45 : 0, `${mode} typing intensity`);
  }
});

test('setMode("lie") is still lying after 9.9 s of steps and walking after 10.1 s', () => {
  const { pet } = makePet();
  pet.setMode('lie');
  run(pet, 9.9);
  assert.equal(pet.mode, 'lie');
  run(pet, 0.2);
  assert.equal(pet.mode, 'walk');
});

test('togglePin: from "lie" to "idle" and back, with its pops; pinning stops walking and flight', () => {
  const { pet, log } = makePet();
  pet.setMode('lie');
  pet.walkTargetX = 300;
  pet.isWalking = true;
  pet.isAirborne = true;
  assert.equal(pet.togglePin(), true);
  assert.equal(pet.mode, 'idle');
  assert.equal(pet.walkTargetX, null);
  assert.equal(pet.isWalking, false);
  assert.equal(pet.isAirborne, false);
  assert.equal(pet.poseAutoReturnTimer, 10, 'pinning leaves the pose timer');
  assert.equal(pet.togglePin(), false);
  assert.equal(pet.mode, 'idle', 'unpinning leaves "idle"');
  assert.deepEqual(calls(log, 'sound.playPop'), [
    ['sound.playPop', 480],
    ['sound.playPop', 340],
  ]);
  pet.setMode('box');
  pet.togglePin();
  assert.equal(pet.mode, 'idle', 'box turns idle too');
  pet.togglePin();
  pet.setMode('dance');
  pet.togglePin();
  assert.equal(pet.mode, 'dance', 'other modes stay');
});

test('an "idle" reached by pinning a timed pose returns to "walk" when that timer runs out', () => {
  const { pet } = makePet();
  pet.setMode('box');
  pet.togglePin();
  run(pet, 10.1);
  assert.equal(pet.mode, 'walk');
});

test('jiggle kicks the springs by the given strength and direction', () => {
  const { pet } = makePet();
  Object.assign(pet, { squashVel: 0, headVx: 0, headVy: 0, headAngleVel: 0 });
  pet.jiggle(0.5, 1);
  assert.equal(pet.squashVel, 5.5);
  assert.ok(pet.headVx >= 160 && pet.headVx <= 260, `headVx ${pet.headVx} in 210 ± 50`);
  assert.equal(pet.headVy, -70);
  assert.equal(pet.headAngleVel, 6);
  Object.assign(pet, { squashVel: 0, headVx: 0, headVy: 0, headAngleVel: 0 });
  pet.jiggle();
  assert.ok(Math.abs(pet.squashVel - 2.64) < 1e-12, 'default strength 0.24');
  assert.ok(Math.abs(pet.headVx) <= 50, 'no direction: only the random kick');
  assert.ok(Math.abs(pet.headAngleVel) <= 3, 'no direction: a random tilt within ±0.5 × 6');
});

test('triggerJump hops about 50 px for about 0.55 s at any scale', () => {
  for (const scale of [0.45, 1.3]) {
    const { pet, log } = makePet({ scale });
    pet.triggerJump();
    assert.deepEqual(calls(log, 'sound.playPop'), [['sound.playPop', 460]]);
    let top = 0;
    const airtime = run(pet, 2, {
      dt: 1 / 240,
      until: (p) => ((top = Math.min(top, p.jumpOffset)), p.jumpOffset === 0 && p.jumpVel === 0),
    });
    assert.ok(top < -48 && top > -51, `peak ${top} px at scale ${scale}`);
    assert.ok(Math.abs(airtime - 0.554) < 0.01, `airtime ${airtime} s at scale ${scale}`);
    assert.equal(pet.squash > 1, true, 'landing squash');
  }
});

test('triggerKeystroke: typing pose with a remembered mode; ignored while off, dragged or airborne', () => {
  const { pet, log } = makePet();
  pet.setMode('dance');
  pet.triggerKeystroke(15);
  assert.equal(pet.mode, 'typing');
  assert.equal(pet.previousModeBeforeTyping, 'walk', 'dance is not resumed after typing');
  assert.equal(pet.typingTimer, 2.4);
  assert.equal(pet.typingIntensity, 1.25, 'intensity capped at 1.25');
  assert.equal(pet.poseAutoReturnTimer, 6, 'no setMode: the dance timer is untouched');
  assert.equal(calls(log, 'spawnKeySpark').length, 1);
  assert.equal(calls(log, 'sound.playKeyTick').length, 1);
  pet.triggerKeystroke(0.1);
  assert.equal(pet.typingIntensity, 0.32, 'intensity at least 0.32');
  run(pet, 2.5);
  assert.equal(pet.mode, 'walk', 'typing ends back in walk');
  assert.equal(pet.typingIntensity, 0);

  pet.setMode('heart');
  pet.triggerKeystroke(5);
  assert.equal(pet.previousModeBeforeTyping, 'heart');
  run(pet, 2.5);
  assert.equal(pet.mode, 'heart', 'typing returns to the mode it interrupted');

  for (const [field, value] of [
    ['typingReact', false],
    ['isDragging', true],
    ['isAirborne', true],
  ]) {
    const fresh = makePet();
    fresh.pet[field] = value;
    fresh.pet.triggerKeystroke(5);
    assert.equal(fresh.pet.mode, 'walk', `ignored with ${field} = ${value}`);
    assert.equal(fresh.pet.typingTimer, 0, `no timer with ${field} = ${value}`);
  }
});

test('triggerKeystroke while clinging keeps the cling and spawns no key spark', () => {
  const { pet, log } = makePet();
  pet.clingSide = 'left';
  pet.mode = 'cling';
  pet.triggerKeystroke(1);
  assert.equal(pet.mode, 'cling');
  assert.equal(pet.typingTimer, 2.2);
  assert.equal(pet.typingIntensity, 0.35);
  assert.equal(calls(log, 'spawnKeySpark').length, 0);
  assert.equal(calls(log, 'sound.playKeyTick').length, 1);
});

test('triggerEatReaction: eat timer, happy face, hop, boing and hearts', () => {
  const { pet, log } = makePet();
  pet.triggerEatReaction();
  assert.equal(pet.eatAnimTimer, 2.4);
  assert.deepEqual(calls(log, 'setExpression'), [['setExpression', 'happy', 2.8]]);
  assert.equal(pet.jumpVel, -360);
  assert.deepEqual(calls(log, 'sound.playBoing'), [['sound.playBoing', 0.8]]);
  assert.equal(calls(log, 'spawnEatHearts').length, 1);
});

test('getHeadWorldPos follows the posture, in order of precedence', () => {
  const s = 0.5;
  const { pet } = makePet({ width: 1000, height: 600, scale: s });
  const place = (fields) => {
    Object.assign(
      pet,
      {
        clingSide: null,
        perchAttached: false,
        windowPerch: false,
        perchBounds: null,
        mode: 'walk',
        x: 400,
        y: 590,
        jumpOffset: -10,
        hoverFloat: -3,
        headOffX: 20,
        headOffY: -80,
      },
      fields,
    );
    return pet.getHeadWorldPos();
  };
  const perch = { windowPerch: true, perchAttached: true, perchBounds: { x: 0, y: 0, width: 10, height: 10 } };
  const cases = [
    { name: 'cling left', fields: { clingSide: 'left', mode: 'lie' }, want: { x: 17, y: 590 - 31 } },
    { name: 'cling right', fields: { clingSide: 'right' }, want: { x: 1000 - 17, y: 590 - 31 } },
    { name: 'peek left', fields: { ...perch, perchSide: 'left' }, want: { x: 386, y: 568 } },
    { name: 'peek right', fields: { ...perch, perchSide: 'right' }, want: { x: 414, y: 568 } },
    { name: 'peek top', fields: { ...perch, perchSide: 'top' }, want: { x: 400, y: 578 } },
    { name: 'lie', fields: { mode: 'lie' }, want: { x: 377.5, y: 572 } },
    { name: 'box', fields: { mode: 'box' }, want: { x: 400, y: 551 } },
    { name: 'standing', fields: {}, want: { x: 410, y: 590 - 36 - 10 - 3 - 40 } },
  ];
  for (const c of cases) assert.deepEqual(place(c.fields), c.want, c.name);
  const out = { x: 0, y: 0 };
  assert.equal(pet.getHeadWorldPos(out), out, 'fills a record handed in');
});

test('snapToEdge and setPatrolMode place the pet and clear the walk target', () => {
  const { pet } = makePet({ width: 1000, height: 600 });
  const cases = [
    { edge: 'bottom', from: { x: 10, y: 100 }, want: { x: 88, y: 590, currentEdge: 'bottom' } },
    { edge: 'bottom', from: { x: 990, y: 100 }, want: { x: 912, y: 590, currentEdge: 'bottom' } },
    { edge: 'left', from: { x: 500, y: 100 }, want: { x: 88, y: 220, currentEdge: 'left' } },
    { edge: 'right', from: { x: 500, y: 599 }, want: { x: 912, y: 580, currentEdge: 'right' } },
    { edge: undefined, from: { x: 500, y: 300 }, want: { x: 500, y: 590, currentEdge: 'bottom' } },
  ];
  for (const c of cases) {
    Object.assign(pet, c.from, { walkTargetX: 5 });
    pet.snapToEdge(c.edge);
    assert.deepEqual({ x: pet.x, y: pet.y, currentEdge: pet.currentEdge }, c.want, `snap ${c.edge}`);
    assert.equal(pet.walkTargetX, null);
  }

  Object.assign(pet, { x: 500, y: 300, isWalking: true, walkTargetX: 7, currentEdge: 'left' });
  pet.setPatrolMode('stay');
  assert.deepEqual([pet.patrolMode, pet.x, pet.y, pet.isWalking, pet.walkTargetX], ['stay', 500, 300, false, null]);
  pet.setPatrolMode('edges');
  assert.deepEqual([pet.x, pet.y], [88, 300], 'edges snaps to the current edge');
  pet.setPatrolMode('bottom');
  assert.deepEqual([pet.x, pet.y, pet.currentEdge], [88, 590, 'bottom']);
});

test('a callbacks record without entries, or none at all, works', () => {
  for (const callbacks of [{}, null]) {
    const { pet } = makePet({ callbacks });
    pet.triggerSkyDrop();
    run(pet, 5);
    pet.startJumpRope();
    pet.stopJumpRope();
    assert.equal(pet.isAirborne, false);
  }
});

test('bad arguments are refused or replaced, and the pet never gets stuck', () => {
  const show = (v) => (typeof v === 'string' ? JSON.stringify(v) : String(v));
  const sizes = ['x', 'y', 'headOffX', 'headOffY', 'hoverFloat', 'squash', 'SCALE', 'time'];
  const cases = [
    ...[0, -1, NaN, null, Infinity].map((d) => ({
      name: `setExpression("smug", ${d}) takes the default 2.4 s`,
      act: (pet) => pet.setExpression('smug', d),
      check: (pet) => assert.deepEqual([pet.expressionOverride, pet.expressionTimer], ['smug', 2.4]),
    })),
    ...['flying', '', null, undefined, 'Dance'].map((mode) => ({
      name: `setMode(${show(mode)}) is refused`,
      act: (pet) => pet.setMode(mode),
      check: (pet, result) => {
        assert.equal(result, false, 'answers false');
        assert.deepEqual([pet.mode, pet.poseBlend, pet.squashVel], ['walk', 1, 0], 'no change, no jiggle');
      },
    })),
    {
      name: 'setMode("dance") is taken',
      act: (pet) => pet.setMode('dance'),
      check: (pet, result) => assert.deepEqual([result, pet.mode], [true, 'dance']),
    },
    ...[NaN, 0, -0.02, Infinity, -Infinity, undefined].map((dt) => ({
      name: `update(${dt}) is ignored`,
      act: (pet) => pet.update(dt),
      check: (pet) => assert.deepEqual([pet.time, pet.x, pet.y], [0, 640, 790]),
    })),
    {
      name: 'update(1) steps 0.05 s',
      act: (pet) => pet.update(1),
      check: (pet) => assert.equal(pet.time, 0.05),
    },
    ...[NaN, Infinity, undefined, '0.8', 0, -1].map((scale) => ({
      name: `setScale(${show(scale)}) is ignored`,
      act: (pet) => pet.setScale(scale),
      check: (pet) => assert.equal(pet.SCALE, 1),
    })),
    {
      name: 'spawnMouthBubble handed on as a bare callback',
      act: (pet) => {
        const onSyllable = pet.spawnMouthBubble;
        onSyllable(true);
        onSyllable(false);
      },
      check: (pet) => assert.equal(pet.mouthBubbles.length, 2),
    },
  ];
  for (const c of cases) {
    const { pet } = makePet({ width: 1280, height: 800 });
    Object.assign(pet, { squashVel: 0 });
    let result;
    assert.doesNotThrow(() => (result = c.act(pet)), `${c.name}: throws`);
    try {
      c.check(pet, result);
    } catch (e) {
      e.message = `${c.name}: ${e.message}`;
      throw e;
    }
    run(pet, 13);
    assert.equal(pet.mode, 'walk', `${c.name}: back to "walk" after the longest pose`);
    assert.equal(pet.expressionOverride, null, `${c.name}: the override ends`);
    for (const f of sizes) assert.ok(Number.isFinite(pet[f]), `${c.name}: ${f} is ${pet[f]}`);
  }
});
