// The elastic spine from hip to head, and the torso ribbon built on it.
import { REST_NECK } from '../constants.js';
import { COLORS } from './palette.js';
import { lerp } from './util.js';

const SPINE_SAMPLES = 21;

/** A spine record with its samples allocated once; computeElasticSpine refills it every frame. */
function createSpine() {
  const samples = [];
  for (let i = 0; i < SPINE_SAMPLES; i++)
    samples.push({ t: i / (SPINE_SAMPLES - 1), x: 0, y: 0, nx: 1, ny: 0, angle: 0, w: 0 });
  return { halfBase: 0, samples };
}

const sharedSpine = createSpine();

/**
 * Samples the torso's cubic from hip to head (page pixels) into `out` (a shared record by default).
 * It leaves the hip vertically and enters the head along the head's own down direction.
 */
export function computeElasticSpine(pet, hipX, hipY, headX, headY, s, out = sharedSpine) {
  const squash = pet.squash ?? 1;
  const dx = headX - hipX;
  const dy = headY - hipY;
  // Square roots written out: Math.hypot is a call the optimizer keeps, boxing its numbers.
  const dist = Math.sqrt(dx * dx + dy * dy) || 1;
  const k = Math.max(1, dist / (REST_NECK * s));
  const halfBase = 28 * s * (0.82 + 0.18 * squash);
  const halfMid = halfBase * Math.max(0.42, Math.pow(k, -0.32));
  const halfTop = halfBase * Math.max(0.74, Math.pow(k, -0.14));
  out.halfBase = halfBase;

  const exit = Math.min(0.45 * dist, Math.max(26, headY > hipY ? 54 : 32) * s);
  const enter = Math.min(0.38 * dist, 42 * s);
  const a = pet.headAngle || 0;
  const x0 = hipX;
  const y0 = hipY;
  const x1 = hipX;
  const y1 = hipY - exit;
  const x2 = headX - Math.sin(a) * enter;
  const y2 = headY + Math.cos(a) * enter;
  const x3 = headX;
  const y3 = headY;

  const samples = out.samples;
  for (let i = 0; i < SPINE_SAMPLES; i++) {
    const t = i / (SPINE_SAMPLES - 1);
    const u = 1 - t;
    const b0 = u * u * u;
    const b1 = 3 * u * u * t;
    const b2 = 3 * u * t * t;
    const b3 = t * t * t;
    // Derivative of the cubic.
    let tx = 3 * u * u * (x1 - x0) + 6 * u * t * (x2 - x1) + 3 * t * t * (x3 - x2);
    let ty = 3 * u * u * (y1 - y0) + 6 * u * t * (y2 - y1) + 3 * t * t * (y3 - y2);
    const len = Math.sqrt(tx * tx + ty * ty);
    if (len > 1e-9) {
      tx /= len;
      ty /= len;
    } else {
      tx = 0;
      ty = -1;
    }
    const sample = samples[i];
    sample.t = t;
    sample.x = b0 * x0 + b1 * x1 + b2 * x2 + b3 * x3;
    sample.y = b0 * y0 + b1 * y1 + b2 * y2 + b3 * y3;
    sample.nx = -ty;
    sample.ny = tx;
    sample.angle = Math.atan2(ty, tx) + Math.PI / 2;
    const bulge = Math.sin(Math.PI * t);
    sample.w = t < 0.5 ? lerp(halfBase, halfMid, bulge) : lerp(halfTop, halfMid, bulge);
  }
  return out;
}

/** One filled orange outline along the spine, with a slightly rounded bottom; never stroked. */
export function drawElasticTorso(ctx, spine, hipX, hipY, s) {
  const samples = spine.samples;
  ctx.beginPath();
  for (let i = 0; i < samples.length; i++) {
    const p = samples[i];
    if (i === 0) ctx.moveTo(p.x - p.nx * p.w, p.y - p.ny * p.w);
    else ctx.lineTo(p.x - p.nx * p.w, p.y - p.ny * p.w);
  }
  for (let i = samples.length - 1; i >= 0; i--) {
    const p = samples[i];
    ctx.lineTo(p.x + p.nx * p.w, p.y + p.ny * p.w);
  }
  const hip = samples[0];
  ctx.quadraticCurveTo(hipX, hipY + 3 * s, hip.x - hip.nx * hip.w, hip.y - hip.ny * hip.w);
  ctx.closePath();
  ctx.fillStyle = COLORS.orange;
  ctx.fill();
}
