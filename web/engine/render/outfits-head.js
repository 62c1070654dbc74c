// Head-worn items, in the head frame: origin at the head centre, design units (the caller has
// scaled by s). T, B and E are the head's top, bottom and eye lines; σ picks the left (−1) or
// right (+1) copy of a paired item, drawn by mirroring one outline.
import { HEAD_W, HEAD_H } from '../constants.js';
import { COLORS } from './palette.js';
import { clamp } from '../model.js';
import {
  addCircle,
  addEllipse,
  addSparkle,
  cachedGradient,
  cachedPath,
  enterFrame,
  leaveFrame,
} from './outfit-paint.js';
import { roundRectPath } from './util.js';

const PI = Math.PI;
const HW = HEAD_W / 2;
const T = -0.62 * HEAD_H;
const B = T + HEAD_H;
const E = T + 0.56 * HEAD_H;

const DASH = [2.6, 2.4];
const NO_DASH = [];

// ---------------------------------------------------------------- behind the head

// One pigtail in its frame at the root (right-hand copy; the left one is mirrored): control points
// as x, y pairs from the root, out and down to the tip and back.
const PIGTAIL = [-3, -3, 16, -9, 38, 8, 34, 46, 27, 30, 6, 22, -4, 7];

/**
 * Both pigtails in one path, each turned by `angle` about its root: the points are turned here
 * rather than the canvas, which saves a transform per tail.
 */
function drawTwintails(ctx, pet) {
  const t = pet.time || 0;
  const sway = 4.5 * Math.sin(4.2 * t) + clamp(-0.01 * (pet.headVx || 0), -9, 9);
  const c = Math.cos(-sway / 46);
  const n = Math.sin(-sway / 46);
  ctx.beginPath();
  for (let sg = -1; sg <= 1; sg += 2) {
    const rx = sg * (HW - 4);
    const ry = T + 6;
    const P = PIGTAIL;
    // Mirror first, then turn: x' = rx + c·(σx) − n·y, y' = ry + n·(σx) + c·y.
    ctx.moveTo(rx + c * sg * P[0] - n * P[1], ry + n * sg * P[0] + c * P[1]);
    for (let k = 2; k < 14; k += 6) {
      ctx.bezierCurveTo(
        rx + c * sg * P[k] - n * P[k + 1],
        ry + n * sg * P[k] + c * P[k + 1],
        rx + c * sg * P[k + 2] - n * P[k + 3],
        ry + n * sg * P[k + 2] + c * P[k + 3],
        rx + c * sg * P[k + 4] - n * P[k + 5],
        ry + n * sg * P[k + 4] + c * P[k + 5],
      );
    }
    ctx.closePath();
  }
  ctx.fillStyle = '#2B211E';
  ctx.fill();
  ctx.beginPath();
  for (let sg = -1; sg <= 1; sg += 2) {
    ctx.moveTo(sg * (HW - 4) + 5.5, T + 6);
    // The tie turns by under a tenth of a radian with its tail; drawn upright, it looks the same.
    ctx.ellipse(sg * (HW - 4), T + 6, 5.5, 4, 0, 0, 2 * PI);
  }
  ctx.fillStyle = '#FF7096';
  ctx.fill();
}

function drawBraids(ctx, pet, t) {
  const sway = 3.6 * Math.sin(3.8 * t) + clamp(-0.008 * (pet.headVx || 0), -7, 7);
  for (let sg = -1; sg <= 1; sg += 2) {
    const x0 = sg * (HW - 5);
    const y0 = T + 12;
    for (let k = 0; k < 5; k++) {
      const g = (k + 1) / 6;
      ctx.beginPath();
      ctx.ellipse(x0 + sg * 2.2 * k + sway * g, y0 + 8.5 * k, 6.8 - 0.55 * k, 5.4, 0, 0, 2 * PI);
      ctx.fillStyle = k % 2 === 0 ? '#2C211D' : '#3A2B25';
      ctx.fill();
    }
    // Brush tip below the tie, then the tie over it.
    const tx = x0 + sg * 10 + sway;
    ctx.beginPath();
    ctx.moveTo(tx - 3.6, y0 + 40);
    ctx.quadraticCurveTo(tx - 5, y0 + 48, tx + sg * 1.5, y0 + 53);
    ctx.quadraticCurveTo(tx + 5, y0 + 48, tx + 3.6, y0 + 40);
    ctx.closePath();
    ctx.fillStyle = '#2C211D';
    ctx.fill();
    ctx.beginPath();
    ctx.ellipse(tx, y0 + 40, 4.5, 1.8, 0, 0, 2 * PI);
    ctx.fillStyle = '#FF5D7A';
    ctx.fill();
  }
}

export function drawHeadBack(ctx, pet, acc) {
  const t = pet.time || 0;
  if (acc.twintails) drawTwintails(ctx, pet);
  if (acc.braids) drawBraids(ctx, pet, t);
}

// ---------------------------------------------------------------- over the silhouette

function earSwing(pet, t) {
  return clamp(0.14 * Math.sin(4.2 * t) - 0.0006 * (pet.headVx || 0), -0.45, 0.45);
}

/** Both earrings: a ring 7 below each bottom corner and a pearl 13.5 below, swinging. */
function drawPearlEarrings(ctx, pet) {
  const swing = earSwing(pet, pet.time || 0);
  const dx = -Math.sin(swing);
  const dy = Math.cos(swing);
  ctx.beginPath();
  for (let sg = -1; sg <= 1; sg += 2) {
    const x = sg * (HW - 6) + 7 * dx;
    const y = B + 7 * dy;
    ctx.moveTo(x + 5.5, y);
    ctx.arc(x, y, 5.5, 0, 2 * PI);
  }
  ctx.strokeStyle = '#F5B82E';
  ctx.lineWidth = 2.4;
  ctx.stroke();
  ctx.beginPath();
  for (let sg = -1; sg <= 1; sg += 2) {
    const x = sg * (HW - 6) + 13.5 * dx;
    const y = B + 13.5 * dy;
    ctx.moveTo(x + 2.8, y);
    ctx.arc(x, y, 2.8, 0, 2 * PI);
  }
  ctx.fillStyle = '#FFFDF9';
  ctx.fill();
}

function buildBob(p) {
  // Dome 7 wider than the head, rising 14 above the top line and curling in at the cheeks.
  p.moveTo(-HW + 5, B + 4);
  p.bezierCurveTo(-HW - 9, B - 6, -HW - 8, T + 4, -HW + 4, T - 8);
  p.bezierCurveTo(-30, T - 17, 30, T - 17, HW - 4, T - 8);
  p.bezierCurveTo(HW + 8, T + 4, HW + 9, B - 6, HW - 5, B + 4);
  p.quadraticCurveTo(HW - 9, B - 8, HW - 11, T + 22);
  p.quadraticCurveTo(HW - 12, T + 15, HW - 14, T + 14);
  p.lineTo(-HW + 14, T + 14);
  p.quadraticCurveTo(-HW + 12, T + 15, -HW + 11, T + 22);
  p.quadraticCurveTo(-HW + 9, B - 8, -HW + 5, B + 4);
  p.closePath();
}

function buildBobNotches(p) {
  for (const x of [-12, 2, 15]) {
    p.moveTo(x - 2.6, T + 14.2);
    p.lineTo(x, T + 9.5);
    p.lineTo(x + 2.6, T + 14.2);
    p.closePath();
  }
}

function drawBob(ctx) {
  ctx.fillStyle = '#33221A';
  ctx.fill(cachedPath('bob', buildBob));
  ctx.beginPath();
  ctx.arc(-4, T + 12, 36, 1.18 * PI, 1.42 * PI);
  ctx.strokeStyle = 'rgba(255,255,255,0.22)';
  ctx.lineWidth = 3;
  ctx.lineCap = 'round';
  ctx.stroke();
  ctx.fillStyle = COLORS.orange;
  ctx.fill(cachedPath('bobNotches', buildBobNotches));
}

function buildMonkHalos(p) {
  for (let r = 0; r < 2; r++) for (let c = -1; c <= 1; c++) addCircle(p, 7.2 * c, T + 7.5 + 5.2 * r, 2.6);
}

function buildMonkDots(p) {
  for (let r = 0; r < 2; r++) for (let c = -1; c <= 1; c++) addCircle(p, 7.2 * c, T + 7.5 + 5.2 * r, 1.75);
}

function drawMonkDots(ctx) {
  ctx.fillStyle = 'rgba(255,224,178,0.45)';
  ctx.fill(cachedPath('monkHalos', buildMonkHalos));
  ctx.fillStyle = '#5C2A14';
  ctx.fill(cachedPath('monkDots', buildMonkDots));
}

// Maid headband, in its own frame at (0, T − 1).
function frillTop(x) {
  const u = x / 34;
  return 2.5 - 4 - 8 * (1 - u * u);
}

function buildFrill(p) {
  const w = 68 / 7;
  p.moveTo(-34, 2.5);
  for (let k = 0; k < 7; k++) {
    const x0 = -34 + k * w;
    const xm = x0 + w / 2;
    p.quadraticCurveTo(xm, frillTop(xm) - 4.5, x0 + w, k === 6 ? 2.5 : frillTop(x0 + w) + 1.5);
  }
  p.quadraticCurveTo(0, -6, -34, 2.5);
  p.closePath();
}

function buildPleats(p) {
  const w = 68 / 7;
  for (let k = 1; k < 7; k++) {
    const x = -34 + k * w;
    p.moveTo(x, 2.5 - 4 * (1 - (x / 34) * (x / 34)));
    p.lineTo(x * 0.96, frillTop(x) + 2.5);
  }
}

function buildBand(p) {
  p.moveTo(-33, 2.5);
  p.quadraticCurveTo(0, -6.5, 33, 2.5);
}

function buildMaidBow(p) {
  p.moveTo(0, 0);
  p.lineTo(-6, -3.5);
  p.lineTo(-6, 3.5);
  p.closePath();
  p.moveTo(0, 0);
  p.lineTo(6, -3.5);
  p.lineTo(6, 3.5);
  p.closePath();
  addCircle(p, 0, 0, 2.2);
}

function drawMaidHeadband(ctx) {
  ctx.translate(0, T - 1);
  const frill = cachedPath('maidFrill', buildFrill);
  ctx.fillStyle = COLORS.white;
  ctx.fill(frill);
  ctx.strokeStyle = 'rgba(29,26,23,0.42)';
  ctx.lineWidth = 1;
  ctx.stroke(frill);
  ctx.stroke(cachedPath('maidPleats', buildPleats));
  ctx.strokeStyle = '#181617';
  ctx.lineWidth = 5.2;
  ctx.lineCap = 'round';
  ctx.stroke(cachedPath('maidBand', buildBand));
  const bow = cachedPath('maidBow', buildMaidBow);
  for (let sg = -1; sg <= 1; sg += 2) {
    enterFrame(ctx, 27 * sg, 0.2, 0.25 * sg, 1, 1);
    ctx.fillStyle = '#181617';
    ctx.fill(bow);
    ctx.beginPath();
    ctx.arc(0, 0, 0.9, 0, 2 * PI);
    ctx.fillStyle = COLORS.white;
    ctx.fill();
    leaveFrame(ctx, 27 * sg, 0.2, 0.25 * sg, 1, 1);
  }
  ctx.translate(0, 1 - T);
}

export function drawHeadUnderFace(ctx, pet, acc) {
  const monk = !!pet.sticksMonkOverride;
  if (acc.earrings) drawPearlEarrings(ctx, pet);
  if (acc.doraBob) drawBob(ctx);
  if (acc.monkDots || monk) drawMonkDots(ctx);
  if (acc.maidHeadband && !pet.mysticAura && pet.mode !== 'fortuneBox' && !monk) drawMaidHeadband(ctx);
}

// ---------------------------------------------------------------- beside the eyes

function buildDiamond(p) {
  p.moveTo(0, 4);
  p.lineTo(6.2, 10);
  p.lineTo(0, 18.5);
  p.lineTo(-6.2, 10);
  p.closePath();
}

function buildFacets(p) {
  p.moveTo(-6.2, 10);
  p.lineTo(6.2, 10);
  p.moveTo(-2.6, 10);
  p.lineTo(0, 4);
  p.lineTo(2.6, 10);
  p.lineTo(0, 18.5);
  p.lineTo(-2.6, 10);
}

function drawDiamondEarrings(ctx, pet, t) {
  const swing = earSwing(pet, t);
  const g = 0.5 + 0.5 * Math.sin(7 * t);
  for (let sg = -1; sg <= 1; sg += 2) {
    enterFrame(ctx, sg * (HW - 6), B, swing, 1, 1);
    ctx.beginPath();
    ctx.moveTo(0, 0);
    ctx.lineTo(0, 5);
    ctx.strokeStyle = '#DCE4EC';
    ctx.lineWidth = 1.6;
    ctx.lineCap = 'round';
    ctx.stroke();
    const stone = cachedPath('diamond', buildDiamond);
    ctx.fillStyle = '#E8F7FF';
    ctx.fill(stone);
    ctx.strokeStyle = '#7CC5E8';
    ctx.lineWidth = 1.1;
    ctx.stroke(stone);
    ctx.lineWidth = 0.6;
    ctx.stroke(cachedPath('diamondFacets', buildFacets));
    ctx.beginPath();
    addSparkle(ctx, 3, 8, 2.2 + 2.2 * g);
    const alpha = ctx.globalAlpha;
    ctx.globalAlpha = alpha * (0.45 + 0.55 * g);
    ctx.fillStyle = COLORS.white;
    ctx.fill();
    ctx.globalAlpha = alpha;
    leaveFrame(ctx, sg * (HW - 6), B, swing, 1, 1);
  }
}

const LASH_ANGLE = [-0.95, -0.52, -0.1];
const LASH_LENGTH = [12.5, 14.0, 11.5];
const LASH_WIDTH = [2.3, 2.5, 2.1];
const LASH_TURN = [0.45, 0.35, 0.25];

function drawEyelashes(ctx, pet) {
  const es = (pet.expr && pet.expr.eyeScale) || 1;
  const rx = 14.5 * es;
  const ry = 18.2 * es;
  ctx.beginPath();
  for (let sg = -1; sg <= 1; sg += 2) {
    for (let k = 0; k < 3; k++) {
      // The right eye's angles, mirrored for the left one.
      const a = LASH_ANGLE[k];
      const ca = Math.cos(a);
      const sa = Math.sin(a);
      const px = sg * (12 + rx * ca);
      const py = E + ry * sa;
      const len = LASH_LENGTH[k];
      const w = LASH_WIDTH[k] / 2;
      const b = a - LASH_TURN[k];
      const cx = px + sg * 0.6 * len * ca;
      const cy = py + 0.6 * len * sa;
      const tx = cx + sg * 0.5 * len * Math.cos(b);
      const ty = cy + 0.5 * len * Math.sin(b);
      // Normal to the lash at its root.
      const nx = -sa * w;
      const ny = ca * w;
      ctx.moveTo(px + sg * nx, py + ny);
      ctx.quadraticCurveTo(cx, cy, tx, ty);
      ctx.quadraticCurveTo(cx, cy, px - sg * nx, py - ny);
      ctx.closePath();
    }
  }
  ctx.fillStyle = '#141210';
  ctx.fill();
}

export function drawHeadEyes(ctx, pet, acc) {
  const t = pet.time || 0;
  if (acc.diamondEarrings) drawDiamondEarrings(ctx, pet, t);
  if (acc.eyelashes) drawEyelashes(ctx, pet);
}

// ---------------------------------------------------------------- moustache

function buildMustache(p) {
  for (let sg = -1; sg <= 1; sg += 2) {
    p.moveTo(0, -3);
    p.bezierCurveTo(5 * sg, -6.5, 13 * sg, -5.5, 17 * sg, -2);
    p.quadraticCurveTo(21 * sg, 0.5, 22 * sg, -6.5);
    p.quadraticCurveTo(24.5 * sg, -0.5, 19 * sg, 1.5);
    p.bezierCurveTo(13 * sg, 3, 5 * sg, 2.5, 0, 0.8);
    p.closePath();
  }
}

export function drawMustacheAt(ctx, y) {
  ctx.translate(0, y);
  ctx.fillStyle = '#1D1816';
  ctx.fill(cachedPath('mustache', buildMustache));
  ctx.translate(0, -y);
}

// ---------------------------------------------------------------- over the face

function buildGlasses(p) {
  addEllipse(p, -20.5, E, 18, 19.2);
  addEllipse(p, 20.5, E, 18, 19.2);
}

function buildGlassFrame(p) {
  buildGlasses(p);
  p.moveTo(-3, E - 5);
  p.quadraticCurveTo(0, E - 9, 3, E - 5);
  p.moveTo(-38.4, E - 3);
  p.lineTo(-HW, E - 6);
  p.moveTo(38.4, E - 3);
  p.lineTo(HW, E - 6);
}

function buildGlassSheen(p) {
  for (let sg = -1; sg <= 1; sg += 2) {
    const cx = 20.5 * sg;
    p.moveTo(cx + 13 * Math.cos(1.1 * PI), E + 13 * Math.sin(1.1 * PI));
    p.arc(cx, E, 13, 1.1 * PI, 1.4 * PI);
  }
}

function drawGlasses(ctx) {
  const lenses = cachedPath('glasses', buildGlasses);
  ctx.fillStyle = 'rgba(255,255,255,0.14)';
  ctx.fill(lenses);
  ctx.strokeStyle = 'rgba(255,255,255,0.45)';
  ctx.lineWidth = 2;
  ctx.lineCap = 'round';
  ctx.stroke(cachedPath('glassSheen', buildGlassSheen));
  ctx.strokeStyle = '#1A1816';
  ctx.lineWidth = 2.8;
  ctx.stroke(cachedPath('glassFrame', buildGlassFrame));
}

function addLens(p, x0, x1, top, bottom) {
  // Rounded 5 at the top corners, 11.5 at the bottom ones.
  const sg = x1 > x0 ? 1 : -1;
  p.moveTo(x0, top + 5);
  p.quadraticCurveTo(x0, top, x0 + 5 * sg, top);
  p.lineTo(x1 - 5 * sg, top);
  p.quadraticCurveTo(x1, top, x1, top + 5);
  p.lineTo(x1, bottom - 11.5);
  p.quadraticCurveTo(x1, bottom, x1 - 11.5 * sg, bottom);
  p.lineTo(x0 + 11 * sg, bottom);
  p.quadraticCurveTo(x0, bottom, x0, bottom - 11);
  p.closePath();
}

function buildSunLenses(p) {
  addLens(p, 3.5, 38.5, E - 11, E + 17);
  addLens(p, -3.5, -38.5, E - 11, E + 17);
}

function buildSunStripes(p) {
  for (let sg = -1; sg <= 1; sg += 2) {
    const x = 21 * sg;
    p.moveTo(x - 9, E + 6);
    p.lineTo(x + 1, E - 8);
    p.moveTo(x - 3, E + 11);
    p.lineTo(x + 7, E - 3);
  }
}

function buildSunTemples(p) {
  p.moveTo(-40, E - 11.5);
  p.lineTo(-HW, E - 9);
  p.moveTo(40, E - 11.5);
  p.lineTo(HW, E - 9);
}

function sunLensGradient(ctx) {
  const g = ctx.createLinearGradient(0, E - 11, 0, E + 17);
  g.addColorStop(0, '#1D1D20');
  g.addColorStop(1, '#08080A');
  return g;
}

function drawSunglasses(ctx) {
  const lenses = cachedPath('sunLenses', buildSunLenses);
  ctx.fillStyle = cachedGradient(ctx, 'sunLens', sunLensGradient);
  ctx.fill(lenses);
  ctx.strokeStyle = COLORS.black;
  ctx.lineWidth = 1.4;
  ctx.stroke(lenses);
  ctx.lineWidth = 2.6;
  ctx.strokeStyle = '#111111';
  ctx.stroke(cachedPath('sunTemples', buildSunTemples));
  ctx.fillStyle = '#111111';
  ctx.fillRect(-41.5, E - 14.5, 83, 5.5);
  ctx.strokeStyle = 'rgba(255,255,255,0.34)';
  ctx.lineWidth = 2.2;
  ctx.lineCap = 'round';
  ctx.stroke(cachedPath('sunStripes', buildSunStripes));
}

// Bucket hat, in its frame at (0, T + 3).
function buildBucketBrim(p) {
  p.moveTo(-43, 1);
  p.quadraticCurveTo(-40, -7, -29, -6);
  p.lineTo(29, -6);
  p.quadraticCurveTo(40, -7, 43, 1);
  p.quadraticCurveTo(0, 10, -43, 1);
  p.closePath();
}

function buildBucketStitch(p) {
  p.moveTo(-38, 0.5);
  p.quadraticCurveTo(0, 7, 38, 0.5);
}

function buildBucketCrown(p) {
  p.moveTo(-29, -4);
  p.bezierCurveTo(-27, -20, -22, -30, 0, -30.5);
  p.bezierCurveTo(22, -30, 27, -20, 29, -4);
  p.quadraticCurveTo(0, -1, -29, -4);
  p.closePath();
}

function buildBucketBand(p) {
  p.moveTo(-28.2, -10.5);
  p.quadraticCurveTo(0, -7.5, 28.2, -10.5);
  p.lineTo(28.8, -5);
  p.quadraticCurveTo(0, -2, -28.8, -5);
  p.closePath();
}

function bucketBrimGradient(ctx) {
  const g = ctx.createLinearGradient(0, -7, 0, 6);
  g.addColorStop(0, '#E9DFC9');
  g.addColorStop(1, '#D7C8A9');
  return g;
}

function bucketCrownGradient(ctx) {
  const g = ctx.createLinearGradient(0, -31, 0, -2);
  g.addColorStop(0, '#F5EFE0');
  g.addColorStop(1, '#D7C9AC');
  return g;
}

function drawBucketHat(ctx) {
  ctx.translate(0, T + 3);
  ctx.beginPath();
  ctx.ellipse(0, 4, 38, 5, 0, 0, 2 * PI);
  ctx.fillStyle = 'rgba(29,26,23,0.16)';
  ctx.fill();
  const brim = cachedPath('bucketBrim', buildBucketBrim);
  ctx.fillStyle = cachedGradient(ctx, 'bucketBrim', bucketBrimGradient);
  ctx.fill(brim);
  ctx.strokeStyle = '#A89674';
  ctx.lineWidth = 1.2;
  ctx.stroke(brim);
  ctx.setLineDash(DASH);
  ctx.stroke(cachedPath('bucketStitch', buildBucketStitch));
  ctx.setLineDash(NO_DASH);
  const crown = cachedPath('bucketCrown', buildBucketCrown);
  ctx.fillStyle = cachedGradient(ctx, 'bucketCrown', bucketCrownGradient);
  ctx.fill(crown);
  ctx.stroke(crown);
  ctx.fillStyle = '#2E473B';
  ctx.fill(cachedPath('bucketBand', buildBucketBand));
  ctx.fillStyle = COLORS.orange;
  ctx.fillRect(-22, -17, 7, 5);
  ctx.translate(0, -T - 3);
}

// Chef hat, in its frame at (0, T + 2), tilted.
function buildToque(p) {
  addCircle(p, -15, -26, 12.5);
  addCircle(p, 15, -26, 12.5);
  addCircle(p, 0, -31, 14);
  p.moveTo(-21, -26);
  p.lineTo(21, -26);
  p.lineTo(21, -13);
  p.lineTo(-21, -13);
  p.closePath();
}

function buildToqueOutline(p) {
  p.moveTo(-21, -14);
  p.lineTo(-22.5, -22);
  p.arc(-15, -26, 12.5, 0.85 * PI, 1.72 * PI);
  p.arc(0, -31, 14, 1.12 * PI, 1.88 * PI);
  p.arc(15, -26, 12.5, 1.28 * PI, 2.15 * PI);
  p.lineTo(21, -14);
}

function buildPleatLines(p) {
  for (const x of [-12, -4, 4, 12]) {
    p.moveTo(x, -15);
    p.lineTo(x * 1.1, -27);
  }
}

function toqueGradient(ctx) {
  const g = ctx.createRadialGradient(-6, -36, 2, -6, -32, 34);
  g.addColorStop(0, '#FFFFFF');
  g.addColorStop(1, '#E2DDD4');
  return g;
}

function chefBandGradient(ctx) {
  const g = ctx.createLinearGradient(-24, 0, 24, 0);
  g.addColorStop(0, '#EFECE6');
  g.addColorStop(0.45, '#FFFFFF');
  g.addColorStop(1, '#E6E1D8');
  return g;
}

function drawChefHat(ctx) {
  enterFrame(ctx, 0, T + 2, -0.08, 1, 1);
  ctx.fillStyle = cachedGradient(ctx, 'toque', toqueGradient);
  ctx.fill(cachedPath('toque', buildToque));
  ctx.strokeStyle = '#CFC9BF';
  ctx.lineWidth = 1.2;
  ctx.lineJoin = 'round';
  ctx.stroke(cachedPath('toqueOutline', buildToqueOutline));
  ctx.stroke(cachedPath('toquePleats', buildPleatLines));
  ctx.beginPath();
  roundRectPath(ctx, -24, -15, 48, 15, 3);
  ctx.fillStyle = cachedGradient(ctx, 'chefBand', chefBandGradient);
  ctx.fill();
  ctx.stroke();
  leaveFrame(ctx, 0, T + 2, -0.08, 1, 1);
}

// Party hat, in its frame at (0, T + 2).
function buildCone(p) {
  p.moveTo(-22, 0);
  p.lineTo(0, -44);
  p.lineTo(22, 0);
  p.quadraticCurveTo(0, 3, -22, 0);
  p.closePath();
}

function buildConeStripes(p) {
  for (let k = -3; k <= 3; k++) {
    const x = 9 * k;
    p.moveTo(x - 12, 2);
    p.lineTo(x + 10, -44);
    p.lineTo(x + 15, -44);
    p.lineTo(x - 7, 2);
    p.closePath();
  }
}

function buildRimDots(p) {
  for (let k = 0; k < 7; k++) {
    const x = -18 + 6 * k;
    addCircle(p, x, 1.5 * (1 - (x / 22) * (x / 22)) - 0.5, 1.7);
  }
}

function drawPartyHat(ctx, t) {
  ctx.save();
  ctx.translate(0, T + 2);
  ctx.rotate(-0.08 + 0.04 * Math.sin(3 * t));
  const cone = cachedPath('cone', buildCone);
  ctx.fillStyle = '#FF7A59';
  ctx.fill(cone);
  ctx.save();
  ctx.clip(cone);
  ctx.fillStyle = '#FFF5D6';
  ctx.fill(cachedPath('coneStripes', buildConeStripes));
  ctx.restore();
  ctx.fillStyle = '#FBBF24';
  ctx.fill(cachedPath('rimDots', buildRimDots));
  ctx.beginPath();
  ctx.arc(0, -45, 5, 0, 2 * PI);
  ctx.fillStyle = '#FFE484';
  ctx.fill();
  ctx.restore();
}

// Witch hat, in its frame at (0, T + 3).
function buildWitchBrim(p) {
  p.moveTo(-51, 2);
  p.bezierCurveTo(-46, -6, -34, -8, -20, -7);
  p.lineTo(20, -7);
  p.bezierCurveTo(34, -8, 46, -6, 51, 0);
  p.bezierCurveTo(44, 2, 40, 7, 28, 6);
  p.bezierCurveTo(14, 9, -14, 9, -28, 6);
  p.bezierCurveTo(-40, 7, -44, 4, -51, 2);
  p.closePath();
}

function buildSpire(p) {
  p.moveTo(-23, -5);
  p.bezierCurveTo(-19, -28, -8, -50, 6, -62);
  p.quadraticCurveTo(26, -68, 35, -38);
  p.quadraticCurveTo(26, -52, 14, -49);
  p.bezierCurveTo(12, -34, 20, -18, 23, -5);
  p.closePath();
}

function buildWitchBand(p) {
  p.moveTo(-21.5, -14);
  p.lineTo(21, -14);
  p.lineTo(22.6, -6);
  p.lineTo(-22.8, -6);
  p.closePath();
}

function buildWitchTrim(p) {
  p.moveTo(-21.5, -14);
  p.lineTo(21, -14);
  p.moveTo(-22.8, -6);
  p.lineTo(22.6, -6);
}

function buildWitchStars(p) {
  addSparkle(p, -36, -1, 3);
  addSparkle(p, 38, 1, 2.6);
  addSparkle(p, -6, -34, 2.8);
  addSparkle(p, 12, -24, 2.2);
}

function witchBrimGradient(ctx) {
  const g = ctx.createLinearGradient(-51, 0, 51, 0);
  g.addColorStop(0, '#2E1065');
  g.addColorStop(0.5, '#5B21B6');
  g.addColorStop(1, '#6D28D9');
  return g;
}

function spireGradient(ctx) {
  const g = ctx.createLinearGradient(0, -66, 0, -5);
  g.addColorStop(0, '#8B5CF6');
  g.addColorStop(1, '#2E1065');
  return g;
}

export function drawWitchHat(ctx, t, alpha) {
  const alpha0 = ctx.globalAlpha;
  ctx.globalAlpha = alpha0 * alpha;
  const y = T + 3 + 14 * (1 - alpha);
  const tilt = -0.07 + 0.022 * Math.sin(2.4 * t);
  const k = 0.85 + 0.15 * alpha;
  enterFrame(ctx, 0, y, tilt, k, k);
  ctx.strokeStyle = '#1E0A3C';
  ctx.lineWidth = 1.4;
  ctx.lineJoin = 'round';
  const spire = cachedPath('spire', buildSpire);
  ctx.fillStyle = cachedGradient(ctx, 'spire', spireGradient);
  ctx.fill(spire);
  ctx.stroke(spire);
  const brim = cachedPath('witchBrim', buildWitchBrim);
  ctx.fillStyle = cachedGradient(ctx, 'witchBrim', witchBrimGradient);
  ctx.fill(brim);
  ctx.stroke(brim);
  ctx.fillStyle = '#3B0764';
  ctx.fill(cachedPath('witchBand', buildWitchBand));
  ctx.strokeStyle = '#FCD34D';
  ctx.lineWidth = 1;
  ctx.stroke(cachedPath('witchTrim', buildWitchTrim));
  ctx.strokeStyle = '#F59E0B';
  ctx.lineWidth = 1.6;
  ctx.strokeRect(-4, -13, 8, 6);
  ctx.fillStyle = '#FCD34D';
  ctx.fill(cachedPath('witchStars', buildWitchStars));
  // The charm hangs from the crooked tip and swings.
  const swing = 2.2 * Math.sin(3.2 * t);
  ctx.beginPath();
  ctx.moveTo(35, -38);
  ctx.quadraticCurveTo(35 + swing * 0.4, -33, 35 + swing, -29);
  ctx.strokeStyle = '#FCD34D';
  ctx.lineWidth = 0.9;
  ctx.stroke();
  ctx.beginPath();
  addSparkle(ctx, 35 + swing, -25, 4);
  ctx.fillStyle = '#FEF08A';
  ctx.fill();
  leaveFrame(ctx, 0, y, tilt, k, k);
  ctx.globalAlpha = alpha0;
}

// Santa hat, in its frame at (0, T + 1), tilted.
function buildSantaCap(p) {
  p.moveTo(-29, 0);
  p.bezierCurveTo(-28, -26, -6, -38, 16, -34);
  p.quadraticCurveTo(30, -31, 35, -22);
  p.quadraticCurveTo(26, -24, 20, -20);
  p.bezierCurveTo(24, -12, 27, -5, 29, 0);
  p.closePath();
}

function drawSantaHat(ctx) {
  enterFrame(ctx, 0, T + 1, 0.08, 1, 1);
  ctx.fillStyle = '#D62828';
  ctx.fill(cachedPath('santaCap', buildSantaCap));
  ctx.beginPath();
  roundRectPath(ctx, -32, -5.5, 64, 11, 5.5);
  ctx.arc(34, -22, 7.5, 0, 2 * PI);
  ctx.fillStyle = COLORS.white;
  ctx.fill();
  leaveFrame(ctx, 0, T + 1, 0.08, 1, 1);
}

// Double buns, each in its frame at (σ(hW − 18), T + 1), turned outwards.
function bunGradient(ctx) {
  const g = ctx.createRadialGradient(-3, -13, 1, 0, -9, 12);
  g.addColorStop(0, '#4A3933');
  g.addColorStop(1, '#1A1311');
  return g;
}

function drawDoubleBuns(ctx, t) {
  const sway = 2.4 * Math.sin(3.6 * t);
  for (let sg = -1; sg <= 1; sg += 2) {
    enterFrame(ctx, sg * (HW - 18), T + 1, 0.22 * sg, 1, 1);
    ctx.beginPath();
    ctx.moveTo(-2, 0);
    ctx.quadraticCurveTo(-4 + sway * 0.5, 8, -5 + sway, 16);
    ctx.moveTo(2, 0);
    ctx.quadraticCurveTo(3 + sway * 0.5, 9, 3 + sway, 18);
    ctx.strokeStyle = '#D91E2A';
    ctx.lineWidth = 1.8;
    ctx.lineCap = 'round';
    ctx.stroke();
    ctx.beginPath();
    ctx.ellipse(0, -9, 11.5, 10.5, 0, 0, 2 * PI);
    ctx.fillStyle = cachedGradient(ctx, 'bun', bunGradient);
    ctx.fill();
    ctx.beginPath();
    ctx.arc(0, -9, 7.5, 1.15 * PI, 1.55 * PI);
    ctx.strokeStyle = 'rgba(255,255,255,0.28)';
    ctx.lineWidth = 1.6;
    ctx.stroke();
    ctx.beginPath();
    roundRectPath(ctx, -9.5, -2.4, 19, 4.8, 2.2);
    ctx.fillStyle = '#C81927';
    ctx.fill();
    ctx.strokeStyle = '#F5C451';
    ctx.lineWidth = 0.9;
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(0, 0, 1.9, 0, 2 * PI);
    ctx.fillStyle = '#FFF2B2';
    ctx.fill();
    leaveFrame(ctx, sg * (HW - 18), T + 1, 0.22 * sg, 1, 1);
  }
}

// Festive cap, in its frame at (0, T + 2).
function buildCnyDome(p) {
  p.moveTo(-30, -2);
  p.bezierCurveTo(-29, -18, -16, -24, 0, -24);
  p.bezierCurveTo(16, -24, 29, -18, 30, -2);
  p.closePath();
}

function cnyDomeGradient(ctx) {
  const g = ctx.createLinearGradient(0, -24, 0, -2);
  g.addColorStop(0, '#E02431');
  g.addColorStop(1, '#8A0C16');
  return g;
}

function drawCnyHat(ctx, t) {
  ctx.translate(0, T + 2);
  const sway = 3 * Math.sin(3.8 * t);
  // The tassel hangs from the top knot behind the dome's edge.
  ctx.beginPath();
  ctx.moveTo(0, -25);
  ctx.quadraticCurveTo(14, -26, 20 + sway, -14);
  ctx.strokeStyle = '#D91E2A';
  ctx.lineWidth = 1.6;
  ctx.lineCap = 'round';
  ctx.stroke();
  ctx.beginPath();
  ctx.moveTo(18.5 + sway, -15);
  ctx.lineTo(17.5 + 1.2 * sway, -6);
  ctx.lineTo(23 + 1.2 * sway, -6);
  ctx.lineTo(21.5 + sway, -15);
  ctx.closePath();
  ctx.fillStyle = '#D91E2A';
  ctx.fill();
  const dome = cachedPath('cnyDome', buildCnyDome);
  ctx.fillStyle = cachedGradient(ctx, 'cnyDome', cnyDomeGradient);
  ctx.fill(dome);
  ctx.strokeStyle = '#F2C14E';
  ctx.lineWidth = 1.2;
  ctx.stroke(dome);
  ctx.beginPath();
  roundRectPath(ctx, -34, -5, 68, 10, 5);
  ctx.fillStyle = '#FFF9F0';
  ctx.fill();
  ctx.beginPath();
  ctx.arc(0, -12, 6.2, 0, 2 * PI);
  ctx.moveTo(3, -25);
  ctx.arc(0, -25, 3, 0, 2 * PI);
  ctx.fillStyle = '#F7C948';
  ctx.fill();
  ctx.fillStyle = '#D91E2A';
  ctx.fillRect(-2.4, -14.4, 4.8, 4.8);
  ctx.translate(0, -T - 2);
}

// Head bow, in its frame at (0, T − 1).
function buildBowLoops(p) {
  for (let sg = -1; sg <= 1; sg += 2) {
    p.moveTo(0, -2);
    p.bezierCurveTo(8 * sg, -16, 27 * sg, -17, 27 * sg, -6);
    p.bezierCurveTo(27 * sg, 4, 10 * sg, 4, 0, -2);
    p.closePath();
  }
}

function drawHeadBow(ctx) {
  ctx.translate(0, T - 1);
  const loops = cachedPath('bowLoops', buildBowLoops);
  ctx.fillStyle = '#FF5D8F';
  ctx.fill(loops);
  ctx.strokeStyle = '#C93664';
  ctx.lineWidth = 1.4;
  ctx.stroke(loops);
  ctx.beginPath();
  roundRectPath(ctx, -6, -7.5, 12, 11, 4);
  ctx.fillStyle = '#FF7AA2';
  ctx.fill();
  ctx.stroke();
  ctx.translate(0, 1 - T);
}

// Crown, in its frame at (0, T − 1).
function buildCrown(p) {
  p.moveTo(-21, 0);
  p.lineTo(-23, -26);
  p.lineTo(-11, -12);
  p.lineTo(0, -26);
  p.lineTo(11, -12);
  p.lineTo(23, -26);
  p.lineTo(21, 0);
  p.closePath();
}

function crownGradient(ctx) {
  const g = ctx.createLinearGradient(0, -26, 0, 0);
  g.addColorStop(0, '#FFE484');
  g.addColorStop(1, '#D48C0E');
  return g;
}

function buildCrownPearls(p) {
  addCircle(p, -23, -26, 2.4);
  addCircle(p, 0, -26, 2.4);
  addCircle(p, 23, -26, 2.4);
}

function buildSideJewels(p) {
  addCircle(p, -12, -6, 2.2);
  addCircle(p, 12, -6, 2.2);
}

function drawCrown(ctx) {
  ctx.translate(0, T - 1);
  const crown = cachedPath('crown', buildCrown);
  ctx.fillStyle = cachedGradient(ctx, 'crown', crownGradient);
  ctx.fill(crown);
  ctx.strokeStyle = '#9C6106';
  ctx.lineWidth = 1.3;
  ctx.lineJoin = 'round';
  ctx.stroke(crown);
  ctx.fillStyle = '#F7C948';
  ctx.fillRect(-21, -5.5, 42, 5.5);
  ctx.strokeRect(-21, -5.5, 42, 5.5);
  ctx.fillStyle = '#FFF2B2';
  ctx.fill(cachedPath('crownPearls', buildCrownPearls));
  ctx.beginPath();
  ctx.arc(0, -11, 3.2, 0, 2 * PI);
  ctx.fillStyle = COLORS.orange;
  ctx.fill();
  ctx.fillStyle = '#38B6FF';
  ctx.fill(cachedPath('crownJewels', buildSideJewels));
  ctx.translate(0, 1 - T);
}

// Headphones.
function buildArch(p) {
  p.moveTo(-HW - 3, T + 23);
  p.bezierCurveTo(-HW - 3, T - 23, HW + 3, T - 23, HW + 3, T + 23);
}

function buildCushion(p) {
  p.moveTo(-HW + 1, T + 12);
  p.bezierCurveTo(-HW + 1, T - 16, HW - 1, T - 16, HW - 1, T + 12);
}

function buildCups(p) {
  roundRectPath(p, -HW - 9, T + 18, 11, 24, 5);
  roundRectPath(p, HW - 2, T + 18, 11, 24, 5);
}

function buildPads(p) {
  roundRectPath(p, -HW - 1, T + 21, 3, 18, 1.5);
  roundRectPath(p, HW - 2, T + 21, 3, 18, 1.5);
}

function drawHeadphones(ctx) {
  ctx.strokeStyle = '#252320';
  ctx.lineWidth = 5.2;
  ctx.lineCap = 'round';
  ctx.stroke(cachedPath('phoneArch', buildArch));
  ctx.strokeStyle = '#E8E2D6';
  ctx.lineWidth = 1.4;
  ctx.stroke(cachedPath('phoneCushion', buildCushion));
  ctx.fillStyle = '#252320';
  ctx.fill(cachedPath('phoneCups', buildCups));
  ctx.fillStyle = '#E8E2D6';
  ctx.fill(cachedPath('phonePads', buildPads));
}

/** Glasses through headphones, in the head's layer order. */
export function drawHeadOverFace(ctx, pet, acc) {
  const t = pet.time || 0;
  const mystic = !!pet.mysticAura || pet.mode === 'fortuneBox';
  const monk = !!pet.sticksMonkOverride;
  const fade = pet.mysticFade || 0;
  if (acc.glasses) drawGlasses(ctx);
  if (acc.sunglasses) drawSunglasses(ctx);
  if (!mystic && acc.bucketHat) drawBucketHat(ctx);
  if (!mystic && acc.chefHat) drawChefHat(ctx);
  const witch = !monk && (acc.witchHat || fade > 0.01);
  if (pet.birthdayHatOverride && !witch && !monk) drawPartyHat(ctx, t);
  if (witch) drawWitchHat(ctx, t, acc.witchHat ? 1 : Math.min(1, fade));
  else if (acc.santaHat) drawSantaHat(ctx);
  if (acc.doubleBuns) drawDoubleBuns(ctx, t);
  if (!mystic && acc.cnyHat) drawCnyHat(ctx, t);
  if (!mystic && acc.headBow) drawHeadBow(ctx);
  if (!mystic && acc.crown) drawCrown(ctx);
  if (acc.headphones) drawHeadphones(ctx);
}
