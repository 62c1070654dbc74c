// Drawing of the effect particles, the sleep letters, the dizzy stars and the eat animation.
import { COLORS, INK } from './palette.js';
import { INK_BLOT_LIFE } from '../effects.js';
import { scaleOf } from '../model.js';
import { lerp, roundRectPath } from './util.js';

const TAU = 2 * Math.PI;

// Per-context paint that never changes: unit gradients.
const paints = new WeakMap();
function paintFor(ctx) {
  let p = paints.get(ctx);
  if (!p) {
    const bubble = ctx.createRadialGradient(-0.3, -0.3, 0.1, 0, 0, 1);
    bubble.addColorStop(0, 'rgba(255,255,255,0.95)');
    bubble.addColorStop(0.55, 'rgba(186,230,253,0.36)');
    bubble.addColorStop(1, 'rgba(125,211,252,0.62)');
    p = { bubble };
    paints.set(ctx, p);
  }
  return p;
}

// Font strings, one slot per kind of text, rebuilt only when its size changes (with the scale):
// building a key or the string itself every frame would allocate.
const fontSlots = {
  notes: { size: -1, family: '-apple-system, sans-serif', font: '' },
  letters: { size: -1, family: 'sans-serif', font: '' },
  stars: { size: -1, family: 'sans-serif', font: '' },
};

function font(slot, size) {
  if (slot.size !== size) {
    slot.size = size;
    slot.font = `bold ${Math.round(size * 100) / 100}px ${slot.family}`;
  }
  return slot.font;
}

let heartPath = null;
function unitHeart() {
  if (!heartPath) {
    heartPath = new Path2D();
    heartPath.moveTo(0, 0.4);
    heartPath.bezierCurveTo(-1, -0.5, -1.1, 0.8, 0, 1.45);
    heartPath.bezierCurveTo(1.1, 0.8, 1, -0.5, 0, 0.4);
    heartPath.closePath();
  }
  return heartPath;
}

function blotPaint(ctx, b) {
  if (b.paint && b.paint.ctx === ctx) return b.paint;
  const r = b.r;
  const splat = new Path2D();
  const L = b.lobes;
  const n = L.length / 2;
  splat.moveTo((L[2 * n - 2] + L[0]) / 2, (L[2 * n - 1] + L[1]) / 2);
  for (let k = 0; k < n; k++) {
    const j = (k + 1) % n;
    splat.quadraticCurveTo(L[2 * k], L[2 * k + 1], (L[2 * k] + L[2 * j]) / 2, (L[2 * k + 1] + L[2 * j + 1]) / 2);
  }
  splat.closePath();
  const spray = new Path2D();
  for (const d of b.spray) {
    spray.moveTo(d.x + Math.cos(d.angle) * d.rx, d.y + Math.sin(d.angle) * d.rx);
    spray.ellipse(d.x, d.y, d.rx, d.ry, d.angle, 0, TAU);
  }
  const gradient = ctx.createRadialGradient(-0.22 * r, -0.22 * r, 0.08 * r, 0, 0, 1.5 * r);
  gradient.addColorStop(0, '#1C2238');
  gradient.addColorStop(0.45, '#0B0D17');
  gradient.addColorStop(0.85, '#05060B');
  gradient.addColorStop(1, '#020205');
  const shine = new Path2D();
  shine.ellipse(-0.28 * r, -0.26 * r, 0.28 * r, 0.11 * r, -0.5, 0, TAU);
  const dot = new Path2D();
  dot.arc(-0.42 * r, -0.16 * r, Math.max(1.8, 0.065 * r), 0, TAU);
  b.paint = { ctx, splat, spray, gradient, shine, dot };
  return b.paint;
}

/** Ink blots: shoot out of the mouth in 0.16 s, stay, drip, fade over their last 3.45 s. */
export function drawInkBlots(ctx, pet) {
  const blots = pet.inkBlots;
  if (!blots || blots.length === 0) return;
  ctx.save();
  for (const b of blots) {
    const f = Math.min(1, b.age / 0.16);
    const e = 1 - (1 - f) * (1 - f) * (1 - f);
    const k = f < 1 ? 0.25 + 0.82 * e : 1;
    const p = blotPaint(ctx, b);
    const alpha = Math.max(0, Math.min(0.92, (1.65 * b.life) / INK_BLOT_LIFE));
    ctx.save();
    // lerp written out: numbers handed to a call the optimizer does not inline are boxed.
    ctx.translate(b.ox + (b.tx - b.ox) * e, b.oy + (b.ty - b.oy) * e);
    ctx.scale(k, k);
    ctx.globalAlpha = alpha;
    ctx.fillStyle = '#07080F';
    for (const d of b.drips) {
      if (d.len <= 3) continue;
      const top = 0.35 * b.r;
      const end = top + d.len;
      ctx.beginPath();
      ctx.moveTo(d.dx - 0.72 * d.w, top);
      ctx.lineTo(d.dx + 0.72 * d.w, top);
      ctx.lineTo(d.dx + 0.6 * d.w, end);
      ctx.lineTo(d.dx - 0.6 * d.w, end);
      ctx.closePath();
      ctx.moveTo(d.dx + 0.88 * d.w, end);
      ctx.arc(d.dx, end, 0.88 * d.w, 0, TAU);
      ctx.fill();
    }
    ctx.fillStyle = p.gradient;
    ctx.fill(p.splat);
    ctx.fillStyle = '#090B14';
    ctx.fill(p.spray);
    ctx.fillStyle = '#FFFFFF';
    ctx.globalAlpha = alpha * 0.28;
    for (const d of b.drips) {
      if (d.len <= b.r) continue; // still under the splat
      ctx.beginPath();
      ctx.arc(d.dx - 0.3 * d.w, 0.35 * b.r + d.len - 0.25 * d.w, 0.2 * d.w, 0, TAU);
      ctx.fill();
    }
    ctx.globalAlpha = alpha * 0.24;
    ctx.fill(p.shine);
    ctx.globalAlpha = alpha * 0.36;
    ctx.fill(p.dot);
    ctx.restore();
  }
  ctx.restore();
}

export function drawKeySparks(ctx, pet) {
  const sparks = pet.keySparks;
  if (!sparks || sparks.length === 0) return;
  ctx.save();
  ctx.fillStyle = COLORS.orange;
  for (const k of sparks) {
    ctx.globalAlpha = Math.max(0, (0.85 * k.life) / 0.4);
    ctx.beginPath();
    ctx.arc(k.x, k.y, k.r, 0, TAU);
    ctx.fill();
  }
  ctx.restore();
}

export function drawPatHearts(ctx, pet) {
  const hearts = pet.patHearts;
  if (!hearts || hearts.length === 0) return;
  const path = unitHeart();
  ctx.save();
  ctx.fillStyle = '#FF6B8B';
  for (const h of hearts) {
    ctx.globalAlpha = Math.max(0, Math.min(1, h.life / h.maxLife));
    ctx.save();
    ctx.translate(h.x, h.y);
    ctx.scale(h.size, h.size);
    ctx.fill(path);
    ctx.restore();
  }
  ctx.restore();
}

export function drawMouthBubbles(ctx, pet) {
  const bubbles = pet.mouthBubbles;
  if (!bubbles || bubbles.length === 0) return;
  const paint = paintFor(ctx);
  ctx.save();
  for (const b of bubbles) {
    const r = Math.max(0.1, b.r);
    ctx.globalAlpha = 0.72 * Math.max(0, Math.min(1, b.life / 0.6875));
    ctx.save();
    ctx.translate(b.x, b.y);
    ctx.scale(r, r);
    ctx.beginPath();
    ctx.arc(0, 0, 1, 0, TAU);
    ctx.fillStyle = paint.bubble;
    ctx.fill();
    ctx.strokeStyle = 'rgba(255,255,255,0.85)';
    ctx.lineWidth = 1.1 / r;
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(-0.32, -0.32, Math.max(1, 0.24 * r) / r, 0, TAU);
    ctx.fillStyle = COLORS.white;
    ctx.fill();
    ctx.restore();
  }
  ctx.restore();
}

export function drawConfettiNotesSmoke(ctx, pet) {
  const confetti = pet.confetti;
  const notes = pet.birthdayNotes;
  const smoke = pet.candleSmoke;
  const any = (confetti && confetti.length) || (notes && notes.length) || (smoke && smoke.length);
  if (!any) return;
  const s = scaleOf(pet);
  ctx.save();
  if (confetti) {
    for (const c of confetti) {
      ctx.globalAlpha = Math.max(0, Math.min(1, c.life / 0.8));
      ctx.save();
      ctx.translate(c.x, c.y);
      ctx.rotate(c.rot);
      ctx.fillStyle = c.color;
      ctx.fillRect(-c.w / 2, -c.h / 2, c.w, c.h);
      ctx.restore();
    }
  }
  if (notes && notes.length) {
    ctx.fillStyle = COLORS.orange;
    ctx.font = font(fontSlots.notes, 15 * s);
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    for (const n of notes) {
      ctx.globalAlpha = Math.max(0, Math.min(1, n.life / 0.7));
      ctx.fillText(n.symbol, n.x, n.y);
    }
  }
  if (smoke) {
    ctx.fillStyle = '#94A3B8';
    for (const p of smoke) {
      ctx.globalAlpha = Math.max(0, (0.42 * p.life) / 1.7);
      ctx.beginPath();
      ctx.arc(p.x, p.y, Math.max(0, p.r), 0, TAU);
      ctx.fill();
    }
  }
  ctx.restore();
}

/** Three Z letters rising from the head of a sleeping pet (`scale` 0.85 for the small ones). */
export function drawSleepLetters(ctx, pet, hx, hy, s, scale = 1) {
  const t = pet.time || 0;
  const k = s * scale;
  ctx.save();
  ctx.fillStyle = INK;
  ctx.font = font(fontSlots.letters, 13 * k);
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  for (let i = 0; i < 3; i++) {
    const p = (((0.55 * t + 0.33 * i) % 1) + 1) % 1;
    ctx.globalAlpha = Math.max(0, 0.8 * Math.sin(Math.PI * p));
    ctx.fillText('Z', hx + (36 + 13 * i + 16 * p) * k, hy - (28 + 11 * i + 24 * p) * k);
  }
  ctx.restore();
}

/** Three stars circling on a flat ellipse 40 above the head while dizzy. */
export function drawDizzyStars(ctx, pet, hx, hy, s) {
  const t = pet.time || 0;
  ctx.save();
  ctx.fillStyle = '#F5B82E';
  ctx.font = font(fontSlots.stars, 14 * s);
  ctx.textAlign = 'left';
  ctx.textBaseline = 'middle';
  for (let i = 0; i < 3; i++) {
    const a = 5.5 * t + (TAU * i) / 3;
    ctx.fillText('★', hx + 32 * s * Math.cos(a) - 5 * s, hy - 40 * s + 9 * s * Math.sin(a));
  }
  ctx.restore();
}

/** A paper sheet flies into the mouth, then crumbs burst out; (hx, hy) is the head centre. */
export function drawEatAnimation(ctx, pet, hx, hy, s) {
  const timer = pet.eatAnimTimer || 0;
  if (timer <= 0) return;
  const e = 2.4 - timer;
  ctx.save();
  if (e < 0.48) {
    const u = e / 0.48;
    const q = u * u;
    const k = lerp(s, 0.25 * s, q);
    ctx.translate(lerp(hx + 52 * s, hx, q), lerp(hy - 26 * s, hy + 11 * s, q));
    ctx.rotate(1.2 * u);
    ctx.scale(k, k);
    ctx.beginPath();
    roundRectPath(ctx, -12, -15, 24, 30, 3);
    ctx.fillStyle = COLORS.white;
    ctx.fill();
    ctx.strokeStyle = '#766E66';
    ctx.lineWidth = 1.6;
    ctx.stroke();
    ctx.beginPath();
    for (let i = 0; i < 3; i++) {
      ctx.moveTo(-7, -7 + 7 * i);
      ctx.lineTo(i === 2 ? 3 : 7, -7 + 7 * i);
    }
    ctx.strokeStyle = '#C8C2BA';
    ctx.lineWidth = 1.6;
    ctx.lineCap = 'round';
    ctx.stroke();
  } else if (e < 1.35) {
    const c = (e - 0.48) / 0.87;
    ctx.globalAlpha = Math.max(0, 1 - c);
    const size = 5 * s;
    for (let i = 0; i < 5; i++) {
      const a = -0.8 * Math.PI + 0.4 * i;
      const d = (14 + 38 * c) * s;
      const x = hx + d * Math.cos(a);
      const y = hy + 12 * s + 0.7 * d * Math.sin(a) + 24 * c * c * s;
      ctx.fillStyle = i % 2 === 0 ? COLORS.white : '#FFD166';
      ctx.fillRect(x - size / 2, y - size / 2, size, size);
    }
  }
  ctx.restore();
}
