import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePet, run, calls } from './helpers.mjs';

/** A pet at 1280 × 800 (ground point (640, 790), scale 1) with `fields` set. */
function petWith(fields = {}) {
  const made = makePet();
  Object.assign(made.pet, fields);
  return made;
}

/** Steps while `each(pet)` runs after every step (to hold a field or the cursor in place). */
function hold(pet, seconds, each) {
  run(pet, seconds, { until: (p) => (each(p), false) });
}

test('setExpression holds its override for the duration, then the step clears it', () => {
  const { pet } = petWith();
  pet.setExpression('smug', 2);
  run(pet, 1.95);
  assert.equal(pet.expressionOverride, 'smug', 'still smug after 1.95 s');
  assert.ok(pet.expr.lidLeft > 0.3 && pet.expr.mouthSmile > 0.9, 'the smug face shows: lowered lids and a smirk');
  run(pet, 0.1);
  assert.equal(pet.expressionOverride, null, 'cleared after 2.05 s');
  pet.setExpression('happy');
  assert.equal(pet.expressionTimer, 2.4, 'the default duration is 2.4 s');
});

test('the lids follow the first matching situation', () => {
  const stretched = { isDragging: true, dragType: 'stretch', headOffX: 0, headOffY: -150 };
  const cases = [
    {
      name: 'file hover keeps the eyes wide even mid-blink',
      fields: { fileDragHover: true },
      blink: 0.08,
      left: 0,
      right: 0,
      scale: 1.12,
    },
    {
      name: 'thinking half-closes the lids unevenly',
      fields: { chatState: 'thinking' },
      left: 0.22,
      right: 0.26,
      tilt: -0.05,
    },
    {
      name: 'angry ink',
      fields: { expressionOverride: 'angryInk', expressionTimer: 9 },
      left: 0.36,
      right: 0.36,
      tilt: 0.28,
      scale: 0.94,
    },
    { name: 'skeptical', fields: { mode: 'skeptical' }, left: 0.44, right: 0.24, tilt: -0.09 },
    {
      name: 'blep wins over smug',
      fields: { mode: 'blep', expressionOverride: 'smug', expressionTimer: 9 },
      left: 0,
      right: 0,
      tilt: 0,
    },
    { name: 'a far stretch widens the eyes', fields: stretched, left: 0, right: 0, scale: 1.1 },
    { name: 'sleep opens the lids over the arcs', fields: { mode: 'sleep' }, left: 0, right: 0 },
  ];
  for (const c of cases) {
    const { pet } = petWith(c.fields);
    hold(pet, 1.5, (p) => (p.blinkTimer = c.blink ?? 99));
    const e = pet.expr;
    assert.ok(Math.abs(e.lidLeft - c.left) < 0.01, `${c.name}: left lid ${e.lidLeft}, want ${c.left}`);
    assert.ok(Math.abs(e.lidRight - c.right) < 0.01, `${c.name}: right lid ${e.lidRight}, want ${c.right}`);
    if (c.tilt !== undefined)
      assert.ok(Math.abs(e.lidTilt - c.tilt) < 0.01, `${c.name}: tilt ${e.lidTilt}, want ${c.tilt}`);
    if (c.scale !== undefined)
      assert.ok(Math.abs(e.eyeScale - c.scale) < 0.01, `${c.name}: eye scale ${e.eyeScale}, want ${c.scale}`);
  }
});

test('a lid lowered to 0.44 forces the pupils at least 3.08 units down', () => {
  const { pet } = petWith({ mode: 'skeptical', mouseX: 640, mouseY: 0 });
  hold(pet, 1.5, (p) => (p.blinkTimer = 99));
  assert.ok(pet.expr.pupilY >= 3.08 - 0.01, `pupils at ${pet.expr.pupilY}, although the cursor is above`);
});

test('a head pulled far shrinks the pupils and looks at the ground point whatever the cursor does', () => {
  const { pet } = petWith({
    isDragging: true,
    dragType: 'stretch',
    headOffX: 100,
    headOffY: -100,
    mouseX: 0,
    mouseY: 0,
  });
  hold(pet, 1.5, (p) => (p.blinkTimer = 99));
  assert.ok(Math.abs(pet.expr.pupilScale - 0.84) < 0.01, 'pupils shrink to 0.84');
  // The gaze points from the head to the ground point, in the tilted head's frame.
  const head = pet.getHeadWorldPos();
  const want = Math.atan2(pet.y - head.y, pet.x - head.x) - pet.headAngle;
  const got = Math.atan2(pet.expr.pupilY, pet.expr.pupilX);
  assert.ok(Math.abs(got - want) < 0.05, `gaze angle ${got}, want ${want} (towards the feet)`);
  assert.ok(Math.hypot(pet.expr.pupilX, pet.expr.pupilY) <= 4.8 + 1e-6, 'the gaze is limited to 4.8 units');
});

test('blinks come every 2.6 to 6.4 s and last 0.16 s', () => {
  const { pet } = petWith();
  const closedAt = [];
  let wasClosing = false;
  run(pet, 30, {
    dt: 1 / 120,
    until: (p) => {
      const closing = p.blinkTimer < 0.16;
      if (closing && !wasClosing) closedAt.push(p.time);
      wasClosing = closing;
      return false;
    },
  });
  assert.ok(
    Math.abs(closedAt[0] - 2.44) < 0.02,
    `the first blink starts at ${closedAt[0]}, 0.16 s before the timer ends`,
  );
  assert.ok(closedAt.length >= 5, `${closedAt.length} blinks in 30 s`);
  for (let i = 1; i < closedAt.length; i++) {
    const gap = closedAt[i] - closedAt[i - 1];
    assert.ok(gap >= 2.6 - 0.02 && gap <= 6.4 + 0.02, `gap ${gap} between blinks`);
  }
});

test('talking moves the mouth with sound on or off, and its phase runs only while talking', () => {
  for (const enabled of [true, false]) {
    const { pet } = petWith({ isTalking: true });
    pet.sound.enabled = enabled;
    let maxOpen = 0;
    let minOpen = 1;
    hold(pet, 3, (p) => {
      maxOpen = Math.max(maxOpen, p.expr.mouthOpen);
      if (p.time > 0.5) minOpen = Math.min(minOpen, p.expr.mouthOpen);
    });
    assert.ok(maxOpen > 0.5 && minOpen < 0.3, `the mouth opens (${maxOpen}) and closes (${minOpen}), sound ${enabled}`);
    assert.ok(Math.abs(pet.talkPhase - 13.5 * 3) < 0.01, 'talk phase advances at 13.5 per second');
    pet.isTalking = false;
    run(pet, 1);
    assert.ok(Math.abs(pet.talkPhase - 13.5 * 3) < 0.01, 'talk phase stops with the talking');
  }
});

test('eating opens the mouth wide first, then chomps with a smile', () => {
  const { pet } = petWith();
  pet.triggerEatReaction();
  run(pet, 0.4);
  assert.ok(pet.expr.mouthOpen > 0.9, `wide open at 0.4 s: ${pet.expr.mouthOpen}`);
  run(pet, 1);
  assert.ok(pet.expr.mouthSmile > 0.6, 'chomping smiles');
});

test('the cursor held between the eyes crosses them at 1.1 s and makes the pet dizzy at 4.7 s', () => {
  const { pet, log } = petWith();
  const between = (p) => {
    const h = p.getHeadWorldPos();
    p.mouseX = h.x;
    p.mouseY = h.y - 3;
  };
  hold(pet, 1.0, between);
  assert.ok(pet.crossEyeBlend < 0.01, 'nothing visible after 1 s');
  hold(pet, 0.6, between);
  assert.ok(pet.crossEyeBlend > 0.9, `eyes crossed by 1.6 s: ${pet.crossEyeBlend}`);
  const kick = pet.headAngleVel;
  hold(pet, 3.2, between);
  assert.ok(pet.dizzyTimer > 3, `dizzy by 4.8 s (${pet.dizzyTimer})`);
  assert.equal(pet.crossEyeBlend, 0, 'the crossing resets');
  assert.deepEqual(calls(log, 'sound.playBoing'), [['sound.playBoing', 0.65]], 'one boing');
  assert.notEqual(pet.headAngleVel, kick, 'the head is kicked');
  hold(pet, 2, between);
  assert.equal(pet.crossEyeBlend, 0, 'no crossing again while dizzy');
});

test('the cursor 15 units beside the eyes never crosses them', () => {
  const { pet } = petWith();
  hold(pet, 3, (p) => {
    const h = p.getHeadWorldPos();
    p.mouseX = h.x + 15;
    p.mouseY = h.y - 3;
  });
  assert.equal(pet.crossEyeBlend, 0);
});

test('the face says when it is on its way: a blink due, a glance after the cursor, a new expression', () => {
  const { pet } = petWith({ mouseX: 900, mouseY: 400 });
  const settled = () => {
    hold(pet, 1, (p) => (p.blinkTimer = 2));
    return pet.faceMoving;
  };
  assert.equal(settled(), false, 'a settled face with no blink due');
  pet.blinkTimer = 0.27;
  pet.update(1 / 60);
  assert.equal(pet.faceMoving, true, 'a blink due within the next frames');

  const cases = [
    ['the cursor jumps to the other side', (p) => ((p.mouseX = 300), (p.mouseY = 600))],
    ['a smug look', (p) => p.setExpression('smug', 5)],
    ['talking', (p) => (p.isTalking = true)],
  ];
  for (const [what, change] of cases) {
    assert.equal(settled(), false, `settled before: ${what}`);
    change(pet);
    pet.blinkTimer = 2;
    pet.update(1 / 60);
    assert.equal(pet.faceMoving, true, `${what}: on its way`);
  }
  pet.isTalking = false;
  assert.equal(settled(), false, 'settled again once the talk ends');
});
