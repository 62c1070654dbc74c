// The jump rope around the pet: the far half of the loop and its shadow behind the body; the near
// half, the arms with their handles, the countdown digit and the score pop-ups in front. Sizes are
// plain pixels except where they follow the pet's scale.
import { COLORS, INK } from './palette.js';

const DIGIT_SECONDS = 0.8;
const DIGIT_FONT = '800 36px -apple-system, sans-serif';
const POPUP_FONT = '800 15px -apple-system, sans-serif';
const POPUP_LIFE = 0.65;

// Hand points of this frame, shared by both layers (written before use, so nothing is allocated).
const hands = { lx: 0, ly: 0, rx: 0, ry: 0 };

function placeHands(pet, hipX, hipY) {
  const jr = pet.jr;
  const playing = jr.state === 'playing';
  const wx = playing ? 7 * Math.cos(jr.phase) : 0;
  const wy = playing ? 7 * Math.sin(jr.phase) : 0;
  hands.lx = hipX - 64 + wx;
  hands.ly = hipY + 2 + wy;
  hands.rx = hipX + 64 - wx;
  hands.ry = hipY + 2 + wy;
}

function traceRope(ctx, pet, hipX, s) {
  const sin = Math.sin(pet.jr.phase);
  // The loop's low point swings from 255 above the feet (sin = -1) to 18 below them (sin = 1).
  const top = pet.y - 255 * s;
  const arcY = top + (pet.y + 18 * s - top) * ((sin + 1) / 2);
  ctx.beginPath();
  ctx.moveTo(hands.lx, hands.ly);
  ctx.bezierCurveTo(hipX - 88, arcY, hipX + 88, arcY, hands.rx, hands.ry);
  ctx.stroke();
}

/** Behind the body: the rope's shadow on the floor and, when it swings behind, the faint far rope. */
export function drawJumpRopeBack(ctx, pet, hipX, hipY, headX, headY, s) {
  const phase = pet.jr.phase;
  const sin = Math.sin(phase);
  placeHands(pet, hipX, hipY);
  ctx.save();
  ctx.lineCap = 'round';
  ctx.strokeStyle = INK;
  if (sin > 0.3) {
    ctx.globalAlpha = 0.2 * (sin - 0.3);
    ctx.lineWidth = 3;
    ctx.beginPath();
    ctx.moveTo(hands.lx + 6, pet.y + 5);
    ctx.quadraticCurveTo(hipX, pet.y + 12, hands.rx - 6, pet.y + 5);
    ctx.stroke();
  }
  if (Math.cos(phase) < 0) {
    ctx.globalAlpha = 0.32;
    ctx.lineWidth = 2.4;
    traceRope(ctx, pet, hipX, s);
  }
  ctx.restore();
}

/** In front of the body: the near rope, the arms and handles, the countdown digit, the pop-ups. */
export function drawJumpRopeFront(ctx, pet, hipX, hipY, headX, headY, s) {
  const jr = pet.jr;
  placeHands(pet, hipX, hipY);
  ctx.save();
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  if (Math.cos(jr.phase) >= 0) {
    ctx.strokeStyle = INK;
    ctx.lineWidth = 3.2;
    traceRope(ctx, pet, hipX, s);
  }

  ctx.strokeStyle = COLORS.orange;
  ctx.lineWidth = 5.6;
  ctx.beginPath();
  ctx.moveTo(hipX - 24, hipY - 6);
  ctx.lineTo(hipX - 50, hipY + 12);
  ctx.lineTo(hands.lx, hands.ly);
  ctx.moveTo(hipX + 24, hipY - 6);
  ctx.lineTo(hipX + 50, hipY + 12);
  ctx.lineTo(hands.rx, hands.ry);
  ctx.stroke();
  ctx.fillStyle = INK;
  ctx.beginPath();
  ctx.arc(hands.lx, hands.ly, 3.4, 0, Math.PI * 2);
  ctx.moveTo(hands.rx + 3.4, hands.ry);
  ctx.arc(hands.rx, hands.ry, 3.4, 0, Math.PI * 2);
  ctx.fill();

  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  if (jr.state === 'countdown') drawCountdownDigit(ctx, jr.countdown, headX, headY - 68 * s);
  if (jr.popups.length > 0) {
    ctx.font = POPUP_FONT;
    ctx.fillStyle = COLORS.orange;
    for (let i = 0; i < jr.popups.length; i++) {
      const p = jr.popups[i];
      ctx.globalAlpha = Math.max(0, Math.min(1, p.life / POPUP_LIFE));
      ctx.fillText(p.text, p.x, p.y);
    }
  }
  ctx.restore();
}

const DIGITS = ['1', '2', '3'];

function drawCountdownDigit(ctx, countdown, x, y) {
  const digit = Math.min(3, Math.max(1, Math.ceil(countdown / DIGIT_SECONDS)));
  const rest = countdown % DIGIT_SECONDS;
  const f = (rest < 0 ? rest + DIGIT_SECONDS : rest) / DIGIT_SECONDS;
  const k = 0.85 + 0.32 * Math.sin(Math.PI * f);
  ctx.save();
  ctx.translate(x, y);
  ctx.scale(k, k);
  ctx.font = DIGIT_FONT;
  ctx.lineWidth = 5;
  ctx.strokeStyle = COLORS.white;
  ctx.strokeText(DIGITS[digit - 1], 0, 0);
  ctx.fillStyle = COLORS.orange;
  ctx.fillText(DIGITS[digit - 1], 0, 0);
  ctx.restore();
}
