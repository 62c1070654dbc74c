// The T-head and face in the head's own frame: origin at the head centre, design units.
import { HEAD_W, HEAD_H, TORSO_W, REST_NECK } from '../constants.js';
import { COLORS, INK } from './palette.js';
import { createExpr } from '../expressions.js';
import {
  drawHeadBackItems,
  drawHeadEyeItems,
  drawHeadOverFaceItems,
  drawHeadUnderFaceItems,
  drawMustache,
} from './outfits.js';
import { roundRectPath } from './util.js';

const PI = Math.PI;
const HW = HEAD_W / 2;
const T = -0.62 * HEAD_H;
const B = T + HEAD_H;
const N = TORSO_W / 2;
const E = T + 0.56 * HEAD_H;

const BLUSH = 'rgba(255,132,152,0.58)';
const SWEAT = '#5CC8FF';
const ANGER = '#FF3B30';

// Paths that never change, built on first use.
let shapes = null;

function buildShapes() {
  const head = new Path2D();
  head.moveTo(-HW, T + 15);
  head.bezierCurveTo(-HW, T + 2, -HW + 10, T - 1.5, 0, T - 1.5);
  head.bezierCurveTo(HW - 10, T - 1.5, HW, T + 2, HW, T + 15);
  head.lineTo(HW - 2, B - 11);
  head.quadraticCurveTo(HW - 2, B, HW - 14, B + 1);
  head.lineTo(N + 6, B + 1);
  head.quadraticCurveTo(N - 1, B + 1.5, N - 4, B + 9);
  head.lineTo(-N + 4, B + 9);
  head.quadraticCurveTo(-N + 1, B + 1.5, -N - 6, B + 1);
  head.lineTo(-HW + 14, B + 1);
  head.quadraticCurveTo(-HW + 2, B, -HW + 2, B - 11);
  head.closePath();

  // Spiral around the origin: radius 0.82 a for a = 0 .. 3.5π in steps of 0.25.
  const spiral = new Path2D();
  for (let a = 0; a <= 3.5 * PI + 1e-9; a += 0.25) {
    const r = 0.82 * a;
    if (a === 0) spiral.moveTo(0, 0);
    else spiral.lineTo(Math.cos(a) * r, Math.sin(a) * r);
  }

  // Teardrop around the origin: tip 5.5 above, sides bulging 4.5, bottom 5.5 below.
  const sweat = new Path2D();
  sweat.moveTo(0, -5.5);
  sweat.quadraticCurveTo(9, 2, 0, 5.5);
  sweat.quadraticCurveTo(-9, 2, 0, -5.5);
  sweat.closePath();

  // Comic anger mark: four arcs bulging towards the centre.
  const anger = new Path2D();
  for (const [qx, qy] of [
    [1, 1],
    [1, -1],
    [-1, 1],
    [-1, -1],
  ]) {
    anger.moveTo(2 * qx, 4 * qy);
    anger.quadraticCurveTo(1 * qx, 1 * qy, 4 * qx, 2 * qy);
  }

  const brows = new Path2D();
  brows.moveTo(-25, T + 7);
  brows.lineTo(-4, T + 14);
  brows.moveTo(25, T + 7);
  brows.lineTo(4, T + 14);

  const sadEyes = new Path2D();
  sadEyes.moveTo(-23, E + 3);
  sadEyes.quadraticCurveTo(-12, E - 3, -4, E - 2);
  sadEyes.moveTo(23, E + 3);
  sadEyes.quadraticCurveTo(12, E - 3, 4, E - 2);

  const blush = new Path2D();
  blush.ellipse(-28, E + 13, 7.5, 4.2, 0.1, 0, 2 * PI);
  blush.ellipse(28, E + 13, 7.5, 4.2, -0.1, 0, 2 * PI);

  const streams = [];
  for (const sg of [-1, 1]) {
    const x0 = 13 * sg;
    const y0 = E + 2;
    const p = new Path2D();
    p.moveTo(x0 - 5, y0);
    p.lineTo(x0 + 5, y0);
    p.quadraticCurveTo(x0 + 9 * sg, y0 + 32, x0 + 12 * sg + 6, y0 + 66);
    p.lineTo(x0 + 12 * sg - 8, y0 + 66);
    p.quadraticCurveTo(x0 + 5 * sg - 4, y0 + 32, x0 - 5, y0);
    p.closePath();
    streams.push(p);
  }

  const happyArcs = new Path2D();
  const sleepArcs = new Path2D();
  for (const cx of [-12, 12]) {
    happyArcs.moveTo(cx + 6.5 * Math.cos(1.15 * PI), E + 3 + 6.5 * Math.sin(1.15 * PI));
    happyArcs.arc(cx, E + 3, 6.5, 1.15 * PI, 1.85 * PI);
    sleepArcs.moveTo(cx + 7 * Math.cos(0.15 * PI), E - 1 + 7 * Math.sin(0.15 * PI));
    sleepArcs.arc(cx, E - 1, 7, 0.15 * PI, 0.85 * PI);
  }
  return { head, spiral, sweat, anger, brows, sadEyes, blush, streams, happyArcs, sleepArcs };
}

function getShapes() {
  if (!shapes) shapes = buildShapes();
  return shapes;
}

// Gradients depend on the context; the head frame is fixed, so one per context serves every frame.
const gradients = new WeakMap();

function cryGradient(ctx) {
  let g = gradients.get(ctx);
  if (!g) {
    g = ctx.createLinearGradient(0, E + 2, 0, E + 2 + 64);
    g.addColorStop(0, 'rgba(130,224,255,0.92)');
    g.addColorStop(0.6, 'rgba(42,178,255,0.88)');
    g.addColorStop(1, 'rgba(42,178,255,0.15)');
    gradients.set(ctx, g);
  }
  return g;
}

const restExpr = createExpr();

function drawCrying(ctx, t) {
  const sh = getShapes();
  ctx.fillStyle = cryGradient(ctx);
  ctx.fill(sh.streams[0]);
  ctx.fill(sh.streams[1]);

  ctx.save();
  ctx.globalAlpha *= 0.65;
  ctx.strokeStyle = COLORS.white;
  ctx.lineWidth = 1.6;
  ctx.lineCap = 'round';
  ctx.beginPath();
  const f = (((48 * t) % 16) + 16) % 16;
  for (const sg of [-1, 1]) {
    const x0 = 13 * sg;
    const y0 = E + 2;
    for (let k = 0; k < 3; k++) {
      const y = y0 + ((f + 18 * k) % 52);
      const x = x0 + 0.15 * sg * (y - y0);
      ctx.moveTo(x, y);
      ctx.lineTo(x + 1.4 * sg, y + 8);
    }
  }
  ctx.stroke();
  ctx.restore();

  ctx.strokeStyle = INK;
  ctx.lineWidth = 3.2;
  ctx.lineCap = 'round';
  ctx.stroke(sh.sadEyes);
}

/**
 * The lid of the left (dir 1) or right (dir −1) eye. It reads its numbers from `expr` itself:
 * numbers handed to a call the optimizer does not inline are boxed on the heap.
 */
function drawLid(ctx, expr, dir) {
  const amount = (dir > 0 ? expr.lidLeft : expr.lidRight) || 0;
  if (amount <= 0.01) return;
  const eyeScale = expr.eyeScale ?? 1;
  const rx = 14.5 * eyeScale;
  const ry = 18.2 * eyeScale;
  const tilt = expr.lidTilt || 0;
  const eyeX = -12 * dir;
  ctx.save();
  ctx.beginPath();
  if (dir > 0) ctx.rect(-12 - 1.8 * rx, E - 1.6 * ry, 12 + 1.8 * rx, 3.2 * ry);
  else ctx.rect(0, E - 1.6 * ry, 12 + 1.8 * rx, 3.2 * ry);
  ctx.clip();
  ctx.translate(eyeX, E - ry);
  ctx.rotate(tilt * dir);
  const h = amount * 2.06 * ry;
  ctx.fillStyle = COLORS.orange;
  ctx.fillRect(-1.6 * rx, -0.9 * ry, 3.2 * rx, h + 0.9 * ry);
  if (amount > 0.22) {
    ctx.beginPath();
    ctx.moveTo(-1.1 * rx, h);
    ctx.lineTo(1.1 * rx, h);
    ctx.strokeStyle = COLORS.black;
    ctx.lineWidth = Math.min(2.1, Math.max(1.3, 2.3 * amount));
    ctx.lineCap = 'round';
    ctx.stroke();
  }
  ctx.restore();
}

function drawEyes(ctx, pet, expr, t) {
  const sh = getShapes();
  const acc = pet.accessories || {};
  const eyeScale = expr.eyeScale ?? 1;
  const rx = 14.5 * eyeScale;
  const ry = 18.2 * eyeScale;

  ctx.save();
  ctx.beginPath();
  ctx.ellipse(-12, E, rx, ry, -0.05, 0, 2 * PI);
  ctx.moveTo(12 + rx, E);
  ctx.ellipse(12, E, rx, ry, 0.05, 0, 2 * PI);
  ctx.fillStyle = acc.yellowEyes ? '#8CD658' : COLORS.white;
  ctx.fill();
  ctx.clip();

  if ((pet.happyPatTimer || 0) > 0) {
    ctx.strokeStyle = COLORS.black;
    ctx.lineWidth = 2.6;
    ctx.lineCap = 'round';
    ctx.stroke(sh.happyArcs);
  } else if (pet.mode === 'sleep') {
    ctx.strokeStyle = COLORS.black;
    ctx.lineWidth = 2.6;
    ctx.lineCap = 'round';
    ctx.stroke(sh.sleepArcs);
  } else if ((pet.dizzyTimer || 0) > 0) {
    ctx.strokeStyle = COLORS.black;
    ctx.lineWidth = 2.1;
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    for (const cx of [-12, 12]) {
      ctx.save();
      ctx.translate(cx, E);
      ctx.rotate(12 * t);
      ctx.stroke(sh.spiral);
      ctx.restore();
    }
  } else {
    const ps = expr.pupilScale ?? 1;
    const c = pet.crossEyeBlend || 0;
    const gx = (expr.pupilX || 0) * (1 - 0.45 * c);
    const gy = (expr.pupilY || 0) * (1 - 0.3 * c);
    ctx.beginPath();
    ctx.ellipse(-12 + 1.5 + gx + 6.4 * c, E + gy, 3.2 * ps, 5.6 * ps, 0, 0, 2 * PI);
    ctx.moveTo(12 - 1.5 + gx - 6.4 * c + 3.2 * ps, E + gy);
    ctx.ellipse(12 - 1.5 + gx - 6.4 * c, E + gy, 3.2 * ps, 5.6 * ps, 0, 0, 2 * PI);
    ctx.fillStyle = COLORS.black;
    ctx.fill();
  }

  drawLid(ctx, expr, 1);
  drawLid(ctx, expr, -1);
  ctx.restore();
}

function drawAngry(ctx, t) {
  const sh = getShapes();
  ctx.strokeStyle = INK;
  ctx.lineWidth = 3.2;
  ctx.lineCap = 'round';
  ctx.stroke(sh.brows);
  ctx.save();
  ctx.translate(HW - 14, T + 12);
  const k = 1 + 0.14 * Math.sin(18 * t);
  ctx.scale(k, k);
  ctx.strokeStyle = ANGER;
  ctx.lineWidth = 2.2;
  ctx.stroke(sh.anger);
  ctx.restore();
}

/** The white "sausage" lips and the line inside them. */
function drawMouth(ctx, pet, expr, t) {
  const o = expr.mouthOpen || 0;
  const p = expr.mouthPuff || 0;
  const talking = !!pet.isTalking;
  const phase = pet.talkPhase || 0;
  const bob = talking ? 1.4 * Math.sin(1.1 * phase) : 0;
  const M = E + 25.5 + bob;
  const Rx = 15.8 - 2.4 * o + (talking ? 1.2 * Math.sin(0.6 * phase) : 0);
  const Ry = 6.3 + 4.4 * o + 1.2 * p;
  const mode = pet.mode;
  const bigSmile = (mode === 'offwork' || mode === 'heart' || (pet.happyPatTimer || 0) > 0) && !talking;
  const cry = mode === 'cry';

  ctx.lineCap = 'round';
  if (bigSmile || cry) {
    ctx.beginPath();
    if (bigSmile) ctx.arc(0, M - 4.2, 9.2, 0.16 * PI, 0.84 * PI);
    else ctx.arc(0, M + 5.8, 8.8, 1.18 * PI, 1.82 * PI);
    ctx.strokeStyle = COLORS.white;
    ctx.lineWidth = 11.2;
    ctx.stroke();
  } else {
    ctx.beginPath();
    ctx.ellipse(0, M, Rx, Ry, 0, 0, 2 * PI);
    ctx.fillStyle = COLORS.white;
    ctx.fill();
  }

  drawMustache(ctx, pet, M, Ry);

  ctx.strokeStyle = COLORS.black;
  ctx.fillStyle = COLORS.black;
  if (mode === 'blep') {
    ctx.beginPath();
    roundRectPath(ctx, -7.5, M - 1.5, 15, 3, 1.5);
    ctx.fill();
    const w = 1.4 * Math.sin(9 * t);
    ctx.beginPath();
    ctx.moveTo(-4.8, M + 0.5);
    ctx.quadraticCurveTo(-5.2 + w, M + 13, w, M + 13.5);
    ctx.quadraticCurveTo(5.2 + w, M + 13, 4.8, M + 0.5);
    ctx.closePath();
    ctx.fillStyle = '#F28B9F';
    ctx.fill();
    ctx.strokeStyle = '#C95E74';
    ctx.lineWidth = 1.2;
    ctx.stroke();
    ctx.beginPath();
    ctx.moveTo(0.4 * w, M + 3);
    ctx.lineTo(0.85 * w, M + 10);
    ctx.stroke();
  } else if (cry) {
    ctx.beginPath();
    ctx.arc(0, M + 5.8, 8.8, 1.22 * PI, 1.78 * PI);
    ctx.lineWidth = 2.5;
    ctx.stroke();
  } else if (bigSmile) {
    ctx.beginPath();
    ctx.arc(0, M - 4.2, 9.2, 0.2 * PI, 0.8 * PI);
    ctx.lineWidth = 2.5;
    ctx.stroke();
  } else if ((expr.mouthSmile || 0) > 0.25 && o < 0.2) {
    const m = expr.mouthSmile;
    ctx.beginPath();
    ctx.moveTo(-7.2, M + 0.8 * m);
    ctx.quadraticCurveTo(1.5, M + 1.8 * m, 7.6, M - 2.6 * m);
    ctx.lineWidth = 2.4;
    ctx.stroke();
  } else {
    const hw = 7.8 - 2 * o;
    const hh = 1.35 + 3.6 * o;
    ctx.beginPath();
    roundRectPath(ctx, -hw, M - hh, 2 * hw, 2 * hh, hh);
    ctx.fill();
  }
}

/**
 * Draws the T-head, the face and the head-worn items in the head frame the caller has set up
 * (origin at the head centre, rotated and squashed). Reads state, never changes it.
 */
export function drawTHeadAndFace(pet, ctx, s) {
  const sh = getShapes();
  const t = pet.time || 0;
  const expr = pet.expr || restExpr;
  const mode = pet.mode;
  ctx.save();
  ctx.scale(s, s);

  drawHeadBackItems(ctx, pet);
  ctx.fillStyle = COLORS.orange;
  ctx.fill(sh.head);
  drawHeadUnderFaceItems(ctx, pet);

  if (pet.expressionOverride === 'angryInk') drawAngry(ctx, t);
  drawHeadEyeItems(ctx, pet);

  if (mode === 'cry') drawCrying(ctx, t);
  else drawEyes(ctx, pet, expr, t);

  const neckX = pet.headOffX || 0;
  const neckY = (pet.headOffY ?? -REST_NECK) + REST_NECK;
  const stretch = Math.sqrt(neckX * neckX + neckY * neckY); // not Math.hypot, which boxes its numbers
  if (stretch > 75 || (mode === 'typing' && (pet.typingIntensity || 0) > 0.65 && !pet.isDragging)) {
    ctx.save();
    ctx.translate(0.68 * HW, T + 12 + 2 * Math.sin(8 * t));
    ctx.fillStyle = SWEAT;
    ctx.fill(sh.sweat);
    ctx.restore();
  }
  if ((pet.accessories && pet.accessories.blush) || (pet.happyPatTimer || 0) > 0) {
    ctx.fillStyle = BLUSH;
    ctx.fill(sh.blush);
  }

  drawMouth(ctx, pet, expr, t);
  drawHeadOverFaceItems(ctx, pet);
  ctx.restore();
}
