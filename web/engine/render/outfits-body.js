// Worn items on the body: garments on the spine and the hip, neckwear, the mermaid tail, the
// socks, nails and gloves on the tentacles, and the glove or nail at the tip of a raised arm.
// Page coordinates come in; each item is drawn in its own frame in design units.
import { COLORS, INK } from './palette.js';
import { cachedGradient, cachedPath, addCircle, addOval, enterFrame, leaveFrame, oval } from './outfit-paint.js';
import { lerp } from './util.js';

const PI = Math.PI;

// ---------------------------------------------------------------- garments

function drawMonkRobe(ctx, hipX, hipY, headX, headY, s) {
  const mx = (hipX + headX) / 2;
  const my = (hipY + headY) / 2 + 6 * s;
  const hw = 30.24 * s;
  ctx.beginPath();
  ctx.moveTo(mx - hw, my + 5 * s);
  ctx.lineTo(mx + hw, my - 5 * s);
  ctx.quadraticCurveTo(hipX + 34 * s, hipY - 8 * s, hipX + 33.3 * s, hipY + 12 * s);
  ctx.quadraticCurveTo(hipX, hipY + 15 * s, hipX - 33.3 * s, hipY + 12 * s);
  ctx.quadraticCurveTo(hipX - 34 * s, hipY - 6 * s, mx - hw, my + 5 * s);
  ctx.closePath();
  ctx.fillStyle = '#F39221';
  ctx.fill();
  ctx.beginPath();
  ctx.moveTo(mx - 10 * s, my + 3 * s);
  ctx.quadraticCurveTo(hipX - 2 * s, hipY - 8 * s, hipX + 12 * s, hipY + 11 * s);
  ctx.strokeStyle = '#C96A0A';
  ctx.lineWidth = 1.6 * s;
  ctx.lineCap = 'round';
  ctx.stroke();
}

function drawTangzhuang(ctx, spine, s) {
  const sm = spine.samples;
  const top = sm[10];
  const bottom = sm[1];
  ctx.beginPath();
  for (let i = 10; i >= 1; i--) {
    const p = sm[i];
    const w = p.w + lerp(3.8, 2.8, (i - 1) / 9) * s;
    if (i === 10) ctx.moveTo(p.x - p.nx * w, p.y - p.ny * w);
    else ctx.lineTo(p.x - p.nx * w, p.y - p.ny * w);
  }
  for (let i = 1; i <= 10; i++) {
    const p = sm[i];
    const w = p.w + lerp(3.8, 2.8, (i - 1) / 9) * s;
    ctx.lineTo(p.x + p.nx * w, p.y + p.ny * w);
  }
  ctx.closePath();
  // The jacket bends with the spine, so its gradient is laid along it each frame.
  const g = ctx.createLinearGradient(top.x, top.y, bottom.x, bottom.y);
  g.addColorStop(0, '#C81927');
  g.addColorStop(1, '#850B14');
  ctx.fillStyle = g;
  ctx.fill();
  ctx.strokeStyle = '#F5C451';
  ctx.lineWidth = 1.2 * s;
  ctx.lineJoin = 'round';
  ctx.stroke();

  // Fur hem along the bottom edge, 6 high along the spine.
  const bw = bottom.w + 3.8 * s;
  const ux = bottom.ny;
  const uy = -bottom.nx;
  ctx.beginPath();
  ctx.moveTo(bottom.x - bottom.nx * bw, bottom.y - bottom.ny * bw);
  ctx.lineTo(bottom.x + bottom.nx * bw, bottom.y + bottom.ny * bw);
  ctx.lineTo(bottom.x + bottom.nx * bw + ux * 6 * s, bottom.y + bottom.ny * bw + uy * 6 * s);
  ctx.lineTo(bottom.x - bottom.nx * bw + ux * 6 * s, bottom.y - bottom.ny * bw + uy * 6 * s);
  ctx.closePath();
  ctx.fillStyle = '#FFF9F0';
  ctx.fill();

  // Gold placket down the middle and three frog buttons.
  ctx.beginPath();
  ctx.moveTo(top.x, top.y);
  for (let i = 9; i >= 2; i--) ctx.lineTo(sm[i].x, sm[i].y);
  ctx.strokeStyle = '#F7C948';
  ctx.lineWidth = 2.2 * s;
  ctx.lineCap = 'round';
  ctx.stroke();
  ctx.beginPath();
  for (let k = 0; k < 3; k++) {
    const f = 0.26 + 0.24 * k;
    const x = lerp(top.x, bottom.x, f);
    const y = lerp(top.y, bottom.y, f);
    const nx = lerp(top.nx, bottom.nx, f) * 8 * s;
    const ny = lerp(top.ny, bottom.ny, f) * 8 * s;
    ctx.moveTo(x - nx, y - ny);
    ctx.lineTo(x + nx, y + ny);
  }
  ctx.lineWidth = 1.7 * s;
  ctx.stroke();
  ctx.beginPath();
  for (let k = 0; k < 3; k++) {
    const f = 0.26 + 0.24 * k;
    const x = lerp(top.x, bottom.x, f);
    const y = lerp(top.y, bottom.y, f);
    ctx.moveTo(x + 2 * s, y);
    ctx.arc(x, y, 2 * s, 0, 2 * PI);
  }
  ctx.fillStyle = '#F7C948';
  ctx.fill();
}

const FAINT = 'rgba(29,26,23,0.22)';

function drawMaidDress(ctx, pet, halfBase, hipX, hipY, s, t) {
  const hb = halfBase / s + 0.8;
  const d = 1.5 * Math.sin(3 * t);
  const sk = hb + 7;
  enterFrame(ctx, hipX, hipY, 0, s, s);
  ctx.lineWidth = 0.9;
  ctx.lineJoin = 'round';
  ctx.strokeStyle = FAINT;

  // Petticoat: scallops from 2.5 to 8.5 below the hem.
  ctx.beginPath();
  ctx.moveTo(-hb, -6);
  ctx.lineTo(hb, -6);
  ctx.lineTo(sk - 0.5 + d, 21.5);
  const n = 7;
  const step = (2 * sk - 1) / n;
  for (let k = 0; k < n; k++) {
    const x1 = sk - 0.5 + d - step * (k + 1);
    ctx.quadraticCurveTo(x1 + step / 2, 19 + 8.5 + 3, x1, 21.5);
  }
  ctx.closePath();
  ctx.fillStyle = COLORS.white;
  ctx.fill();
  ctx.stroke();

  // Dress: scoop neckline 23 above the hip, waist 6 above it, skirt to 19 below.
  ctx.beginPath();
  ctx.moveTo(-hb, -23);
  ctx.quadraticCurveTo(0, -12, hb, -23);
  ctx.lineTo(hb, -6);
  ctx.quadraticCurveTo(hb + 3, 5, sk + d, 19);
  ctx.quadraticCurveTo(d, 21.5, -sk + d, 19);
  ctx.quadraticCurveTo(-hb - 3, 5, -hb, -6);
  ctx.closePath();
  ctx.fillStyle = '#1C1A1B';
  ctx.fill();

  // Half-apron from the waist to 3.5 above the hem.
  ctx.beginPath();
  ctx.moveTo(-15, -6);
  ctx.lineTo(15, -6);
  ctx.quadraticCurveTo(18 + 0.6 * d, 5, 19 + 0.8 * d, 12.5);
  ctx.quadraticCurveTo(0.8 * d, 17.5, -19 + 0.8 * d, 12.5);
  ctx.quadraticCurveTo(-18 + 0.6 * d, 5, -15, -6);
  ctx.closePath();
  ctx.fillStyle = COLORS.white;
  ctx.fill();
  ctx.stroke();

  // Small bow at the neckline.
  ctx.beginPath();
  ctx.moveTo(0, -17);
  ctx.lineTo(-5, -20);
  ctx.lineTo(-5, -14);
  ctx.closePath();
  ctx.moveTo(0, -17);
  ctx.lineTo(5, -20);
  ctx.lineTo(5, -14);
  ctx.closePath();
  ctx.moveTo(1.6, -17);
  ctx.arc(0, -17, 1.6, 0, 2 * PI);
  ctx.fill();
  ctx.stroke();
  leaveFrame(ctx, hipX, hipY, 0, s, s);
}

/** Monk robe, festive jacket and maid dress, in that order; the monk override leaves only the robe. */
export function drawGarments(ctx, pet, spine, hipX, hipY, headX, headY, s) {
  const acc = pet.accessories || {};
  const monk = !!pet.sticksMonkOverride;
  if (acc.monkRobe || monk) drawMonkRobe(ctx, hipX, hipY, headX, headY, s);
  if (acc.cnyTangzhuang && !monk) drawTangzhuang(ctx, spine, s);
  if (acc.maidOutfit && !monk) drawMaidDress(ctx, pet, spine.halfBase, hipX, hipY, s, pet.time || 0);
}

// ---------------------------------------------------------------- neckwear

function sampleFrame(ctx, p, s) {
  enterFrame(ctx, p.x, p.y, p.angle, s, s);
}

function leaveSample(ctx, p, s) {
  leaveFrame(ctx, p.x, p.y, p.angle, s, s);
}

function buildTieBlade(p) {
  p.moveTo(-3, 2.5);
  p.lineTo(3, 2.5);
  p.lineTo(6.5, 28);
  p.lineTo(0, 35);
  p.lineTo(-6.5, 28);
  p.closePath();
}

// Half width of the tie blade at y.
function bladeHalf(y) {
  return 3 + (3.5 * (y - 2.5)) / 25.5;
}

// Two diagonal stripes ending on the blade's edges.
function buildTieStripes(p) {
  for (const y of [9, 19]) {
    p.moveTo(-bladeHalf(y) + 0.4, y);
    p.lineTo(bladeHalf(y + 6) - 0.4, y + 6);
  }
}

function buildTieKnot(p) {
  p.moveTo(-5, -3.5);
  p.lineTo(5, -3.5);
  p.lineTo(3.4, 3.5);
  p.lineTo(-3.4, 3.5);
  p.closePath();
}

function drawTie(ctx, p, s) {
  sampleFrame(ctx, p, s);
  const blade = cachedPath('tieBlade', buildTieBlade);
  ctx.fillStyle = '#1E3454';
  ctx.fill(blade);
  ctx.strokeStyle = '#F6EFE4';
  ctx.lineWidth = 1.5;
  ctx.lineCap = 'butt';
  ctx.stroke(cachedPath('tieStripes', buildTieStripes));
  ctx.fillStyle = '#16263D';
  ctx.fill(cachedPath('tieKnot', buildTieKnot));
  leaveSample(ctx, p, s);
}

function buildBowWings(p) {
  for (let sg = -1; sg <= 1; sg += 2) {
    p.moveTo(0, 0);
    p.lineTo(14 * sg, -7);
    p.quadraticCurveTo(16.5 * sg, 0, 14 * sg, 7);
    p.closePath();
  }
}

function drawBowTie(ctx, p, s) {
  sampleFrame(ctx, p, s);
  ctx.fillStyle = INK;
  ctx.fill(cachedPath('bowWings', buildBowWings));
  ctx.fillStyle = '#332E2A';
  ctx.fillRect(-3.6, -3.6, 7.2, 7.2);
  leaveSample(ctx, p, s);
}

function collarGradient(ctx) {
  const g = ctx.createLinearGradient(-34, 0, 34, 0);
  g.addColorStop(0, '#8E1328');
  g.addColorStop(0.5, '#BA1D38');
  g.addColorStop(1, '#851125');
  return g;
}

function tailGradient(ctx) {
  const g = ctx.createLinearGradient(0, 0, 0, 32);
  g.addColorStop(0, '#A81830');
  g.addColorStop(1, '#8A1226');
  return g;
}

function drawScarf(ctx, pet, p, s, t) {
  const hw = p.w / s + 4.5;
  const sway = 3.5 * Math.sin(3 * t) - 0.04 * (pet.moveVelX || 0);
  sampleFrame(ctx, p, s);
  ctx.beginPath();
  ctx.ellipse(0, 7.5, hw - 2, 4, 0, 0, 2 * PI);
  ctx.fillStyle = 'rgba(29,26,23,0.12)';
  ctx.fill();
  // Back tail.
  ctx.beginPath();
  ctx.moveTo(-hw + 5, 1);
  ctx.quadraticCurveTo(-hw + 1 + 0.4 * sway, 10, -hw + 2 + 0.7 * sway, 20);
  ctx.lineTo(-hw + 9 + 0.7 * sway, 19);
  ctx.quadraticCurveTo(-hw + 9 + 0.4 * sway, 9, -hw + 12, 1);
  ctx.closePath();
  ctx.fillStyle = '#7A1124';
  ctx.fill();
  // Collar wrapping the neck.
  ctx.beginPath();
  ctx.moveTo(-hw, -5);
  ctx.quadraticCurveTo(0, 1, hw, -5);
  ctx.lineTo(hw, 3);
  ctx.quadraticCurveTo(0, 10, -hw, 3);
  ctx.closePath();
  ctx.fillStyle = cachedGradient(ctx, 'scarfCollar', collarGradient);
  ctx.fill();
  // Front tail with its fringe.
  const x0 = hw - 16;
  ctx.beginPath();
  ctx.moveTo(x0, 2);
  ctx.lineTo(x0 + 9, 2);
  ctx.quadraticCurveTo(x0 + 10 + 0.5 * sway, 17, x0 + 9 + sway, 29);
  ctx.lineTo(x0 + 0.5 + sway, 30);
  ctx.quadraticCurveTo(x0 + 0.5 * sway, 16, x0, 2);
  ctx.closePath();
  ctx.fillStyle = cachedGradient(ctx, 'scarfTail', tailGradient);
  ctx.fill();
  ctx.beginPath();
  for (let k = 0; k < 4; k++) {
    const x = x0 + 1.8 + 2.2 * k + sway;
    ctx.moveTo(x - 0.2 * k, 29.5);
    ctx.lineTo(x + 0.3 * sway * 0.2, 33.5);
  }
  ctx.strokeStyle = '#99152B';
  ctx.lineWidth = 1.1;
  ctx.lineCap = 'round';
  ctx.stroke();
  leaveSample(ctx, p, s);
}

/** Tie, bow tie and scarf on their spine samples, in that order. */
export function drawNeckItems(ctx, pet, spine, s) {
  const acc = pet.accessories || {};
  const sm = spine.samples;
  if (acc.tie) drawTie(ctx, sm[7], s);
  if (acc.bowTie) drawBowTie(ctx, sm[8], s);
  if (acc.scarf) drawScarf(ctx, pet, sm[8], s, pet.time || 0);
}

// ---------------------------------------------------------------- mermaid tail

function mermaidGradient(ctx) {
  const g = ctx.createLinearGradient(0, -5, 0, 71);
  g.addColorStop(0, '#2AD4C2');
  g.addColorStop(0.5, '#3AA8E8');
  g.addColorStop(1, '#7D6DF2');
  return g;
}

function finGradient(ctx) {
  const g = ctx.createLinearGradient(-15, 0, 15, 0);
  g.addColorStop(0, 'rgba(42,212,194,0.88)');
  g.addColorStop(1, 'rgba(125,109,242,0.88)');
  return g;
}

function buildPearls(p) {
  for (let k = -2; k <= 2; k++) addCircle(p, 8 * k, -4 + 0.25 * k * k, 2.3);
}

const SCALE_ROWS = [4, 4, 3, 3];

/** The tail that replaces the inner four tentacles, from 5 above the hip. */
export function drawTail(ctx, pet, hipX, hipY, s) {
  const t = pet.time || 0;
  const sw = 8.5 * Math.sin(3.4 * t);
  const fl = 5 * Math.sin(4.6 * t);
  const tipY = -5 + 0.94 * 76;
  enterFrame(ctx, hipX, hipY, 0, s, s);
  // Fin first, so the tail's end covers its root.
  ctx.beginPath();
  ctx.moveTo(sw - 3, tipY - 2);
  ctx.quadraticCurveTo(sw - 12, tipY + 2, sw - 17, tipY + 8 + 0.4 * fl);
  ctx.quadraticCurveTo(sw - 6, tipY + 6 - 0.3 * fl, sw, tipY + 4);
  ctx.quadraticCurveTo(sw + 6, tipY + 6 + 0.3 * fl, sw + 17, tipY + 8 - 0.4 * fl);
  ctx.quadraticCurveTo(sw + 12, tipY + 2, sw + 3, tipY - 2);
  ctx.closePath();
  ctx.fillStyle = cachedGradient(ctx, 'mermaidFin', finGradient);
  ctx.fill();
  ctx.beginPath();
  ctx.moveTo(-21, -5);
  ctx.bezierCurveTo(-23, 20, -10 + 0.5 * sw, 46, -4.5 + sw, tipY);
  ctx.lineTo(4.5 + sw, tipY);
  ctx.bezierCurveTo(10 + 0.5 * sw, 46, 23, 20, 21, -5);
  ctx.quadraticCurveTo(0, -8, -21, -5);
  ctx.closePath();
  ctx.fillStyle = cachedGradient(ctx, 'mermaid', mermaidGradient);
  ctx.fill();
  // Pearly scale arcs, rows of 4, 4, 3 and 3, bending with the tail.
  ctx.beginPath();
  for (let r = 0; r < 4; r++) {
    const f = 0.16 + 0.16 * r;
    const y = -5 + f * 76;
    const half = lerp(19, 6, f / 0.94);
    const n = SCALE_ROWS[r];
    const off = sw * f * f;
    const rr = half / n + 0.6;
    for (let k = 0; k < n; k++) {
      const x = off - half + ((k + 0.5) * 2 * half) / n;
      ctx.moveTo(x + rr * Math.cos(0.1 * PI), y + rr * Math.sin(0.1 * PI));
      ctx.arc(x, y, rr, 0.1 * PI, 0.9 * PI);
    }
  }
  ctx.strokeStyle = 'rgba(255,255,255,0.42)';
  ctx.lineWidth = 1.1;
  ctx.stroke();
  ctx.fillStyle = '#FFF7EA';
  ctx.fill(cachedPath('mermaidPearls', buildPearls));
  leaveFrame(ctx, hipX, hipY, 0, s, s);
  return true;
}

// ---------------------------------------------------------------- tentacle items
// Drawn for all the tentacles of one layer at once, an item kind at a time (one path per colour):
// neighbouring tentacles never overlap, so this paints what drawing them one by one would.
// Each curve record carries its scale s and, once sockStretch has run, its sock stretch.

/** The sock stretch of tentacle curve `c`: from its point at t = 0.48 to the tip, stored on `c`. */
function sockStretch(c) {
  const u = 0.48;
  const v = 1 - u;
  const b0 = v * v * v;
  const b1 = 3 * v * v * u;
  const b2 = 3 * v * u * u;
  const b3 = u * u * u;
  const px = b0 * c.bx + b1 * c.c1x + b2 * c.c2x + b3 * c.tx;
  const py = b0 * c.by + b1 * c.c1y + b2 * c.c2y + b3 * c.ty;
  const mx = (px + c.tx) / 2;
  const my = (py + c.ty) / 2;
  c.px = px;
  c.py = py;
  c.qx = mx + 0.22 * (c.c2x - mx);
  c.qy = my + 0.22 * (c.c2y - my);
  let dx = c.qx - px;
  let dy = c.qy - py;
  const len = Math.sqrt(dx * dx + dy * dy) || 1;
  dx /= len;
  dy /= len;
  c.dx = dx;
  c.dy = dy;
}

function hasGlove(acc, c) {
  return !!acc.glovesOnFeet && (c.index === 0 || c.index === 5);
}

/** Sock sleeves of the given extra width, with flat tops and a disc at each tip. */
function paintSleeves(ctx, acc, curves, indices, count, extra, colour) {
  ctx.beginPath();
  for (let k = 0; k < count; k++) {
    const c = curves[indices[k]];
    if (hasGlove(acc, c)) continue;
    ctx.moveTo(c.px, c.py);
    ctx.quadraticCurveTo(c.qx, c.qy, c.tx, c.ty);
  }
  const s = curves[indices[0]].s;
  const w = (5.6 + extra) * s;
  ctx.strokeStyle = colour;
  ctx.lineWidth = w;
  ctx.lineCap = 'butt';
  ctx.stroke();
  ctx.beginPath();
  for (let k = 0; k < count; k++) {
    const c = curves[indices[k]];
    if (hasGlove(acc, c)) continue;
    ctx.moveTo(c.tx + w / 2, c.ty);
    ctx.arc(c.tx, c.ty, w / 2, 0, 2 * PI);
  }
  ctx.fillStyle = colour;
  ctx.fill();
}

/** Marks across the sock tops, `down` below the top, `half` to each side, in one stroke. */
function paintCuffs(ctx, acc, curves, indices, count, down, half, width, colour) {
  ctx.beginPath();
  for (let k = 0; k < count; k++) {
    const c = curves[indices[k]];
    if (hasGlove(acc, c)) continue;
    const x = c.px + c.dx * down;
    const y = c.py + c.dy * down;
    // The sock's normal is (−dy, dx).
    ctx.moveTo(x + c.dy * half, y - c.dx * half);
    ctx.lineTo(x - c.dy * half, y + c.dx * half);
  }
  ctx.strokeStyle = colour;
  ctx.lineWidth = width;
  ctx.lineCap = 'butt';
  ctx.stroke();
}

function paintFrogEyes(ctx, acc, curves, indices, count, r, colour) {
  ctx.beginPath();
  for (let k = 0; k < count; k++) {
    const c = curves[indices[k]];
    if (hasGlove(acc, c)) continue;
    const s = c.s;
    const cx = c.px + c.dx * 6.2 * s;
    const cy = c.py + c.dy * 6.2 * s;
    for (let sg = -1; sg <= 1; sg += 2) {
      const ex = cx - sg * 2 * s * c.dy;
      const ey = cy + sg * 2 * s * c.dx;
      ctx.moveTo(ex + r * s, ey);
      ctx.arc(ex, ey, r * s, 0, 2 * PI);
    }
  }
  ctx.fillStyle = colour;
  ctx.fill();
}

/** A point `side` × `half` off the sock's centre line at u along it; written to `meshPoint`. */
function meshAt(c, u, side, half) {
  const v = 1 - u;
  let dx = 2 * v * (c.qx - c.px) + 2 * u * (c.tx - c.qx);
  let dy = 2 * v * (c.qy - c.py) + 2 * u * (c.ty - c.qy);
  const len = Math.sqrt(dx * dx + dy * dy) || 1;
  dx /= len;
  dy /= len;
  meshPoint.x = v * v * c.px + 2 * v * u * c.qx + u * u * c.tx - dy * half * side;
  meshPoint.y = v * v * c.py + 2 * v * u * c.qy + u * u * c.ty + dx * half * side;
}

const meshPoint = { x: 0, y: 0 };

function paintMesh(ctx, acc, curves, indices, count) {
  // Two zigzags in opposite phase make six diamonds along each sleeve.
  ctx.beginPath();
  for (let k = 0; k < count; k++) {
    const c = curves[indices[k]];
    if (hasGlove(acc, c)) continue;
    const half = 0.52 * 5.6 * c.s;
    for (let z = 0; z < 2; z++) {
      for (let i = 0; i <= 6; i++) {
        meshAt(c, i / 6, (i + z) % 2 === 0 ? 1 : -1, half);
        if (i === 0) ctx.moveTo(meshPoint.x, meshPoint.y);
        else ctx.lineTo(meshPoint.x, meshPoint.y);
      }
    }
  }
  ctx.strokeStyle = 'rgba(20,18,22,0.78)';
  ctx.lineWidth = 0.85 * curves[indices[0]].s;
  ctx.lineJoin = 'round';
  ctx.stroke();
}

function nailGradient(ctx) {
  const g = ctx.createLinearGradient(0, -4, 0, 4);
  g.addColorStop(0, '#FFE0EC');
  g.addColorStop(0.5, '#FF8FB8');
  g.addColorStop(1, '#FF4D8A');
  return g;
}

/** Rotation that turns the frame's +y along the tentacle's end (from its second control point). */
function tipAngle(c) {
  return Math.atan2(c.c2x - c.tx, c.ty - c.c2y);
}

/**
 * Almond nails 2.6 past every bare tip. The tips of a layer lie within a few units of one height,
 * so one frame at the first nail's height serves the nail gradient for all of them.
 */
function paintNails(ctx, acc, curves, indices, count) {
  const first = curves[indices[0]];
  const s = first.s;
  const y0 = first.ty;
  enterFrame(ctx, 0, y0, 0, s, s);
  ctx.beginPath();
  for (let k = 0; k < count; k++) {
    const c = curves[indices[k]];
    if (hasGlove(acc, c)) continue;
    const a = tipAngle(c);
    const x = (c.tx - 2.6 * s * Math.sin(a)) / s;
    const y = (c.ty - y0 + 2.6 * s * Math.cos(a)) / s;
    oval.x = x;
    oval.y = y;
    oval.rx = 2.7;
    oval.ry = 4;
    oval.rot = a;
    addOval(ctx);
  }
  ctx.fillStyle = cachedGradient(ctx, 'nail', nailGradient);
  ctx.fill();
  ctx.beginPath();
  for (let k = 0; k < count; k++) {
    const c = curves[indices[k]];
    if (hasGlove(acc, c)) continue;
    const a = tipAngle(c);
    const ca = Math.cos(a);
    const sa = Math.sin(a);
    // The highlight sits at (−0.8, −1.4) in the nail's own frame.
    const x = (c.tx - 2.6 * s * sa) / s - 0.8 * ca + 1.4 * sa;
    const y = (c.ty - y0 + 2.6 * s * ca) / s - 0.8 * sa - 1.4 * ca;
    oval.x = x;
    oval.y = y;
    oval.rx = 0.7;
    oval.ry = 1.4;
    oval.rot = a + 0.2;
    addOval(ctx);
  }
  ctx.fillStyle = 'rgba(255,255,255,0.78)';
  ctx.fill();
  leaveFrame(ctx, 0, y0, 0, s, s);
}

// A cartoon hand pointing down its frame's +y, thumb towards +x.
function buildHand(p) {
  p.moveTo(-4.2, -4);
  p.lineTo(4.2, -4);
  p.lineTo(4.2, -0.4);
  p.lineTo(-4.2, -0.4);
  p.closePath();
  p.moveTo(4.8, 3.6);
  p.ellipse(0, 3.6, 4.8, 3.6, 0, 0, 2 * PI);
  p.moveTo(6.6, 2.2);
  p.ellipse(5, 2.6, 1.8, 2.8, -0.7, 0, 2 * PI);
  for (let f = 0; f < 4; f++) {
    const a = -0.24 + (0.46 * f) / 3;
    const x = -3 + 2 * f;
    const y = 6.4;
    const ex = x - Math.sin(a) * 4;
    const ey = y + Math.cos(a) * 4;
    p.moveTo(x + 1.05, y);
    p.ellipse((x + ex) / 2, (y + ey) / 2, 1.05, 2.5, a, 0, 2 * PI);
  }
}

function buildStitches(p) {
  for (let k = -1; k <= 1; k++) {
    p.moveTo(1.6 * k, 1.6);
    p.lineTo(1.6 * k, 4.6);
  }
}

/** A glove on outer tentacle `c`, mirrored so that its thumb points inward. */
function paintGlove(ctx, c) {
  const s = c.s;
  const a = tipAngle(c);
  const m = c.index === 0 ? 1 : -1;
  enterFrame(ctx, c.tx, c.ty, a, s * m, s);
  const hand = cachedPath('glove', buildHand);
  // An outline stroked twice as wide and then filled over shows only outside the hand.
  ctx.strokeStyle = INK;
  ctx.lineWidth = 2.8;
  ctx.lineJoin = 'round';
  ctx.stroke(hand);
  ctx.fillStyle = COLORS.white;
  ctx.fill(hand);
  ctx.strokeStyle = 'rgba(29,26,23,0.35)';
  ctx.lineWidth = 0.7;
  ctx.stroke(cachedPath('gloveStitches', buildStitches));
  leaveFrame(ctx, c.tx, c.ty, a, s * m, s);
}

export function wearsTentacleItems(pet) {
  const a = pet.accessories;
  return !!(a && (a.whiteSocks || a.yellowSocks || a.fishnetSocks || a.pinkNails || a.glovesOnFeet));
}

/**
 * Socks (white, yellow, fishnet), then nails and gloves, on the tentacle curves
 * curves[indices[0 .. count − 1]]. Gloves go only on the outer tentacles, which then carry neither
 * socks nor nails.
 */
export function drawOnTentacles(ctx, pet, curves, indices, count) {
  const acc = pet.accessories;
  if (!acc || count <= 0) return;
  const s = curves[indices[0]].s;
  let bare = 0;
  for (let k = 0; k < count; k++) if (!hasGlove(acc, curves[indices[k]])) bare++;
  if (bare > 0 && (acc.whiteSocks || acc.yellowSocks || acc.fishnetSocks)) {
    for (let k = 0; k < count; k++) sockStretch(curves[indices[k]]);
    if (acc.whiteSocks) {
      paintSleeves(ctx, acc, curves, indices, count, 1.4, COLORS.white);
      paintCuffs(ctx, acc, curves, indices, count, 2.2 * s, 3.5 * s, 1.3 * s, INK);
      paintCuffs(ctx, acc, curves, indices, count, 4.4 * s, 3.5 * s, 1.3 * s, COLORS.orange);
    }
    if (acc.yellowSocks) {
      paintSleeves(ctx, acc, curves, indices, count, 1.6, '#F7E359');
      paintFrogEyes(ctx, acc, curves, indices, count, 1.75, '#6BBF4E');
      paintFrogEyes(ctx, acc, curves, indices, count, 0.95, '#141414');
    }
    if (acc.fishnetSocks) {
      paintSleeves(ctx, acc, curves, indices, count, 1.0, 'rgba(20,18,22,0.24)');
      paintMesh(ctx, acc, curves, indices, count);
      paintCuffs(ctx, acc, curves, indices, count, 1.1 * s, 3.3 * s, 2.2 * s, '#18161A');
    }
  }
  if (bare > 0 && acc.pinkNails) paintNails(ctx, acc, curves, indices, count);
  if (acc.glovesOnFeet) {
    for (let k = 0; k < count; k++) {
      const c = curves[indices[k]];
      if (c.index === 0 || c.index === 5) paintGlove(ctx, c);
    }
  }
}

// ---------------------------------------------------------------- raised arms

function armNailGradient(ctx) {
  const g = ctx.createLinearGradient(0, -7.5, 0, 0.5);
  g.addColorStop(0, '#FF6B9A');
  g.addColorStop(1, '#FFD1DF');
  return g;
}

function buildMitten(p) {
  p.moveTo(5.2, 0);
  p.ellipse(0, 0, 5.2, 6.2, 0, 0, 2 * PI);
  p.moveTo(-4.2 + 2.3 * Math.cos(-0.5), 1.2 + 2.3 * Math.sin(-0.5));
  p.ellipse(-4.2, 1.2, 2.3, 3.0, -0.5, 0, 2 * PI);
}

/**
 * The glove or nail at the tip of a raised arm at (x, y); `angle` turns the tip frame, whose −y
 * points out of the arm. Raised arms never carry socks.
 */
export function drawArmTip(ctx, pet, x, y, angle, s) {
  const acc = pet.accessories || {};
  if (!acc.glovesOnFeet && !acc.pinkNails) return;
  enterFrame(ctx, x, y, angle, s, s);
  if (acc.glovesOnFeet) {
    const m = cachedPath('mitten', buildMitten);
    ctx.strokeStyle = 'rgba(29,26,23,0.16)';
    ctx.lineWidth = 1.6;
    ctx.stroke(m);
    ctx.fillStyle = COLORS.white;
    ctx.fill(m);
  } else {
    ctx.beginPath();
    ctx.ellipse(0, -3.5, 2.6, 4, 0, 0, 2 * PI);
    ctx.fillStyle = cachedGradient(ctx, 'armNail', armNailGradient);
    ctx.fill();
  }
  leaveFrame(ctx, x, y, angle, s, s);
}

// The raised arm drawArm() draws, in page coordinates: numbers travel in this record because
// numbers handed to a call the optimizer does not inline are boxed on the heap.
const arm = { x0: 0, y0: 0, c1x: 0, c1y: 0, c2x: 0, c2y: 0, x1: 0, y1: 0, width: 7, s: 1, turn: 0 };

function strokeArm(ctx, pet) {
  const a = arm;
  ctx.beginPath();
  ctx.moveTo(a.x0, a.y0);
  ctx.bezierCurveTo(a.c1x, a.c1y, a.c2x, a.c2y, a.x1, a.y1);
  ctx.strokeStyle = COLORS.orange;
  ctx.lineWidth = a.width * a.s;
  ctx.lineCap = 'round';
  ctx.stroke();
  const acc = pet.accessories;
  if (acc && (acc.glovesOnFeet || acc.pinkNails)) {
    let dx = a.x1 - a.c2x;
    let dy = a.y1 - a.c2y;
    if (dx === 0 && dy === 0) {
      dx = a.x1 - a.x0;
      dy = a.y1 - a.y0;
    }
    drawArmTip(ctx, pet, a.x1, a.y1, Math.atan2(dx, -dy) + a.turn, a.s);
  }
}

/**
 * A raised arm: an orange cubic from (x0, y0) to (x1, y1), `width` design units wide with round
 * caps, and its tip accessory turned along the curve's end (plus `turn`).
 */
export function drawArm(ctx, pet, x0, y0, c1x, c1y, c2x, c2y, x1, y1, width, s, turn = 0) {
  arm.x0 = x0;
  arm.y0 = y0;
  arm.c1x = c1x;
  arm.c1y = c1y;
  arm.c2x = c2x;
  arm.c2y = c2y;
  arm.x1 = x1;
  arm.y1 = y1;
  arm.width = width;
  arm.s = s;
  arm.turn = turn;
  strokeArm(ctx, pet);
}
