// Special postures that replace the standing pet: tucked into a screen edge, peeking out of the
// foreground window, lying flat and hiding in the box. Each returns whether it drew the frame.
import { COLORS } from './palette.js';
import { computeElasticSpine } from './spine.js';
import { drawTHeadAndFace } from './head.js';
import { drawBodyGarments, drawNeckwear } from './outfits.js';
import { drawEatAnimation, drawPatHearts } from './effects-draw.js';
import {
  drawArmTip,
  drawMiniPeekLaptop,
  drawSidePeekActionArmAndProps,
  drawSideSleepLetters,
  remainingWave,
} from './postures-props.js';
import { drawBoxMode, drawLieFlatMode } from './postures-floor.js';
import { lerp, roundRectPath } from './util.js';

// Tucked body, a neck that bends back into the edge: leaning out to the right (σ = +1) or left.
let tucked = null;

function tuckedPath(sigma) {
  if (!tucked) tucked = { right: buildTucked(1), left: buildTucked(-1) };
  return sigma > 0 ? tucked.right : tucked.left;
}

function buildTucked(sigma) {
  const p = new Path2D();
  p.moveTo(-24 * sigma, -48);
  p.lineTo(24 * sigma, -48);
  p.lineTo(24 * sigma, -36);
  p.quadraticCurveTo(21 * sigma, -12, 8 * sigma, 10);
  p.quadraticCurveTo(-4 * sigma, 26, -26 * sigma, 32);
  p.closePath();
  return p;
}

// The face tuned to the side action for one draw call, then put back.
const saved = { mode: 'walk', override: null, headAngle: 0 };

function tuneFace(pet, action) {
  saved.mode = pet.mode;
  saved.override = pet.expressionOverride;
  saved.headAngle = pet.headAngle;
  pet.headAngle = 0;
  if (action === 'drink' || action === 'petted') pet.expressionOverride = 'happy';
  else if (action === 'smug') pet.expressionOverride = 'smug';
  else if (action === 'blep' || action === 'skeptical' || action === 'sleep') pet.mode = action;
}

function restoreFace(pet) {
  pet.mode = saved.mode;
  pet.expressionOverride = saved.override;
  pet.headAngle = saved.headAngle;
}

/** Garments and neckwear for a straight spine from (0, hipY) to (0, headY), in design units. */
function drawClippedGarments(ctx, pet, clip, hipY, headY) {
  ctx.save();
  ctx.clip(clip);
  const spine = computeElasticSpine(pet, 0, hipY, 0, headY, 1);
  drawBodyGarments(ctx, pet, spine, 0, hipY, 0, headY, 1);
  drawNeckwear(ctx, pet, spine, 0, hipY, 1);
  ctx.restore();
}

/** The tucked body, head and side action, at the hip point (hx, hy) leaning by `lean`. */
function drawTuckedPet(pet, ctx, s, sigma, action, hx, hy, lean) {
  tuneFace(pet, action);
  try {
    ctx.save();
    ctx.translate(hx, hy);
    ctx.rotate(lean);
    ctx.save();
    ctx.scale(s, s);
    const body = tuckedPath(sigma);
    ctx.fillStyle = COLORS.orange;
    ctx.fill(body);
    drawClippedGarments(ctx, pet, body, 12, -64);
    ctx.translate(0, -64);
    drawTHeadAndFace(pet, ctx, 1);
    ctx.restore();
    drawSidePeekActionArmAndProps(pet, ctx, sigma, s, action);
    ctx.restore();
  } finally {
    restoreFace(pet);
  }
}

// The top perch's neck: a rounded block fixed in its frame, built on first use.
let neckBlock = null;

function topNeck() {
  if (!neckBlock) {
    neckBlock = new Path2D();
    roundRectPath(neckBlock, -24, -22, 48, 38, 4);
  }
  return neckBlock;
}

/** Rising from behind the window's top edge at (x, y); everything below y is hidden. */
function drawTopPerch(pet, ctx, s, action) {
  const t = pet.time || 0;
  const b = 1.4 * Math.sin((action === 'sleep' ? 1.2 : 2.1) * t);
  const w = action === 'wave' ? Math.min(1, remainingWave(pet) / 0.45) : 0;
  const typing = action === 'typing';
  const p = typing ? 12 : 5 * w;
  const x = pet.x;
  const y = pet.y;
  ctx.save();
  ctx.beginPath();
  ctx.rect(0, 0, pet.width || 0, y);
  ctx.clip();
  tuneFace(pet, action);
  try {
    ctx.save();
    ctx.translate(x, y);
    ctx.scale(s, s);
    const off = b - p;
    const neck = topNeck();
    ctx.save();
    ctx.translate(0, off);
    ctx.fillStyle = COLORS.orange;
    ctx.fill(neck);
    drawClippedGarments(ctx, pet, neck, 22, -24);
    ctx.restore();
    if (w > 0 && !typing) {
      const o = 6.5 * w * Math.sin(11 * t);
      const tx = lerp(24, 46, w) + o;
      const ty = lerp(6, -28, w) - 0.25 * Math.abs(o);
      ctx.beginPath();
      ctx.moveTo(22, 4);
      ctx.quadraticCurveTo(38 * w + 14, -8 * w, tx, ty);
      ctx.strokeStyle = COLORS.orange;
      ctx.lineWidth = 7.2;
      ctx.lineCap = 'round';
      ctx.stroke();
      drawArmTip(ctx, pet, tx, ty, 0.35);
    }
    ctx.save();
    ctx.translate(0, -24 + off);
    drawTHeadAndFace(pet, ctx, 1);
    ctx.restore();
    if (action === 'sleep') drawSideSleepLetters(ctx, pet, 16, -48, 1);
    if (typing) {
      const tap = 3 * Math.sin(22 * t);
      ctx.beginPath();
      ctx.moveTo(-28, -12);
      ctx.lineTo(-42, 1 + tap);
      ctx.moveTo(28, -12);
      ctx.lineTo(42, 1 - tap);
      ctx.strokeStyle = COLORS.orange;
      ctx.lineWidth = 6.2;
      ctx.lineCap = 'round';
      ctx.stroke();
      drawMiniPeekLaptop(ctx, 0, 2 + 1.2 * Math.sin(16 * t), 0.96, 0);
    }
    ctx.restore();
  } finally {
    restoreFace(pet);
  }
  ctx.restore();
  drawPatHearts(ctx, pet);
  drawEatAnimation(ctx, pet, x, y - 24 * s, s);
}

export const postureMethods = {
  /** Clinging to a screen edge: only the tucked neck and the head show. */
  drawClingEdgeMode(ctx, s) {
    const left = this.clingSide === 'left';
    const sigma = left ? 1 : -1;
    const edge = left ? 0 : this.width || 0;
    const action = this.getEffectiveSideAction();
    const b = 1.5 * Math.sin((action === 'sleep' ? 1.2 : 2.0) * (this.time || 0));
    const hx = edge + sigma * (16 + 0.4 * b) * s;
    const hy = this.y + b * s;
    drawTuckedPet(this, ctx, s, sigma, action, hx, hy, (action === 'scratch' ? 0.24 : 0.16) * sigma);
    drawPatHearts(ctx, this);
    drawEatAnimation(ctx, this, hx, hy - 64 * s, s);
    return true;
  },

  /** Peeking out of the foreground window, clipped to the screen outside it. */
  drawWindowPeekMode(ctx, s) {
    const action = this.getEffectiveSideAction();
    const side = this.perchSide;
    if (side !== 'left' && side !== 'right') {
      drawTopPerch(this, ctx, s, action);
      return true;
    }
    const sigma = side === 'left' ? -1 : 1;
    const x = this.x;
    const b = 1.4 * Math.sin((action === 'sleep' ? 1.2 : 2.1) * (this.time || 0));
    const hx = x + sigma * (16 + 0.4 * b) * s;
    const hy = this.y + b * s;
    ctx.save();
    ctx.beginPath();
    if (sigma < 0) ctx.rect(0, 0, x, this.height || 0);
    else ctx.rect(x, 0, Math.max(0, (this.width || 0) - x), this.height || 0);
    ctx.clip();
    drawTuckedPet(this, ctx, s, sigma, action, hx, hy, (action === 'scratch' ? 0.24 : 0.16) * sigma);
    ctx.restore();
    drawPatHearts(ctx, this);
    drawEatAnimation(ctx, this, hx, hy - 64 * s, s);
    return true;
  },

  drawBoxMode(ctx, s, blend) {
    drawBoxMode(this, ctx, s, blend);
    return true;
  },

  drawLieFlatMode(ctx, s, blend) {
    drawLieFlatMode(this, ctx, s, blend);
    return true;
  },

  drawSidePeekActionArmAndProps(ctx, sigma, s, action) {
    drawSidePeekActionArmAndProps(this, ctx, sigma, s, action);
  },

  drawMiniPeekLaptop(ctx, x, y, k = 1, angle = 0) {
    drawMiniPeekLaptop(ctx, x, y, k, angle);
  },
};
