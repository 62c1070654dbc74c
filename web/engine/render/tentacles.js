// The six tentacles: travelling wave when free, splayed flat when pinned, lag behind motion.
import { COLORS } from './palette.js';
import { clamp, jumpRopeActive } from '../model.js';
import { lerp } from './util.js';
import { drawMermaidTail, drawTentacleItems, hasTentacleItems } from './outfits.js';
import { raisedLimbAlpha } from './props.js';

// The six tentacles' curves, refilled every frame; the sock fields are the worn items' (outfits).
const curves = [];
for (let i = 0; i < 6; i++) {
  curves.push({
    index: i,
    s: 1,
    bx: 0,
    by: 0,
    c1x: 0,
    c1y: 0,
    c2x: 0,
    c2y: 0,
    tx: 0,
    ty: 0,
    px: 0,
    py: 0,
    qx: 0,
    qy: 0,
    dx: 0,
    dy: 1,
  });
}
// Indices of the tentacles stroked together, and of the one fading tentacle being drawn.
const together = [0, 0, 0, 0, 0, 0];
const single = [0];

/** Which outer tentacles a pose prop raises instead (bit 0: index 0, bit 1: index 5). */
export function liftedTentacles(pet) {
  if (pet.isDragging || pet.isAirborne) return 0;
  const mode = pet.mode;
  if ((pet.typingBlend || 0) > 0.35) return 3;
  if (
    mode === 'skeptical' ||
    mode === 'heart' ||
    mode === 'fortuneBox' ||
    pet.sticksMonkOverride ||
    jumpRopeActive(pet)
  ) {
    return 3;
  }
  if (mode === 'offwork' || pet.chatState === 'thinking') return 2;
  if (mode === 'cocktail' || mode === 'wangzai') return 1;
  return 0;
}

function tentacleCurve(pet, i, hipX, hipY, s, h, lag) {
  const curve = curves[i];
  curve.s = s;
  const norm = (i - 2.5) / 2.5;
  const bx = hipX - h + 2.8 * s + ((2 * h - 5.6 * s) * i) / 5;
  const by = hipY - 3 * s;
  curve.bx = bx;
  curve.by = by;
  if (pet.isPinned) {
    const splay = 7.5 * norm * s;
    const tx = bx + splay;
    const ty = pet.y;
    curve.c1x = bx + 0.25 * splay;
    curve.c1y = by + 0.38 * (ty - by);
    curve.c2x = tx - 0.12 * splay;
    curve.c2y = by + 0.78 * (ty - by);
    curve.tx = tx;
    curve.ty = ty;
    return curve;
  }
  const phase = (pet.legPhase || 0) + 0.72 * i;
  const amp = lerp(pet.isWalking ? 4.6 : 2.6, 8.5, pet.danceBlend || 0) * s;
  const mid = amp * Math.sin(phase);
  const tipWave = 1.15 * amp * Math.sin(phase - 1.1);
  const length = (70 + 2.2 * Math.sin(0.8 * phase)) * s;
  const flare = (5.2 * norm + (i === 0 ? -4.5 : i === 5 ? 4.5 : 0)) * s;
  curve.tx = bx + flare + lag + tipWave;
  curve.ty = by + length;
  curve.c1x = bx + 0.25 * lag + 0.5 * mid;
  curve.c1y = by + 0.36 * length;
  curve.c2x = bx + 0.68 * flare + 0.7 * lag + mid;
  curve.c2y = by + 0.76 * length;
  return curve;
}

function drawFadingTentacle(ctx, pet, c, alpha, items) {
  const alpha0 = ctx.globalAlpha;
  ctx.globalAlpha = alpha0 * alpha;
  ctx.beginPath();
  ctx.moveTo(c.bx, c.by);
  ctx.bezierCurveTo(c.c1x, c.c1y, c.c2x, c.c2y, c.tx, c.ty);
  ctx.stroke();
  if (items) {
    single[0] = c.index;
    drawTentacleItems(ctx, pet, curves, single, 1);
  }
  ctx.globalAlpha = alpha0;
}

/**
 * Draws the tentacles of `layerFilter` ("all", "inner" or "outer") from the hip line; a raised
 * tentacle is left to its pose prop, and a worn mermaid tail takes the inner four's place.
 */
export function drawSquidTentacles(pet, ctx, hipX, hipY, s, halfBase, layerFilter = 'all') {
  const h = halfBase || 28 * s;
  const lifted = liftedTentacles(pet);
  let first = 0;
  let last = 5;
  let skipInner = layerFilter === 'outer';
  if (layerFilter === 'inner') {
    first = 1;
    last = 4;
  }
  const acc = pet.accessories || {};
  if (acc.mermaidTail && layerFilter !== 'outer' && drawMermaidTail(ctx, pet, hipX, hipY, s)) skipInner = true;
  const lag = clamp(-0.16 * (pet.moveVelX || 0), -20, 20) * s;
  const items = hasTentacleItems(pet);

  ctx.strokeStyle = COLORS.orange;
  ctx.lineWidth = 5.6 * s;
  ctx.lineCap = 'round';
  // A lifted tentacle stays on the ground, fading out, until its raised copy is fully drawn.
  const fadeLeft = lifted & 1 ? 1 - raisedLimbAlpha(pet, 0) : 1;
  const fadeRight = lifted & 2 ? 1 - raisedLimbAlpha(pet, 5) : 1;
  let count = 0;
  ctx.beginPath();
  for (let i = first; i <= last; i++) {
    const outer = i === 0 || i === 5;
    if (!outer && skipInner) continue;
    const fade = i === 0 ? fadeLeft : i === 5 ? fadeRight : 1;
    if (fade <= 0.001) continue;
    const c = tentacleCurve(pet, i, hipX, hipY, s, h, lag);
    if (fade < 1) continue;
    together[count++] = i;
    ctx.moveTo(c.bx, c.by);
    ctx.bezierCurveTo(c.c1x, c.c1y, c.c2x, c.c2y, c.tx, c.ty);
  }
  ctx.stroke();
  if (items && count > 0) drawTentacleItems(ctx, pet, curves, together, count);
  // A lifted tentacle still on the ground, fading out as its raised copy fades in.
  if (fadeLeft > 0.001 && fadeLeft < 1 && first === 0) fadeTentacle(ctx, pet, curves[0], fadeLeft, items);
  if (fadeRight > 0.001 && fadeRight < 1 && last === 5) fadeTentacle(ctx, pet, curves[5], fadeRight, items);
}

function fadeTentacle(ctx, pet, c, alpha, items) {
  ctx.strokeStyle = COLORS.orange;
  ctx.lineWidth = 5.6 * c.s;
  ctx.lineCap = 'round';
  drawFadingTentacle(ctx, pet, c, alpha, items);
}
