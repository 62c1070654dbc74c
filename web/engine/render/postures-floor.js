// The floor postures: lying flat, and hiding in the orange box with the head poking out.
import { COLORS, INK } from './palette.js';
import { computeElasticSpine, drawElasticTorso } from './spine.js';
import { drawSquidTentacles } from './tentacles.js';
import { drawTHeadAndFace } from './head.js';
import { drawBodyGarments, drawNeckwear } from './outfits.js';
import {
  drawConfettiNotesSmoke,
  drawEatAnimation,
  drawInkBlots,
  drawKeySparks,
  drawMouthBubbles,
  drawPatHearts,
} from './effects-draw.js';
import { lerp, roundRectPath, smoothstep } from './util.js';

const BOX_BACK = '#B84018';

// Box shapes fixed in the box's frame (origin on the floor), built on first use.
let boxShapes = null;

function getBoxShapes() {
  if (!boxShapes) {
    const front = new Path2D();
    roundRectPath(front, -47, -54, 94, 56, 6);
    const lid = new Path2D();
    lid.moveTo(-51, 0);
    lid.lineTo(51, 0);
    lid.lineTo(39, -15);
    lid.lineTo(-39, -15);
    lid.closePath();
    boxShapes = { front, lid };
  }
  return boxShapes;
}

function floorShadow(ctx, x, y, rx, ry, alpha) {
  ctx.beginPath();
  ctx.ellipse(x, y, rx, ry, 0, 0, 2 * Math.PI);
  ctx.globalAlpha = alpha;
  ctx.fillStyle = INK;
  ctx.fill();
  ctx.globalAlpha = 1;
}

/** Effects that float over whatever posture is drawn. */
function drawOverlays(pet, ctx, hx, hy, s) {
  drawKeySparks(ctx, pet);
  drawPatHearts(ctx, pet);
  drawMouthBubbles(ctx, pet);
  drawConfettiNotesSmoke(ctx, pet);
  drawEatAnimation(ctx, pet, hx, hy, s);
  drawInkBlots(ctx, pet);
}

const head = { x: 0, y: 0 };

/** Tipped over to its right, head towards the screen's left, tentacles still waving. */
export function drawLieFlatMode(pet, ctx, s, blend) {
  const u = smoothstep(blend);
  const x = pet.x;
  const y = pet.y;
  floorShadow(ctx, x, y + lerp(6, 4, u) * s, lerp(38, 70, u) * s, lerp(6, 8, u) * s, 0.08);

  const px = x - 10 * u * s;
  const py = lerp(y - 98 * s + (pet.hoverFloat || 0), y - 34 * s, u);
  const angle = -0.36 * Math.PI * u;
  const pinned = pet.isPinned;
  const headAngle = pet.headAngle;
  // Lying flat has no splayed pinned tentacles and no head tilt.
  pet.isPinned = false;
  pet.headAngle = 0;
  try {
    ctx.save();
    ctx.translate(px, py);
    ctx.rotate(angle);
    const hipY = 26 * s;
    const headY = -30 * s;
    const spine = computeElasticSpine(pet, 0, hipY, 0, headY, s);
    const acc = pet.accessories || {};
    const maid = acc.maidOutfit && !pet.sticksMonkOverride;
    drawSquidTentacles(pet, ctx, 0, hipY, s, spine.halfBase, maid ? 'inner' : 'all');
    drawElasticTorso(ctx, spine, 0, hipY, s);
    drawBodyGarments(ctx, pet, spine, 0, hipY, 0, headY, s);
    if (maid) drawSquidTentacles(pet, ctx, 0, hipY, s, spine.halfBase, 'outer');
    drawNeckwear(ctx, pet, spine, 0, hipY, s);
    ctx.translate(0, headY);
    drawTHeadAndFace(pet, ctx, s);
    ctx.restore();
  } finally {
    pet.isPinned = pinned;
    pet.headAngle = headAngle;
  }
  const c = Math.cos(angle);
  const n = Math.sin(angle);
  head.x = px + 30 * s * n;
  head.y = py - 30 * s * c;
  drawOverlays(pet, ctx, head.x, head.y, s);
}

/** In the box: the back wall, the head sinking in and bobbing, the front and the floating lid. */
export function drawBoxMode(pet, ctx, s, blend) {
  const u = smoothstep(blend);
  const t = pet.time || 0;
  const sh = getBoxShapes();
  const sx = lerp(0.82, 1, u);
  const sy = Math.max(0.05, u);
  const h = lerp(-128, -66 + 4.5 * Math.sin(2.5 * t), u);
  const headAngle = pet.headAngle;
  pet.headAngle = 0;
  try {
    ctx.save();
    ctx.translate(pet.x, pet.y);
    ctx.scale(s, s);
    floorShadow(ctx, 0, 4, lerp(38, 56, u), lerp(6, 8, u), 0.09);

    ctx.save();
    ctx.globalAlpha = u;
    ctx.scale(sx, sy);
    ctx.fillStyle = BOX_BACK;
    ctx.fillRect(-45, -72, 90, 26);
    ctx.restore();

    const top = h + 10;
    const height = Math.max(12, -2 - top);
    ctx.beginPath();
    roundRectPath(ctx, -22, -2 - height, 44, height, 6);
    ctx.fillStyle = COLORS.orange;
    ctx.fill();

    ctx.save();
    ctx.translate(0, h);
    drawTHeadAndFace(pet, ctx, lerp(1, 0.88, u));
    ctx.restore();

    ctx.save();
    ctx.globalAlpha = u;
    ctx.scale(sx, sy);
    ctx.fillStyle = COLORS.orange;
    ctx.fill(sh.front);
    ctx.strokeStyle = COLORS.orangeDark;
    ctx.lineWidth = 1.8;
    ctx.lineJoin = 'round';
    ctx.stroke(sh.front);
    ctx.translate(0, -84 + 3 * Math.sin(2.5 * t));
    ctx.fillStyle = COLORS.orangeLight;
    ctx.fill(sh.lid);
    ctx.stroke(sh.lid);
    ctx.restore();
    ctx.restore();
  } finally {
    pet.headAngle = headAngle;
  }
  drawOverlays(pet, ctx, pet.x, pet.y + h * s, s);
}
