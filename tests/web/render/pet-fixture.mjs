// A stand-in pet for the renderer's logic in Node: the model's fields the renderer reads at their
// initial values, a seeded random source and the renderer's methods (no canvas needed).
import { rendererMethods } from '../../../web/engine/render/index.js';

export function seededRandom(seed = 12345) {
  let a = seed;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function makePet(fields = {}) {
  const calls = [];
  const pet = Object.assign(Object.create(rendererMethods), {
    callbacks: {},
    random: seededRandom(),
    sound: { playBoing: (v) => calls.push(['playBoing', v]), playBounce: () => calls.push(['playBounce']) },
    calls,
    SCALE: 1,
    width: 1280,
    height: 800,
    x: 640,
    y: 790,
    facing: 1,
    moveVelX: 0,
    isWalking: false,
    isAirborne: false,
    isDragging: false,
    isPinned: false,
    dizzyTimer: 0,
    jumpOffset: 0,
    hoverFloat: 0,
    headOffX: 0,
    headOffY: -66,
    headAngle: 0,
    headAngleVel: 0,
    squash: 1,
    mode: 'walk',
    clingSide: null,
    chatState: 'none',
    isTalking: false,
    fileDragHover: false,
    mouseX: 740,
    mouseY: 616,
    accessories: {},
    happyPatTimer: 0,
    crossEyeBlend: 0,
    expressionOverride: null,
    expressionTimer: 0,
    blinkTimer: 2.6,
    blinkDuration: 0.16,
    talkPhase: 0,
    mouthBubbleCd: 0,
    typingTimer: 0,
    typingIntensity: 0,
    eatAnimTimer: 0,
    inkBlots: [],
    keySparks: [],
    patHearts: [],
    mouthBubbles: [],
    confetti: [],
    birthdayNotes: [],
    candleSmoke: [],
    time: 0,
    jiggle: (strength, dir) => calls.push(['jiggle', strength, dir]),
  });
  return Object.assign(pet, fields);
}

/** Runs `seconds` of steps of dt through the stages the renderer owns, plus the timers it relies on. */
export function run(pet, seconds, dt = 1 / 60, each) {
  const steps = Math.round(seconds / dt);
  for (let i = 0; i < steps; i++) {
    pet.time += dt;
    if (pet.dizzyTimer > 0) pet.dizzyTimer = Math.max(0, pet.dizzyTimer - dt);
    if (pet.expressionTimer > 0) {
      pet.expressionTimer -= dt;
      if (pet.expressionTimer <= 0) pet.expressionOverride = null;
    }
    pet.updateEffects(dt);
    pet.updateExpressions(dt);
    if (each) each(pet, i);
  }
}
