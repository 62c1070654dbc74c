// The face's model: eased face parameters, timed overrides, blinking, gaze, the cross-eyed reaction
// and talking (render/head.js draws what `expr` says). Installed on TafuPet.prototype.
import { REST_NECK } from './constants.js';
import { random } from './random.js';
import { ease, headWorldPos, isClinging, isPeeking, scaleOf } from './model.js';
import { sipping } from './sips.js';

const DEFAULT_EXPRESSION_SECONDS = 2.4;
// How far behind its target the face may be while the pet is drawn at a calm rate: the pupils in
// head units, lids, eye scale and mouth as fractions. Behind by more, they move over half a pixel a frame.
const PUPIL_LAG = 0.7;
const LID_LAG = 0.04;
/** A blink due within this many seconds already takes full rate. */
const FACE_LOOKAHEAD = 0.12;

const head = { x: 0, y: 0 };

export function createExpr() {
  return {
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
  };
}

function exprOf(pet) {
  if (!pet.expr) pet.expr = createExpr();
  return pet.expr;
}

function sideAction(pet, clinging, peeking) {
  if (!clinging && !peeking) return null;
  return typeof pet.getEffectiveSideAction === 'function' ? pet.getEffectiveSideAction() : null;
}

export const expressionMethods = {
  /** Shows `expr` for `duration` seconds; a missing, non-positive or non-finite duration takes 2.4. */
  setExpression(expr, duration) {
    this.expressionOverride = expr;
    this.expressionTimer = Number.isFinite(duration) && duration > 0 ? duration : DEFAULT_EXPRESSION_SECONDS;
  },

  /** Eases lids, pupils and mouth towards the targets of the pet's situation (step stage 15). */
  updateExpressions(dt) {
    const e = exprOf(this);
    const t = this.time; // the step keeps it a number; `|| 0` would box it in V8's mid tier
    const mode = this.mode;

    // A happy look at every sip of the cocktail or the drink can.
    if (this.expressionOverride !== 'happy' && sipping(mode, t)) this.setExpression('happy', 0.55);

    this.blinkTimer = (this.blinkTimer ?? 2.6) - dt;
    if (this.blinkTimer <= 0) this.blinkTimer = 2.6 + random() * 3.8;
    const blinkDuration = this.blinkDuration || 0.16;
    const blink =
      this.blinkTimer < blinkDuration ? Math.pow(Math.sin((Math.PI * this.blinkTimer) / blinkDuration), 1.4) : 0;

    // Square roots written out: Math.hypot is a call the optimizer keeps, boxing its numbers.
    const neckX = this.headOffX || 0;
    const neckY = (this.headOffY ?? -REST_NECK) + REST_NECK;
    const stretchedFar = Math.sqrt(neckX * neckX + neckY * neckY) > 72;
    const clinging = isClinging(this);
    const peeking = !clinging && isPeeking(this);
    const sa = sideAction(this, clinging, peeking);
    const override = this.expressionOverride;
    const blep = mode === 'blep' || sa === 'blep';
    const smug = !blep && (override === 'smug' || mode === 'dance' || sa === 'smug');
    const angry = override === 'angryInk';
    const skeptical = !blep && (mode === 'skeptical' || sa === 'skeptical');
    const sleeping = mode === 'sleep' || sa === 'sleep';
    const yawning = sa === 'yawn';
    const turbo = mode === 'typing' && (this.typingIntensity || 0) > 0.65;

    let lidL = blink;
    let lidR = blink;
    let tilt = 0;
    let eyeScale = 1;
    if (this.fileDragHover) {
      lidL = lidR = 0;
      eyeScale = 1.12;
    } else if (this.chatState === 'thinking') {
      lidL = Math.max(blink, 0.22);
      lidR = Math.max(blink, 0.26);
      tilt = -0.05;
      eyeScale = 0.98;
    } else if (this.chatState === 'listening') {
      eyeScale = 1.05;
    } else if (sleeping) {
      lidL = lidR = 0;
    } else if (yawning) {
      lidL = lidR = 0.56;
      eyeScale = 0.94;
    } else if (mode === 'cry') {
      lidL = lidR = 0;
    } else if (angry) {
      lidL = lidR = Math.max(blink, 0.36);
      tilt = 0.28;
      eyeScale = 0.94;
    } else if (mode === 'zen') {
      lidL = lidR = Math.max(blink, 0.4);
    } else if (skeptical) {
      lidL = Math.max(blink, 0.44);
      lidR = Math.max(blink, 0.24);
      tilt = -0.09;
    } else if (smug) {
      lidL = lidR = Math.max(blink, 0.36);
      tilt = 0.08;
    } else if (turbo) {
      lidL = lidR = Math.max(blink, 0.14);
    } else if (stretchedFar) {
      lidL = lidR = 0;
      eyeScale = 1.1;
    }
    e.lidLeft = ease(e.lidLeft, lidL, dt, 18);
    e.lidRight = ease(e.lidRight, lidR, dt, 18);
    e.lidTilt = ease(e.lidTilt, tilt, dt, 12);
    e.eyeScale = ease(e.eyeScale, eyeScale, dt, 12);

    // Gaze: towards the cursor, or down at the feet when the head is pulled far.
    headWorldPos(this, head);
    const lookX = (stretchedFar ? this.x : (this.mouseX ?? this.x)) - head.x;
    const lookY = (stretchedFar ? this.y : (this.mouseY ?? this.y)) - head.y;
    const angle = Math.atan2(lookY, lookX) - (this.headAngle || 0);
    const length = Math.min(4.8, Math.sqrt(lookX * lookX + lookY * lookY) * 0.032);
    let px = Math.cos(angle) * length;
    let py = Math.sin(angle) * length;
    if ((clinging || peeking) && (this.typingTimer || 0) > 0 && !this.isDragging) {
      const perchSide = this.perchSide;
      if (clinging || perchSide === 'left' || perchSide === 'right') {
        const side = clinging ? (this.clingSide === 'left' ? 1 : -1) : perchSide === 'left' ? -1 : 1;
        px = 2.4 * side;
        py = 8.2;
      } else {
        px = 1.6 * Math.sin(5.2 * t);
        py = 8.4;
      }
    } else if (mode === 'typing' && !this.isDragging && !this.isAirborne) {
      px = 1.8 * Math.sin(5.2 * t);
      py = 8.2;
    } else if (this.chatState === 'thinking') {
      px = 3.8 + 0.8 * Math.sin(1.8 * t);
      py = -5.6;
    } else if (mode === 'zen') {
      px = 0;
      py = 4.2;
    } else if (smug) {
      px = 5.0 * (this.facing || 1);
      py = 2.2;
    }
    const lidMax = Math.max(lidL, lidR);
    if (lidMax > 0.22 && blink < 0.5) py = Math.max(py, (lidMax - 0.16) * 11);
    e.pupilX = ease(e.pupilX, px, dt, 14);
    e.pupilY = ease(e.pupilY, py, dt, 14);
    e.pupilScale = ease(e.pupilScale, stretchedFar ? 0.84 : 1, dt, 12);

    // Mouth.
    let open = 0;
    let smile = 0;
    let puff = 0;
    const eat = this.eatAnimTimer || 0;
    if (this.fileDragHover) {
      open = 0.96;
      smile = 0.48;
      puff = 0.35;
    } else if (yawning) {
      open = 0.88;
      puff = 0.55;
    } else if (eat > 0) {
      if (2.4 - eat < 0.45) open = 0.95;
      else {
        open = 0.22 + 0.52 * Math.abs(Math.sin(16 * t));
        smile = 0.65;
      }
    } else if (this.isTalking) {
      this.talkPhase = (this.talkPhase || 0) + 13.5 * dt;
      const phi = this.talkPhase;
      const v = Math.max(0, 0.65 * Math.sin(phi) + 0.35 * Math.sin(2.3 * phi + 0.7));
      open = 0.12 + 0.72 * v;
      puff = 0.9 * v;
    } else if (stretchedFar || mode === 'cry') {
      open = 0.82;
      puff = 0.6;
    } else if (smug) {
      smile = 1;
    }
    e.mouthOpen = ease(e.mouthOpen, open, dt, 14);
    e.mouthSmile = ease(e.mouthSmile, smile, dt, 10);
    e.mouthPuff = ease(e.mouthPuff, puff, dt, 12);

    // Whether the face is still on its way to what it shows, or about to blink: the frame loop then
    // draws at full rate, since a calm pet is drawn too seldom for a blink or a glance to look smooth.
    this.faceMoving =
      this.blinkTimer < blinkDuration + FACE_LOOKAHEAD ||
      Math.abs(px - e.pupilX) + Math.abs(py - e.pupilY) > PUPIL_LAG ||
      Math.abs(lidL - e.lidLeft) > LID_LAG ||
      Math.abs(lidR - e.lidRight) > LID_LAG ||
      Math.abs(eyeScale - e.eyeScale) > LID_LAG ||
      Math.abs(open - e.mouthOpen) > LID_LAG ||
      Math.abs(smile - e.mouthSmile) > LID_LAG ||
      Math.abs(puff - e.mouthPuff) > LID_LAG;
  },

  /** Crosses the eyes at a cursor held between them, and turns dizzy if it stays (step stage 7). */
  updateCrossEye(dt) {
    const s = scaleOf(this);
    headWorldPos(this, head);
    const mx = this.mouseX ?? -1e9;
    const my = this.mouseY ?? -1e9;
    const between =
      !this.isDragging &&
      !this.isAirborne &&
      this.mode !== 'sleep' &&
      (this.happyPatTimer || 0) <= 0 &&
      (this.dizzyTimer || 0) <= 0 &&
      Math.abs(mx - head.x) <= 14 * s &&
      Math.abs(my - (head.y - 3 * s)) <= 14 * s;
    this.crossEyeHold = between ? (this.crossEyeHold || 0) + dt : 0;
    this.crossEyeBlend = ease(this.crossEyeBlend || 0, this.crossEyeHold >= 1.1 ? 1 : 0, dt, 8);
    if (this.crossEyeHold >= 4.7) {
      this.crossEyeHold = 0;
      this.crossEyeBlend = 0;
      this.dizzyTimer = 3.2;
      this.headAngleVel = (this.headAngleVel || 0) + 14 * (random() < 0.5 ? -1 : 1);
      if (this.sound && typeof this.sound.playBoing === 'function') this.sound.playBoing(0.65);
    }
  },

  /** Puffs a small bubble from the mouth every 0.24 to 0.46 s while talking (step stage 8). */
  updateTalkingBubbles(dt) {
    if (!this.isTalking || this.isDragging || this.mode === 'sleep') return;
    this.mouthBubbleCd = (this.mouthBubbleCd || 0) - dt;
    if (this.mouthBubbleCd <= 0) {
      this.mouthBubbleCd = 0.24 + random() * 0.22;
      this.spawnMouthBubble(false);
    }
  },
};
