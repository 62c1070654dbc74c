// The frame: canvas set-up, posture dispatch and the standing pet in its layer order.
import { backingStoreRatio } from './backing-store.js';
import { paintBounds, placeCanvas } from './paint-bounds.js';
import { INK } from './palette.js';
import { computeElasticSpine, drawElasticTorso } from './spine.js';
import { drawSquidTentacles } from './tentacles.js';
import { drawTHeadAndFace } from './head.js';
import { drawBodyGarments, drawNeckwear } from './outfits.js';
import * as props from './props.js';
import {
  drawConfettiNotesSmoke,
  drawDizzyStars,
  drawEatAnimation,
  drawInkBlots,
  drawKeySparks,
  drawMouthBubbles,
  drawPatHearts,
  drawSleepLetters,
} from './effects-draw.js';
import { isClinging, isPeeking, jumpRopeActive, scaleOf } from '../model.js';

const BREATH_RING = 'rgba(226,90,43,0.22)';

function hostWindow(pet) {
  return pet.win || (typeof window !== 'undefined' ? window : {});
}

// Per-frame scratch for the fitted canvas.
const paintBox = { left: 0, top: 0, right: 0, bottom: 0, whole: false };
const nextPlace = { left: 0, top: 0, width: 0, height: 0 };

export const bodyMethods = {
  /**
   * Keeps the backing store at the window's size and ratio (resize() sets it; this catches anyone
   * who resized the canvas since) and sets the CSS-pixel transform, which a resize resets. With
   * `fitCanvas` on, the canvas covers only this frame's paint box instead (`fitCanvasTo`).
   */
  applyBackingStore() {
    const canvas = this.canvas;
    const ctx = this.ctx;
    if (!canvas || !ctx) return 1;
    if (this.fitCanvas) {
      // Kept for the shell: the box this frame paints in, before the canvas snaps it to its grid.
      this.paintBox = paintBounds(this, paintBox);
      return this.fitCanvasTo(
        placeCanvas(this.paintBox, this.width || 0, this.height || 0, this.canvasPlace, nextPlace),
      );
    }
    const W = this.width || 0;
    const H = this.height || 0;
    const win = hostWindow(this);
    const d = backingStoreRatio(win.devicePixelRatio, win.navigator ? win.navigator.userAgent : '', W, H);
    const bw = Math.floor(W * d);
    const bh = Math.floor(H * d);
    if (canvas.width !== bw) canvas.width = bw;
    if (canvas.height !== bh) canvas.height = bh;
    ctx.setTransform(d, 0, 0, d, 0, 0);
    return d;
  },

  /**
   * Sizes the canvas to `place` ({left, top, width, height}, page pixels) and moves it there by a CSS
   * transform; the drawing transform maps page pixels onto it, so everything draws in page
   * coordinates as before. Style and size are written only when they change.
   */
  fitCanvasTo(place) {
    const canvas = this.canvas;
    const ctx = this.ctx;
    const win = hostWindow(this);
    const W = this.width || 0;
    const H = this.height || 0;
    // The ratio the whole window would get, so a fitted canvas looks the same as a full one.
    const d = backingStoreRatio(win.devicePixelRatio, win.navigator ? win.navigator.userAgent : '', W, H);
    let last = this.canvasPlace;
    if (!last) last = this.canvasPlace = { left: NaN, top: NaN, width: NaN, height: NaN };
    const bw = Math.floor(place.width * d);
    const bh = Math.floor(place.height * d);
    if (canvas.width !== bw) canvas.width = bw;
    if (canvas.height !== bh) canvas.height = bh;
    const style = canvas.style;
    if (style && (last.width !== place.width || last.height !== place.height)) {
      style.width = `${place.width}px`;
      style.height = `${place.height}px`;
    }
    if (style && (last.left !== place.left || last.top !== place.top)) {
      style.transform = `translate(${place.left}px, ${place.top}px)`;
    }
    last.left = place.left;
    last.top = place.top;
    last.width = place.width;
    last.height = place.height;
    ctx.setTransform(d, 0, 0, d, -place.left * d, -place.top * d);
    return d;
  },

  /** Clears the canvas and draws this frame: a special posture, or the standing pet. */
  render() {
    const ctx = this.ctx;
    if (!ctx) return;
    this.applyBackingStore();
    const place = this.fitCanvas ? this.canvasPlace : null;
    if (place) ctx.clearRect(place.left, place.top, place.width, place.height);
    else ctx.clearRect(0, 0, this.width || 0, this.height || 0);
    const s = scaleOf(this);
    if (isClinging(this) && this.drawClingEdgeMode(ctx, s)) return;
    if (isPeeking(this) && this.drawWindowPeekMode(ctx, s)) return;
    if ((this.boxBlend || 0) > 0.01 && this.drawBoxMode(ctx, s, this.boxBlend)) return;
    if ((this.lieBlend || 0) > 0.01 && this.drawLieFlatMode(ctx, s, this.lieBlend)) return;
    this.drawStandingPet(ctx, s);
  },

  computeElasticSpine(hipX, hipY, headX, headY, s) {
    return computeElasticSpine(this, hipX, hipY, headX, headY, s);
  },

  drawElasticTorso(ctx, spine, hipX, hipY, s) {
    drawElasticTorso(ctx, spine, hipX, hipY, s);
  },

  drawSquidTentacles(ctx, hipX, hipY, s, halfBase, layerFilter = 'all') {
    drawSquidTentacles(this, ctx, hipX, hipY, s, halfBase, layerFilter);
  },

  drawTHeadAndFace(ctx, s) {
    drawTHeadAndFace(this, ctx, s);
  },

  drawPatHearts(ctx) {
    drawPatHearts(ctx, this);
  },

  drawEatAnimation(ctx, hx, hy, s) {
    drawEatAnimation(ctx, this, hx, hy, s);
  },

  drawSleepLetters(ctx, hx, hy, s, scale = 1) {
    drawSleepLetters(ctx, this, hx, hy, s, scale);
  },

  /** The standing pet, back to front. */
  drawStandingPet(ctx, s) {
    const t = this.time || 0;
    const squash = this.squash ?? 1;
    const lift = (this.jumpOffset || 0) + (this.hoverFloat || 0);
    const acc = this.accessories || {};
    const monk = !!this.sticksMonkOverride;
    const mysticFade = this.mysticFade || 0;

    // Floating shadow: stays on the floor, shrinks and fades as the pet rises.
    const f = Math.max(0.55, 1 + lift / 140);
    ctx.beginPath();
    ctx.ellipse(this.x, this.y + 6 * s, 38 * f * squash * s, 6 * f * s, 0, 0, 2 * Math.PI);
    ctx.globalAlpha = 0.08 * f;
    ctx.fillStyle = INK;
    ctx.fill();
    ctx.globalAlpha = 1;

    const danceBlend = this.danceBlend || 0;
    const hipX = this.x + (danceBlend > 0.01 ? 7 * s * Math.sin(10 * t) * danceBlend : 0);
    const hipY = this.y - 72 * s + lift;
    const headX = hipX + (this.headOffX || 0) * s;
    const headY = hipY + (this.headOffY ?? -66) * s;

    if (mysticFade > 0.01) {
      ctx.save();
      ctx.globalAlpha = Math.min(1, mysticFade);
      props.drawMysticAuraBack(ctx, this, hipX, hipY, headX, headY, s);
      ctx.restore();
    }
    const ropeActive = jumpRopeActive(this);
    if (ropeActive) props.drawJumpRopeBack(ctx, this, hipX, hipY, headX, headY, s);

    const spine = computeElasticSpine(this, hipX, hipY, headX, headY, s);
    const maid = acc.maidOutfit && !monk;
    drawSquidTentacles(this, ctx, hipX, hipY, s, spine.halfBase, maid ? 'inner' : 'all');
    drawElasticTorso(ctx, spine, hipX, hipY, s);
    drawBodyGarments(ctx, this, spine, hipX, hipY, headX, headY, s);
    if (maid) drawSquidTentacles(this, ctx, hipX, hipY, s, spine.halfBase, 'outer');
    drawNeckwear(ctx, this, spine, hipX, hipY, s);

    // Head: only the head takes the squash and the breathing scale.
    const b = this.breathScale ?? 1;
    ctx.save();
    ctx.translate(headX, headY);
    ctx.rotate(this.headAngle || 0);
    ctx.scale(squash * b, (1 / Math.max(0.72, squash)) * (0.98 + (b - 1) * 0.85));
    drawTHeadAndFace(this, ctx, s);
    ctx.restore();

    if (!this.isDragging && !this.isAirborne) props.drawPoseProps(ctx, this, hipX, hipY, headX, headY, s);
    if (ropeActive) props.drawJumpRopeFront(ctx, this, hipX, hipY, headX, headY, s);

    if (this.mode === 'sleep') drawSleepLetters(ctx, this, headX, headY, s);
    if ((this.dizzyTimer || 0) > 0) drawDizzyStars(ctx, this, headX, headY, s);
    drawKeySparks(ctx, this);
    drawPatHearts(ctx, this);
    drawMouthBubbles(ctx, this);
    drawConfettiNotesSmoke(ctx, this);

    if (this.breathActive) {
      ctx.beginPath();
      ctx.arc(headX, headY + 12 * s, Math.max(24, 54 + (b - 1) * 140) * s, 0, 2 * Math.PI);
      ctx.strokeStyle = BREATH_RING;
      ctx.lineWidth = 2.4 * s;
      ctx.stroke();
    }
    drawEatAnimation(ctx, this, headX, headY, s);
    if (mysticFade > 0.01) {
      ctx.save();
      ctx.globalAlpha = Math.min(1, mysticFade);
      props.drawMysticAuraFront(ctx, this, hipX, hipY, headX, headY, s);
      ctx.restore();
    }
    drawInkBlots(ctx, this);
  },
};
