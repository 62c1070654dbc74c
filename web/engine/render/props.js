// Foreground pose props and their raised limbs, the mystic aura and the jump rope's places. Each
// prop is drawn in page coordinates around the hip and head points, its fixed parts in a local
// frame (design units) so that their outlines and gradients are built once.
import { COLORS } from './palette.js';
import {
  cachedGradient,
  cachedPath,
  addCircle,
  addSparkle,
  addTurnedEllipse,
  enterFrame,
  leaveFrame,
} from './outfit-paint.js';
import { drawArm } from './outfits.js';
import { canSip, cocktailSip } from '../sips.js';
import { jumpRopeActive } from '../model.js';
import { lerp, roundRectPath, smoothstep } from './util.js';

const PI = Math.PI;
const TAU = 2 * PI;

// ---------------------------------------------------------------- which props show

// Opacity of each pose prop this frame (0: not drawn); filled by poseProps().
const shown = {
  legs: 0,
  laptop: 0,
  cocktail: 0,
  can: 0,
  ball: 0,
  fish: 0,
  cake: 0,
  thinking: 0,
  teacups: 0,
  heart: 0,
  wave: 0,
};

/** Fills and returns the opacity of every pose prop; none while dragged or airborne. */
export function poseProps(pet) {
  const free = !pet.isDragging && !pet.isAirborne;
  const mode = pet.mode;
  const typing = pet.typingBlend || 0;
  const held = free && typing < 0.2;
  const pose = smoothstep(pet.poseBlend ?? 1);
  const mysticFade = pet.mysticFade || 0;
  const monk = !!pet.sticksMonkOverride;
  const cake = !!pet.birthdayCakeActive;
  const thinking = pet.chatState === 'thinking';
  shown.legs = free && mode === 'skeptical' ? pose : 0;
  shown.laptop = free && typing > 0.02 ? Math.min(1, typing) : 0;
  shown.cocktail = held && mode === 'cocktail' ? pose : 0;
  shown.can = held && mode === 'wangzai' ? pose : 0;
  shown.ball =
    held && (mode === 'fortuneBox' || mysticFade > 0.01) && !thinking && (mode === 'fortuneBox' || !pet.mysticAura)
      ? Math.min(1, mysticFade)
      : 0;
  shown.fish = held && monk ? 1 : 0;
  shown.cake = held && cake ? 1 : 0;
  shown.thinking = held && thinking && mode !== 'fortuneBox' && !monk && !cake ? 1 : 0;
  shown.teacups = free && mode === 'zen' ? pose : 0;
  shown.heart = free && mode === 'heart' ? pose : 0;
  shown.wave = free && mode === 'offwork' ? 1 : 0;
  return shown;
}

/**
 * Opacity of the raised limb a pose prop draws in place of outer tentacle `index` (0 or 5): the
 * tentacle on the ground fades out as its raised copy fades in, so no pose leaves a gap.
 */
export function raisedLimbAlpha(pet, index) {
  // The rope's own arms are both outer tentacles, raised to hold the handles.
  if (jumpRopeActive(pet)) return 1;
  const p = poseProps(pet);
  const both = Math.max(p.legs, p.laptop, p.ball, p.fish, p.heart);
  return Math.min(1, index === 0 ? Math.max(both, p.cocktail, p.can) : Math.max(both, p.thinking, p.wave));
}

function drawProp(draw, alpha, ctx, pet, hipX, hipY, headX, headY, s) {
  if (alpha <= 0) return;
  // Each prop leaves the transform as it found it; the opacity is put back here.
  const alpha0 = ctx.globalAlpha;
  ctx.globalAlpha = alpha0 * alpha;
  draw(ctx, pet, hipX, hipY, headX, headY, s, pet.time || 0);
  ctx.globalAlpha = alpha0;
}

/** The pose props over the head, in their fixed order. */
export function drawPoseProps(ctx, pet, hipX, hipY, headX, headY, s) {
  const p = poseProps(pet);
  drawProp(drawCrossedLegs, p.legs, ctx, pet, hipX, hipY, headX, headY, s);
  drawProp(drawLaptopAndArms, p.laptop, ctx, pet, hipX, hipY, headX, headY, s);
  drawProp(drawCocktailArm, p.cocktail, ctx, pet, hipX, hipY, headX, headY, s);
  drawProp(drawDrinkCanArm, p.can, ctx, pet, hipX, hipY, headX, headY, s);
  drawProp(drawCrystalBall, p.ball, ctx, pet, hipX, hipY, headX, headY, s);
  drawProp(drawWoodenFish, p.fish, ctx, pet, hipX, hipY, headX, headY, s);
  drawProp(drawBirthdayCake, p.cake, ctx, pet, hipX, hipY, headX, headY, s);
  drawProp(drawThinkingArm, p.thinking, ctx, pet, hipX, hipY, headX, headY, s);
  drawProp(drawTeacups, p.teacups, ctx, pet, hipX, hipY, headX, headY, s);
  drawProp(drawHeartTentacles, p.heart, ctx, pet, hipX, hipY, headX, headY, s);
  drawProp(drawWavingTentacle, p.wave, ctx, pet, hipX, hipY, headX, headY, s);
}

// ---------------------------------------------------------------- crossed legs

export function drawCrossedLegs(ctx, pet, hipX, hipY, headX, headY, s) {
  const mx = (hipX + headX) / 2;
  const cy = (hipY + headY) / 2 + 14 * s;
  for (let sg = -1; sg <= 1; sg += 2) {
    drawArm(
      ctx,
      pet,
      hipX + sg * 24 * s,
      hipY - 2 * s,
      hipX + sg * 40 * s,
      cy + 18 * s,
      mx + sg * 16 * s,
      cy + 9 * s,
      mx - sg * 15 * s,
      cy - 5 * s,
      7,
      s,
    );
  }
  ctx.beginPath();
  ctx.moveTo(mx - 2.5 * s, cy - 2 * s);
  ctx.quadraticCurveTo(mx + 1 * s, cy + 1 * s, mx + 2 * s, cy + 5 * s);
  ctx.strokeStyle = COLORS.orangeDark;
  ctx.lineWidth = 1.4 * s;
  ctx.lineCap = 'round';
  ctx.stroke();
}

// ---------------------------------------------------------------- laptop

function deckGradient(ctx) {
  const g = ctx.createLinearGradient(0, -2.6, 0, 2.6);
  g.addColorStop(0, '#9DA4AD');
  g.addColorStop(1, '#D8DEE6');
  return g;
}

function lidGradient(ctx) {
  const g = ctx.createLinearGradient(0, -37, 0, -2);
  g.addColorStop(0, '#D4DAE2');
  g.addColorStop(1, '#9AA3AF');
  return g;
}

function logoGlowGradient(ctx) {
  const g = ctx.createRadialGradient(0, 0, 1, 0, 0, 10);
  g.addColorStop(0, 'rgba(255,255,255,0.75)');
  g.addColorStop(1, 'rgba(255,255,255,0)');
  return g;
}

function screenGlowGradient(ctx) {
  const g = ctx.createRadialGradient(0, 14, 2, 0, 10, 42);
  g.addColorStop(0, 'rgba(140,196,255,0.26)');
  g.addColorStop(1, 'rgba(140,196,255,0)');
  return g;
}

// The maker's mark: a five-petal flower.
function buildLogo(p) {
  for (let k = 0; k < 5; k++) {
    const a = -PI / 2 + (k * TAU) / 5;
    addCircle(p, 2.9 * Math.cos(a), 2.9 * Math.sin(a), 2.1);
  }
  addCircle(p, 0, 0, 1.9);
}

function buildLid(p) {
  roundRectPath(p, -31, -37, 62, 35, 3.5);
}

export function drawLaptopAndArms(ctx, pet, hipX, hipY, headX, headY, s, t) {
  const blend = Math.min(1, pet.typingBlend || 0);
  const deckY = hipY + 18 * s + 20 * s * (1 - blend);
  const k = (pet.typingIntensity || 0) > 0.65 ? 32 : 16;
  const tap = 5.2 * Math.sin(k * t) * s;

  // Screen light on the face.
  enterFrame(ctx, headX, headY, 0, s, s);
  ctx.fillStyle = cachedGradient(ctx, 'screenGlow', screenGlowGradient);
  ctx.fillRect(-50, -36, 100, 100);
  leaveFrame(ctx, headX, headY, 0, s, s);

  for (let sg = -1; sg <= 1; sg += 2) {
    const tp = sg < 0 ? tap : -tap;
    drawArm(
      ctx,
      pet,
      hipX + sg * 25 * s,
      hipY - 16 * s,
      hipX + sg * 56 * s,
      hipY - 10 * s,
      hipX + sg * 52 * s,
      deckY - 8 * s,
      hipX + sg * 22 * s,
      deckY - 4 * s + tp,
      6.2,
      s,
    );
  }

  enterFrame(ctx, hipX, deckY, 0, s, s);
  ctx.fillStyle = '#4A4F57';
  ctx.fillRect(-29, 2, 7, 2);
  ctx.fillRect(22, 2, 7, 2);
  ctx.beginPath();
  roundRectPath(ctx, -34, -2.6, 68, 5.2, 2);
  ctx.fillStyle = cachedGradient(ctx, 'laptopDeck', deckGradient);
  ctx.fill();
  const lid = cachedPath('laptopLid', buildLid);
  ctx.fillStyle = cachedGradient(ctx, 'laptopLid', lidGradient);
  ctx.fill(lid);
  ctx.strokeStyle = '#78808B';
  ctx.lineWidth = 1.2;
  ctx.stroke(lid);
  ctx.fillStyle = '#3F444C';
  ctx.fillRect(-27, -3.4, 54, 1.8);
  ctx.translate(0, -2.6 - 17.5);
  ctx.fillStyle = cachedGradient(ctx, 'logoGlow', logoGlowGradient);
  ctx.fillRect(-10, -10, 20, 20);
  ctx.fillStyle = COLORS.white;
  ctx.fill(cachedPath('logo', buildLogo));
  ctx.translate(0, 2.6 + 17.5);
  leaveFrame(ctx, hipX, deckY, 0, s, s);
}

// ---------------------------------------------------------------- cocktail

function buildBowl(p) {
  p.moveTo(-15.5, -25);
  p.lineTo(15.5, -25);
  p.lineTo(1.2, -7);
  p.lineTo(-1.2, -7);
  p.closePath();
}

function buildLiquid(p) {
  p.moveTo(-11.5, -20);
  p.lineTo(11.5, -20);
  p.lineTo(1, -8);
  p.lineTo(-1, -8);
  p.closePath();
}

// The glass's orange outline: bowl, stem and foot.
function buildStem(p) {
  buildBowl(p);
  p.moveTo(0, -7);
  p.lineTo(0, 8);
  p.moveTo(-7, 8.5);
  p.quadraticCurveTo(0, 6.5, 7, 8.5);
}

export function drawCocktailArm(ctx, pet, hipX, hipY, headX, headY, s, t) {
  const sip = cocktailSip(t);
  const gx = lerp(hipX - 54 * s + 2.2 * Math.sin(2.4 * t) * s, headX - 10 * s, sip);
  const gy = lerp(hipY - 16 * s, headY + 33 * s, sip);
  drawArm(
    ctx,
    pet,
    hipX - 23 * s,
    hipY - 8 * s,
    hipX - 40 * s,
    hipY - 2 * s,
    gx + 4 * s,
    gy + 14 * s,
    gx + 1 * s,
    gy + 2 * s,
    5.8,
    s,
  );

  enterFrame(ctx, gx, gy, 0.42 * sip, s, s);
  const bowl = cachedPath('cocktailBowl', buildBowl);
  ctx.fillStyle = 'rgba(255,255,255,0.88)';
  ctx.fill(bowl);
  ctx.fillStyle = '#FF9A3C';
  ctx.fill(cachedPath('cocktailLiquid', buildLiquid));
  ctx.beginPath();
  for (let k = 0; k < 3; k++) {
    const y = -9 - ((6 * t + 3.5 * k) % 10);
    const x = -3 + 3 * k + 0.6 * Math.sin(5 * t + k);
    ctx.moveTo(x + 0.9, y);
    ctx.arc(x, y, 0.9, 0, TAU);
  }
  ctx.fillStyle = 'rgba(255,255,255,0.85)';
  ctx.fill();
  ctx.strokeStyle = COLORS.orange;
  ctx.lineWidth = 1.3;
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  ctx.stroke(cachedPath('cocktailStem', buildStem));
  // Olive on a pick, lemon wheel on the rim.
  ctx.beginPath();
  ctx.moveTo(-9, -31);
  ctx.lineTo(2, -14);
  ctx.strokeStyle = '#8A5A32';
  ctx.lineWidth = 0.9;
  ctx.stroke();
  ctx.beginPath();
  ctx.arc(-2.5, -19.5, 2.6, 0, TAU);
  ctx.fillStyle = COLORS.orangeDark;
  ctx.fill();
  ctx.beginPath();
  ctx.arc(14.5, -26, 4.6, 0, TAU);
  ctx.fillStyle = '#FFE066';
  ctx.fill();
  ctx.strokeStyle = '#FFF6C8';
  ctx.lineWidth = 0.8;
  ctx.stroke();
  leaveFrame(ctx, gx, gy, 0.42 * sip, s, s);
}

// ---------------------------------------------------------------- drink can

function canGradient(ctx) {
  const g = ctx.createLinearGradient(-10.5, 0, 10.5, 0);
  g.addColorStop(0, '#C4161A');
  g.addColorStop(0.35, '#F02226');
  g.addColorStop(0.7, '#DE1B20');
  g.addColorStop(1, '#A61116');
  return g;
}

function buildCanFace(p) {
  addCircle(p, 0, 0, 5.6);
}

function buildCanFeatures(p) {
  addCircle(p, -2, -0.6, 0.75);
  addCircle(p, 2, -0.6, 0.75);
}

export function drawDrinkCanArm(ctx, pet, hipX, hipY, headX, headY, s, t) {
  const sip = canSip(t);
  const cx = lerp(hipX - 44 * s, headX - 9 * s, sip);
  const cy = lerp(hipY - 22 * s + 2.5 * Math.sin(2.8 * t) * s, headY + 34 * s, sip);
  drawArm(
    ctx,
    pet,
    hipX - 24 * s,
    hipY - 2 * s,
    hipX - 40 * s,
    hipY + 4 * s,
    cx - 2 * s,
    cy + 16 * s,
    cx + 2 * s,
    cy + 4 * s,
    6.2,
    s,
  );

  const tilt = lerp(-0.08, 0.44, sip);
  enterFrame(ctx, cx, cy, tilt, s, s);
  ctx.fillStyle = cachedGradient(ctx, 'can', canGradient);
  ctx.fillRect(-10.5, -14.5, 21, 29);
  ctx.fillStyle = '#D9DEE5';
  ctx.fillRect(-10.5, -14.5, 21, 2.6);
  ctx.fillRect(-10.5, 11.9, 21, 2.6);
  // The printed boy: face, black hair, eyes and a wide grin.
  ctx.translate(0, 0.5);
  ctx.fillStyle = '#FFE0C2';
  ctx.fill(cachedPath('canFace', buildCanFace));
  ctx.beginPath();
  ctx.arc(0, -1.2, 5.6, 1.08 * PI, 1.92 * PI);
  ctx.closePath();
  ctx.fillStyle = '#1A1414';
  ctx.fill();
  ctx.fill(cachedPath('canEyes', buildCanFeatures));
  ctx.beginPath();
  ctx.arc(0, 1.2, 2.6, 0.15 * PI, 0.85 * PI);
  ctx.strokeStyle = '#A61116';
  ctx.lineWidth = 0.9;
  ctx.stroke();
  ctx.translate(0, -0.5);
  leaveFrame(ctx, cx, cy, tilt, s, s);
}

// ---------------------------------------------------------------- crystal ball

function orbGlowGradient(ctx) {
  const g = ctx.createRadialGradient(0, 0, 14, 0, 0, 44);
  g.addColorStop(0, 'rgba(168,85,247,0.45)');
  g.addColorStop(1, 'rgba(168,85,247,0)');
  return g;
}

function orbGradient(ctx) {
  const g = ctx.createRadialGradient(-6, -8, 2, 0, 0, 22);
  g.addColorStop(0, '#F3E8FF');
  g.addColorStop(0.45, '#A855F7');
  g.addColorStop(1, '#4C1D95');
  return g;
}

function buildPedestal(p) {
  p.moveTo(-13, 17);
  p.lineTo(13, 17);
  p.lineTo(17, 27);
  p.lineTo(-17, 27);
  p.closePath();
}

function buildMist(p) {
  p.moveTo(-14, 2);
  p.bezierCurveTo(-8, -10, 6, -6, 4, 2);
  p.bezierCurveTo(2, 9, 12, 10, 15, 0);
  p.moveTo(-10, 10);
  p.quadraticCurveTo(0, 4, 9, 12);
}

export function drawCrystalBall(ctx, pet, hipX, hipY, headX, headY, s, t) {
  const cx = lerp(hipX, headX, 0.34);
  const cy = lerp(hipY, headY, 0.26) + 5 * s + 3 * Math.sin(3.8 * t) * s;
  ctx.save();
  ctx.translate(cx, cy);
  ctx.scale(s, s);
  ctx.save();
  const pulse = 1 + 0.08 * Math.sin(4.2 * t);
  ctx.scale(pulse, pulse);
  ctx.fillStyle = cachedGradient(ctx, 'orbGlow', orbGlowGradient);
  ctx.fillRect(-44, -44, 88, 88);
  ctx.restore();
  ctx.fillStyle = '#F59E0B';
  ctx.fill(cachedPath('pedestal', buildPedestal));
  ctx.fillStyle = '#FCD34D';
  ctx.fillRect(-13, 17, 26, 2.4);
  ctx.beginPath();
  ctx.arc(0, 0, 22, 0, TAU);
  ctx.fillStyle = cachedGradient(ctx, 'orb', orbGradient);
  ctx.fill();
  ctx.save();
  ctx.rotate(1.1 * t);
  ctx.strokeStyle = 'rgba(255,255,255,0.32)';
  ctx.lineWidth = 2;
  ctx.lineCap = 'round';
  ctx.stroke(cachedPath('orbMist', buildMist));
  ctx.restore();
  ctx.beginPath();
  for (let k = 0; k < 3; k++) {
    const a = 2.1 * t + (k * TAU) / 3;
    addSparkle(ctx, 12 * Math.cos(a), 9 * Math.sin(a), 2 + 0.8 * Math.sin(5 * t + 2 * k));
  }
  ctx.fillStyle = '#FDE68A';
  ctx.fill();
  ctx.beginPath();
  ctx.arc(0, 0, 22, 0, TAU);
  ctx.strokeStyle = 'rgba(255,255,255,0.55)';
  ctx.lineWidth = 1.2;
  ctx.stroke();
  ctx.beginPath();
  addTurnedEllipse(ctx, -8, -10, 5, 2.8, -0.6);
  ctx.fillStyle = 'rgba(255,255,255,0.6)';
  ctx.fill();
  ctx.restore();
  // Both outer tentacles hug the ball's sides.
  for (let sg = -1; sg <= 1; sg += 2) {
    drawArm(
      ctx,
      pet,
      hipX + sg * 24 * s,
      hipY - 2 * s,
      hipX + sg * 38 * s,
      cy + 16 * s,
      cx + sg * 32 * s,
      cy + 4 * s,
      cx + sg * 19 * s,
      cy - 12 * s,
      7.2,
      s,
    );
  }
}

// ---------------------------------------------------------------- wooden fish

function buildFish(p) {
  p.moveTo(20, 0);
  p.ellipse(0, 0, 20, 13, 0, 0, TAU);
}

function buildFishMarks(p) {
  p.moveTo(-13, 3);
  p.quadraticCurveTo(0, 8, 14, 2);
}

export function drawWoodenFish(ctx, pet, hipX, hipY, headX, headY, s, t) {
  const c = (0.74 * t) % 1;
  let swing = -0.62;
  let squash = 0;
  if (c < 0.14) {
    swing = lerp(-0.62, 0.14, c / 0.14);
    squash = c / 0.14;
  } else if (c < 0.69) {
    const u = (c - 0.14) / 0.55;
    swing = lerp(0.14, -0.62, u * u * (3 - 2 * u));
    squash = Math.max(0, 1 - (c - 0.14) / 0.12);
  }
  const fx = hipX + 2 * s;
  const fy = hipY + 1 * s;

  ctx.beginPath();
  ctx.ellipse(fx, fy + 13 * s, 27 * s, 5 * s, 0, 0, TAU);
  ctx.fillStyle = '#B83A28';
  ctx.fill();

  const sx = s * (1 + 0.07 * squash);
  const sy = s * (1 - 0.07 * squash);
  enterFrame(ctx, fx, fy + 12 * s, 0, sx, sy);
  ctx.translate(0, -12);
  const fish = cachedPath('woodFish', buildFish);
  ctx.fillStyle = '#D48B4B';
  ctx.fill(fish);
  ctx.strokeStyle = '#7C441B';
  ctx.lineWidth = 1.4;
  ctx.stroke(fish);
  ctx.strokeStyle = '#5E3010';
  ctx.lineWidth = 2;
  ctx.lineCap = 'round';
  ctx.stroke(cachedPath('woodFishSlit', buildFishMarks));
  ctx.beginPath();
  ctx.arc(-10, -4, 1.8, 0, TAU);
  ctx.fillStyle = '#5E3010';
  ctx.fill();
  ctx.translate(0, 12);
  leaveFrame(ctx, fx, fy + 12 * s, 0, sx, sy);

  if (c > 0.05 && c < 0.42) {
    const r = (c - 0.05) / 0.37;
    const alpha = ctx.globalAlpha;
    ctx.beginPath();
    ctx.arc(fx, fy - 10 * s, (8 + 18 * r) * s, 1.2 * PI, 1.8 * PI);
    ctx.strokeStyle = '#D99B38';
    ctx.globalAlpha = alpha * (1 - r);
    ctx.lineWidth = 1.8 * s;
    ctx.stroke();
    ctx.globalAlpha = alpha;
  }

  // Left arm cradles the fish; the right one holds the mallet.
  drawArm(
    ctx,
    pet,
    hipX - 24 * s,
    hipY - 2 * s,
    hipX - 36 * s,
    hipY + 6 * s,
    hipX - 30 * s,
    hipY + 14 * s,
    hipX - 14 * s,
    hipY + 10 * s,
    7.2,
    s,
  );
  const hx = hipX + 30 * s;
  const hy = hipY - 24 * s;
  enterFrame(ctx, hx, hy, 2.89 - swing, s, s);
  ctx.beginPath();
  ctx.moveTo(0, 0);
  ctx.lineTo(22, 0);
  ctx.strokeStyle = '#8A5226';
  ctx.lineWidth = 2.6;
  ctx.lineCap = 'round';
  ctx.stroke();
  ctx.beginPath();
  roundRectPath(ctx, 20, -5, 9, 10, 3);
  ctx.fillStyle = '#C07A3E';
  ctx.fill();
  ctx.strokeStyle = '#7C441B';
  ctx.lineWidth = 1.1;
  ctx.stroke();
  leaveFrame(ctx, hx, hy, 2.89 - swing, s, s);
  drawArm(ctx, pet, hipX + 24 * s, hipY - 2 * s, hipX + 38 * s, hipY - 4 * s, hx + 8 * s, hy + 14 * s, hx, hy, 7.2, s);
}

// ---------------------------------------------------------------- birthday cake

function buildFrosting(p) {
  p.moveTo(-18.5, -10);
  p.quadraticCurveTo(-18.5, -14, -14, -14);
  p.lineTo(14, -14);
  p.quadraticCurveTo(18.5, -14, 18.5, -10);
  const drips = [-14, -6, 1, 8, 15];
  for (let k = drips.length - 1; k >= 0; k--) {
    const x = drips[k];
    p.lineTo(x + 3, -10);
    p.quadraticCurveTo(x + 2.6, -4 + (k % 2) * 2, x, -4 + (k % 2) * 2);
    p.quadraticCurveTo(x - 2.6, -4 + (k % 2) * 2, x - 3, -10);
  }
  p.lineTo(-18.5, -10);
  p.closePath();
}

function buildStrawberries(p) {
  p.moveTo(-8, -13);
  p.quadraticCurveTo(-12, -17, -8, -19.5);
  p.quadraticCurveTo(-4, -17, -8, -13);
  p.moveTo(9, -13);
  p.quadraticCurveTo(5, -17, 9, -19.5);
  p.quadraticCurveTo(13, -17, 9, -13);
}

function flameGlowGradient(ctx) {
  const g = ctx.createRadialGradient(0, 0, 1, 0, 0, 14);
  g.addColorStop(0, 'rgba(254,240,138,0.55)');
  g.addColorStop(1, 'rgba(254,240,138,0)');
  return g;
}

export function drawBirthdayCake(ctx, pet, hipX, hipY, headX, headY, s, t) {
  const cx = lerp(hipX, headX, 0.5);
  const cy = hipY - 10 * s + 2.4 * Math.sin(6.5 * t) * s;
  for (let sg = -1; sg <= 1; sg += 2) {
    drawArm(
      ctx,
      pet,
      hipX + sg * 20 * s,
      hipY - 4 * s,
      hipX + sg * 34 * s,
      hipY + 6 * s,
      cx + sg * 34 * s,
      cy + 14 * s,
      cx + sg * 24 * s,
      cy + 8 * s,
      7.2,
      s,
    );
  }
  enterFrame(ctx, cx, cy, 0, s, s);
  ctx.beginPath();
  ctx.ellipse(0, 8, 26, 4, 0, 0, TAU);
  ctx.fillStyle = '#F5F2EC';
  ctx.fill();
  ctx.strokeStyle = '#C9C2B8';
  ctx.lineWidth = 1;
  ctx.stroke();
  ctx.fillStyle = '#FDE68A';
  ctx.fillRect(-18, -10, 36, 17);
  ctx.fillStyle = '#FB7185';
  ctx.fillRect(-18, -2, 36, 3);
  ctx.fillStyle = COLORS.white;
  ctx.fill(cachedPath('frosting', buildFrosting));
  ctx.fillStyle = '#E11D48';
  ctx.fill(cachedPath('strawberries', buildStrawberries));
  ctx.fillStyle = '#60A5FA';
  ctx.fillRect(-1.6, -27, 3.2, 13);
  if (pet.birthdayCandlesLit) {
    const f = 1 + 0.14 * Math.sin(23 * t) + 0.08 * Math.sin(37 * t);
    enterFrame(ctx, 0, -30, 0, 1, 1);
    ctx.fillStyle = cachedGradient(ctx, 'flameGlow', flameGlowGradient);
    ctx.fillRect(-14, -14, 28, 28);
    ctx.scale(1, f);
    ctx.beginPath();
    ctx.moveTo(0, -7);
    ctx.quadraticCurveTo(4, -1, 0, 3);
    ctx.quadraticCurveTo(-4, -1, 0, -7);
    ctx.fillStyle = '#F59E0B';
    ctx.fill();
    ctx.beginPath();
    ctx.ellipse(0, 0.5, 1.4, 2.4, 0, 0, TAU);
    ctx.fillStyle = '#FEF08A';
    ctx.fill();
    ctx.scale(1, 1 / f);
    leaveFrame(ctx, 0, -30, 0, 1, 1);
  }
  leaveFrame(ctx, cx, cy, 0, s, s);
}

// ---------------------------------------------------------------- thinking

const THOUGHT_RADII = [2.6, 3.75, 4.9];

export function drawThinkingArm(ctx, pet, hipX, hipY, headX, headY, s, t) {
  const ey = headY + 22 * s + 1.8 * Math.sin(5.2 * t) * s;
  drawArm(
    ctx,
    pet,
    hipX + 24 * s,
    hipY - 2 * s,
    hipX + 46 * s,
    hipY - 22 * s,
    headX + 38 * s,
    headY + 40 * s,
    headX + 10 * s,
    ey,
    7.2,
    s,
  );
  ctx.beginPath();
  for (let k = 0; k < 3; k++) {
    const r = THOUGHT_RADII[k] * (1 + 0.12 * Math.sin(4 * t - 1.2 * k)) * s;
    const x = headX + (57 + 9 * k) * s;
    const y = headY - (34 + 12 * k) * s - 1.5 * Math.sin(2 * t + k) * s;
    ctx.moveTo(x + r, y);
    ctx.arc(x, y, r, 0, TAU);
  }
  ctx.fillStyle = COLORS.white;
  ctx.fill();
  ctx.strokeStyle = 'rgba(29,26,23,0.25)';
  ctx.lineWidth = 1 * s;
  ctx.stroke();
}

// ---------------------------------------------------------------- teacups

function buildCup(p) {
  p.moveTo(-8, -12);
  p.lineTo(8, -12);
  p.quadraticCurveTo(8, -1, 3.5, 0);
  p.lineTo(-3.5, 0);
  p.quadraticCurveTo(-8, -1, -8, -12);
  p.closePath();
}

export function drawTeacups(ctx, pet, hipX, hipY, headX, headY, s, t) {
  const cup = cachedPath('teacup', buildCup);
  for (let k = 0; k < 2; k++) {
    const x = pet.x - (56 + 20 * k) * s;
    enterFrame(ctx, x, pet.y, 0, s, s);
    ctx.beginPath();
    ctx.ellipse(0, 0, 11, 2.4, 0, 0, TAU);
    ctx.fillStyle = '#F5F2EC';
    ctx.fill();
    ctx.strokeStyle = '#C9C2B8';
    ctx.lineWidth = 1;
    ctx.stroke();
    ctx.fillStyle = '#F5F2EC';
    ctx.fill(cup);
    ctx.stroke(cup);
    ctx.beginPath();
    ctx.ellipse(0, -11.4, 7.6, 1.8, 0, 0, TAU);
    ctx.fillStyle = '#2B2724';
    ctx.fill();
    ctx.beginPath();
    for (let w = 0; w < 2; w++) {
      const sway = 2.2 * Math.sin(2.6 * t + 1.7 * w + 2.3 * k);
      const wx = -2.5 + 5 * w;
      ctx.moveTo(wx, -15);
      ctx.bezierCurveTo(wx + sway, -19, wx - sway, -24, wx + 0.6 * sway, -29);
    }
    ctx.strokeStyle = 'rgba(201,194,184,0.7)';
    ctx.lineWidth = 1.4;
    ctx.lineCap = 'round';
    ctx.stroke();
    leaveFrame(ctx, x, pet.y, 0, s, s);
  }
}

// ---------------------------------------------------------------- heart, wave

export function drawHeartTentacles(ctx, pet, hipX, hipY, headX, headY, s, t) {
  const p = 2.5 * Math.sin(5 * t);
  for (let sg = -1; sg <= 1; sg += 2) {
    drawArm(
      ctx,
      pet,
      hipX + sg * 24 * s,
      hipY - 2 * s,
      hipX + sg * (110 + p) * s,
      hipY - (50 + p) * s,
      headX + sg * (80 + p) * s,
      headY - (110 + p) * s,
      headX,
      headY - 48 * s,
      6,
      s,
    );
  }
}

export function drawWavingTentacle(ctx, pet, hipX, hipY, headX, headY, s, t) {
  const w = 10 * Math.sin(11 * t);
  drawArm(
    ctx,
    pet,
    hipX + 24 * s,
    hipY - 6 * s,
    hipX + 36 * s,
    hipY - 4 * s,
    hipX + 54 * s,
    hipY - 20 * s,
    hipX + (56 + w) * s,
    hipY - (38 - 0.2 * Math.abs(w)) * s,
    6.2,
    s,
  );
}

// ---------------------------------------------------------------- mystic aura

function haloGradient(ctx) {
  const g = ctx.createRadialGradient(0, 0, 10, 0, 0, 102);
  g.addColorStop(0, 'rgba(168,85,247,0.3)');
  g.addColorStop(0.6, 'rgba(139,92,246,0.14)');
  g.addColorStop(1, 'rgba(139,92,246,0)');
  return g;
}

function floorGlowGradient(ctx) {
  const g = ctx.createRadialGradient(0, 0, 4, 0, 0, 74);
  g.addColorStop(0, 'rgba(216,180,254,0.5)');
  g.addColorStop(1, 'rgba(168,85,247,0)');
  return g;
}

function buildRunes(p) {
  for (let k = 0; k < 12; k++) {
    const a = (k * TAU) / 12;
    const c = Math.cos(a);
    const n = Math.sin(a);
    p.moveTo(57.5 * c, 57.5 * n);
    p.lineTo(62.5 * c, 62.5 * n);
  }
}

function buildHexagram(p) {
  for (let tri = 0; tri < 2; tri++) {
    for (let k = 0; k <= 3; k++) {
      const a = -PI / 2 + tri * PI + (k * TAU) / 3;
      if (k === 0) p.moveTo(54 * Math.cos(a), 54 * Math.sin(a));
      else p.lineTo(54 * Math.cos(a), 54 * Math.sin(a));
    }
  }
  addCircle(p, 0, 0, 28);
}

function buildNodes(p) {
  for (let k = 0; k < 6; k++) {
    const a = -PI / 2 + (k * TAU) / 6;
    addCircle(p, 54 * Math.cos(a), 54 * Math.sin(a), 3);
  }
}

function buildRings(p) {
  addCircle(p, 0, 0, 64);
}

function buildInnerRing(p) {
  addCircle(p, 0, 0, 56);
}

export function drawMysticAuraBack(ctx, pet, hipX, hipY, headX, headY, s) {
  const t = pet.time || 0;
  ctx.save();
  ctx.translate((hipX + headX) / 2, (hipY + headY) / 2);
  const k = (1 + 0.05 * Math.sin(2.4 * t)) * s;
  ctx.scale(k, k);
  ctx.fillStyle = cachedGradient(ctx, 'auraHalo', haloGradient);
  ctx.fillRect(-102, -102, 204, 204);
  ctx.restore();

  ctx.save();
  ctx.translate(pet.x, pet.y);
  ctx.scale(s, 0.3 * s);
  ctx.fillStyle = cachedGradient(ctx, 'auraFloor', floorGlowGradient);
  ctx.fillRect(-74, -74, 148, 148);
  ctx.save();
  ctx.rotate(0.45 * t);
  ctx.strokeStyle = '#D8B4FE';
  ctx.lineWidth = 2;
  ctx.stroke(cachedPath('auraRing', buildRings));
  ctx.strokeStyle = '#FCD34D';
  ctx.lineWidth = 1.5;
  ctx.stroke(cachedPath('auraInnerRing', buildInnerRing));
  ctx.stroke(cachedPath('auraRunes', buildRunes));
  ctx.restore();
  ctx.rotate(-0.62 * t);
  ctx.strokeStyle = '#FCD34D';
  ctx.lineWidth = 1.4;
  ctx.stroke(cachedPath('auraHexagram', buildHexagram));
  ctx.fillStyle = '#FCD34D';
  ctx.fill(cachedPath('auraNodes', buildNodes));
  ctx.restore();
}

const MOTE_COLOURS = ['#FDE68A', '#D8B4FE', '#A855F7'];

export function drawMysticAuraFront(ctx, pet, hipX, hipY, headX, headY, s) {
  const t = pet.time || 0;
  const base = ctx.globalAlpha;
  for (let k = 0; k < 8; k++) {
    const a = 1.35 * t + (k * TAU) / 8;
    const phase = (((a % TAU) + TAU) % TAU) / TAU;
    // Front half of the orbit only: the half nearer the viewer.
    if (phase >= 0.5) continue;
    const x = pet.x + 60 * s * Math.cos(a);
    const y = pet.y - 10 * s + 18 * s * Math.sin(a) - 125 * s * phase;
    ctx.globalAlpha = base * Math.sin(PI * phase * 2);
    ctx.beginPath();
    if (k % 2 === 0) addSparkle(ctx, x, y, 4 * s);
    else ctx.arc(x, y, 2.2 * s, 0, TAU);
    ctx.fillStyle = MOTE_COLOURS[k % 3];
    ctx.fill();
  }
  ctx.globalAlpha = base;
}

// ---------------------------------------------------------------- jump rope (drawn by the game)

export { drawJumpRopeBack, drawJumpRopeFront } from './jump-rope-draw.js';
