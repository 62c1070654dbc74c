// What a tucked-in pet holds or raises: the side action's arm and props, the mini laptop and the
// glove or nail at the tip of a raised arm. Local frames in design units (the caller scales by s).
import { COLORS, INK } from './palette.js';
import { lerp } from './util.js';

const AMBER = 'rgba(255,198,108,0.88)';
const STEM = '#F3ECE2';
const LIME = '#7ED957';

// Shapes fixed in their local frames, built on first use.
let shapes = null;

function buildShapes() {
  // The lid from behind: 52 wide at the hinge (y = 0), 58 at the top, 33.5 high.
  const lid = new Path2D();
  lid.moveTo(-26, 0);
  lid.lineTo(26, 0);
  lid.lineTo(29, -33.5);
  lid.lineTo(-29, -33.5);
  lid.closePath();

  // The maker's mark: a round fruit with a leaf, 16.5 up the lid.
  const logo = new Path2D();
  logo.arc(0, -16.5, 3.4, 0, 2 * Math.PI);
  logo.moveTo(0.6, -20.4);
  logo.ellipse(1.6, -21.6, 1.1, 2, 0.6, 0, 2 * Math.PI);

  // The cocktail glass, foot at the origin: a cone bowl 20 wide on a short stem.
  const bowl = new Path2D();
  bowl.moveTo(-10, -21);
  bowl.lineTo(10, -21);
  bowl.lineTo(1.2, -9);
  bowl.lineTo(-1.2, -9);
  bowl.closePath();
  const stem = new Path2D();
  stem.rect(-0.9, -9.5, 1.8, 9);
  stem.ellipse(0, -0.6, 5.4, 1.5, 0, 0, 2 * Math.PI);

  // Mitten and thumb, around the tip.
  const mitten = new Path2D();
  mitten.ellipse(0, 0, 5.2, 6.2, 0, 0, 2 * Math.PI);
  mitten.moveTo(-4.2 + 2.3, 1.2);
  mitten.ellipse(-4.2, 1.2, 2.3, 3.0, -0.5, 0, 2 * Math.PI);

  const nail = new Path2D();
  nail.ellipse(0, -3.5, 2.6, 4.0, 0, 0, 2 * Math.PI);
  return { lid, logo, bowl, stem, mitten, nail };
}

function getShapes() {
  if (!shapes) shapes = buildShapes();
  return shapes;
}

// Gradients in fixed local frames: one set per context serves every frame.
const paints = new WeakMap();
function paintFor(ctx) {
  let p = paints.get(ctx);
  if (!p) {
    const lid = ctx.createLinearGradient(0, -33.5, 0, 0);
    lid.addColorStop(0, '#EDF0F5');
    lid.addColorStop(0.55, '#D7DCE4');
    lid.addColorStop(1, '#B6BEC9');
    const nail = ctx.createLinearGradient(0, -7.5, 0, 0.5);
    nail.addColorStop(0, '#FF6B9A');
    nail.addColorStop(1, '#FFD1DF');
    p = { lid, nail };
    paints.set(ctx, p);
  }
  return p;
}

/** The glove, else the nail, at a raised arm's tip (x, y) turned by `angle`; nothing when bare. */
export function drawArmTip(ctx, pet, x, y, angle) {
  const acc = pet.accessories || {};
  if (!acc.glovesOnFeet && !acc.pinkNails) return;
  const sh = getShapes();
  ctx.save();
  ctx.translate(x, y);
  ctx.rotate(angle);
  if (acc.glovesOnFeet) {
    ctx.fillStyle = COLORS.white;
    ctx.fill(sh.mitten);
    ctx.globalAlpha *= 0.16;
    ctx.strokeStyle = INK;
    ctx.lineWidth = 1;
    ctx.stroke(sh.mitten);
  } else {
    ctx.fillStyle = paintFor(ctx).nail;
    ctx.fill(sh.nail);
  }
  ctx.restore();
}

function armStroke(ctx, width) {
  ctx.strokeStyle = COLORS.orange;
  ctx.lineWidth = width;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.stroke();
}

/** The mini cocktail glass with its foot at (x, y), turned by `angle`. */
function drawMiniCocktail(ctx, x, y, angle) {
  const sh = getShapes();
  ctx.save();
  ctx.translate(x, y);
  ctx.rotate(angle);
  ctx.fillStyle = STEM;
  ctx.fill(sh.stem);
  ctx.fillStyle = AMBER;
  ctx.fill(sh.bowl);
  ctx.beginPath();
  ctx.moveTo(-10, -21);
  ctx.lineTo(10, -21);
  ctx.strokeStyle = COLORS.white;
  ctx.lineWidth = 1.4;
  ctx.lineCap = 'round';
  ctx.stroke();
  // A lime slice sitting on the rim.
  ctx.beginPath();
  ctx.arc(8, -21, 4, Math.PI, 2 * Math.PI);
  ctx.closePath();
  ctx.fillStyle = LIME;
  ctx.fill();
  ctx.restore();
}

/**
 * The mini laptop seen from behind, its hinge centred at (x, y), at scale `k` and turned by
 * `angle`: the keyboard's front edge, the lid with its highlight and the maker's mark.
 */
export function drawMiniPeekLaptop(ctx, x, y, k, angle) {
  const sh = getShapes();
  ctx.save();
  ctx.translate(x, y);
  ctx.rotate(angle);
  ctx.scale(k, k);
  ctx.fillStyle = '#9EA5B0';
  ctx.fillRect(-29, 0, 58, 4);
  ctx.fillStyle = paintFor(ctx).lid;
  ctx.fill(sh.lid);
  ctx.strokeStyle = '#6D7480';
  ctx.lineWidth = 1.2;
  ctx.lineJoin = 'round';
  ctx.stroke(sh.lid);
  ctx.beginPath();
  ctx.moveTo(-27, -32.2);
  ctx.lineTo(27, -32.2);
  ctx.strokeStyle = 'rgba(255,255,255,0.85)';
  ctx.lineWidth = 1.1;
  ctx.stroke();
  ctx.fillStyle = COLORS.white;
  ctx.fill(sh.logo);
  ctx.restore();
}

// The small Z letters' font, rebuilt only when the scale changes.
const letterFont = { size: -1, font: '' };

/**
 * The sleep letters at scale 0.85 around the point (x, y), drifting up and away from the edge:
 * towards σ, so that a pet tucked into a right-hand edge keeps them on its visible side.
 */
export function drawSideSleepLetters(ctx, pet, x, y, sigma) {
  const t = pet.time || 0;
  const k = 0.85;
  if (letterFont.size !== k) {
    letterFont.size = k;
    letterFont.font = `bold ${13 * k}px sans-serif`;
  }
  ctx.save();
  ctx.fillStyle = INK;
  ctx.font = letterFont.font;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  for (let i = 0; i < 3; i++) {
    const p = (((0.55 * t + 0.33 * i) % 1) + 1) % 1;
    ctx.globalAlpha = Math.max(0, 0.8 * Math.sin(Math.PI * p));
    ctx.fillText('Z', x + sigma * (36 + 13 * i + 16 * p) * k, y - (28 + 11 * i + 24 * p) * k);
  }
  ctx.restore();
}

/** Seconds of hello or idle wave still to run. */
export function remainingWave(pet) {
  const stored = pet.sideAction === 'wave' ? pet.sideActionTimer || 0 : 0;
  return Math.max(pet.clingWaveTimer || 0, pet.perchWaveTimer || 0, stored);
}

/**
 * The side action's arm or prop in the tucked posture's frame (origin at the hip point, page
 * pixels; σ = +1 when the pet leans out to the right).
 */
export function drawSidePeekActionArmAndProps(pet, ctx, sigma, s, action) {
  const t = pet.time || 0;
  ctx.save();
  ctx.scale(s, s);
  switch (action) {
    case 'wave': {
      // The arm sinks during the last 0.45 s.
      const u = Math.min(1, remainingWave(pet) / 0.45);
      const o = 6 * u * Math.sin(10.5 * t);
      const tx = lerp(6 * sigma, 42 * sigma, u) + 0.35 * o;
      const ty = lerp(12, -2, u) + o;
      ctx.beginPath();
      ctx.moveTo(6 * sigma, 2);
      ctx.bezierCurveTo(4 * sigma, 28 * u, 32 * sigma * u, 30 * u, tx, ty);
      armStroke(ctx, 7.2);
      drawArmTip(ctx, pet, tx, ty, 0.35 * sigma);
      break;
    }
    case 'drink': {
      const ty = -30 + 3 * Math.sin(4.2 * t);
      ctx.beginPath();
      ctx.moveTo(8 * sigma, 4);
      ctx.quadraticCurveTo(34 * sigma, 6, 26 * sigma, ty);
      armStroke(ctx, 7.2);
      drawArmTip(ctx, pet, 26 * sigma, ty, 0.2 * sigma);
      drawMiniCocktail(ctx, 26 * sigma + 4 * sigma, ty - 8, -0.15 * sigma);
      break;
    }
    case 'scratch': {
      const r = 4.5 * Math.sin(14 * t);
      const tx = 10 * sigma + r;
      const ty = -88 + 0.3 * Math.abs(r);
      ctx.beginPath();
      ctx.moveTo(10 * sigma, -4);
      ctx.bezierCurveTo(42 * sigma, -14, 44 * sigma, -72, tx, ty);
      armStroke(ctx, 7.0);
      drawArmTip(ctx, pet, tx, ty, -0.6 * sigma);
      break;
    }
    case 'yawn': {
      const ty = -44 + 1.8 * Math.sin(5 * t);
      ctx.beginPath();
      ctx.moveTo(10 * sigma, 4);
      ctx.quadraticCurveTo(30 * sigma, -12, 6 * sigma, ty);
      armStroke(ctx, 6.8);
      drawArmTip(ctx, pet, 6 * sigma, ty, 0);
      break;
    }
    case 'sleep':
      drawSideSleepLetters(ctx, pet, 12 * sigma, -84, sigma);
      break;
    case 'typing':
      drawMiniPeekLaptop(ctx, 16 * sigma, 14 + 0.56 * Math.sin(18 * t), 1.15, -0.08 * sigma);
      break;
    default:
      // Petted, blep, smug, skeptical and idle show on the face alone.
      break;
  }
  ctx.restore();
}
