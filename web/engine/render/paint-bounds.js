// Where this frame paints: the pet's box for its posture with room for its head, props and the
// particles near it, in page pixels. The renderer sizes its canvas to this box (see fitCanvasTo), so
// the web view repaints and composites only the part of the window that changes.
import { isClinging, isPeeking, jumpRopeActive, scaleOf } from '../model.js';
import { makeHitBoxes } from '../pointer.js';
import { poseProps } from './props.js';

/** Room around the hit boxes for hats, pose props, breath ring, sleep letters and stars (design units). */
export const MARGIN_SIDE = 72;
export const MARGIN_TOP = 72;
export const MARGIN_BOTTOM = 26;
/** Room around a plain standing pet: breathing, squash and a little sway (design units). */
export const MARGIN_SNUG = 10;
/** The canvas's edges and size snap to this many CSS pixels: a whole number of device pixels at the usual ratios. */
export const GRID = 20;

const boxesScratch = makeHitBoxes();

// Whether the pet stands plainly, or waits shut in its box: no other posture, nothing worn or held,
// nothing drawn around its head. Then nothing is painted beyond its hit boxes but a few units of
// breathing and sway, and the box hugs it: where the window follows the paint box, every pixel of room
// is a pixel of the desktop that the pet's window covers.
export function standsPlain(pet) {
  const box = pet.boxBlend || 0;
  if (isClinging(pet) || isPeeking(pet) || (box > 0.01 && box < 0.99) || (pet.lieBlend || 0) > 0.01) return false;
  if (pet.mode === 'sleep' || (pet.dizzyTimer || 0) > 0 || pet.breathActive || pet.sticksMonkOverride) return false;
  if ((pet.mysticFade || 0) > 0.01 || (pet.eatAnimTimer || 0) > 0 || (pet.danceBlend || 0) > 0.01) return false;
  const acc = pet.accessories;
  if (acc) for (const key in acc) if (acc[key]) return false;
  const props = poseProps(pet);
  for (const key in props) if (props[key] > 0) return false;
  return true;
}

function grow(out, left, top, right, bottom) {
  if (left < out.left) out.left = left;
  if (top < out.top) out.top = top;
  if (right > out.right) out.right = right;
  if (bottom > out.bottom) out.bottom = bottom;
}

// Particles as {x, y} with a reach around them.
function growParticles(out, list, reach) {
  if (!list) return;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    const r = reach(p);
    grow(out, p.x - r, p.y - r, p.x + r, p.y + r);
  }
}

const sparkReach = (k) => (k.r || 0) + 2;
const heartReach = (h) => 1.6 * (h.size || 0) + 2;
const bubbleReach = (b) => (b.r || 0) + 3;
const confettiReach = (c) => Math.hypot(c.w || 0, c.h || 0) / 2 + 2;

/**
 * Fills `out` ({left, top, right, bottom, whole}) with the area this frame may paint. `whole` is set
 * (and the box is the window) while something draws across the window: ink blots and the jump rope,
 * which also takes a press anywhere.
 */
export function paintBounds(pet, out) {
  const W = pet.width || 0;
  const H = pet.height || 0;
  out.whole = false;
  if (jumpRopeActive(pet) || (pet.inkBlots && pet.inkBlots.length > 0)) {
    out.whole = true;
    out.left = 0;
    out.top = 0;
    out.right = W;
    out.bottom = H;
    return out;
  }
  const s = scaleOf(pet);
  const { head, body } = pet.hitBoxes(boxesScratch);
  out.left = Infinity;
  out.top = Infinity;
  out.right = -Infinity;
  out.bottom = -Infinity;
  if (head.on) grow(out, head.left, head.top, head.right, head.bottom);
  if (body.on) grow(out, body.left, body.top, body.right, body.bottom);
  // The floor shadow and the tentacles stay at the ground line while the pet rises.
  grow(out, pet.x - 54 * s, pet.y - 20 * s, pet.x + 54 * s, pet.y + 14 * s);
  const plain = standsPlain(pet);
  const side = (plain ? MARGIN_SNUG : MARGIN_SIDE) * s;
  out.left -= side;
  out.right += side;
  out.top -= (plain ? MARGIN_SNUG : MARGIN_TOP) * s;
  out.bottom += (plain ? MARGIN_SNUG : MARGIN_BOTTOM) * s;
  growParticles(out, pet.keySparks, sparkReach);
  growParticles(out, pet.patHearts, heartReach);
  growParticles(out, pet.mouthBubbles, bubbleReach);
  growParticles(out, pet.confetti, confettiReach);
  const noteReach = () => 12 * s;
  growParticles(out, pet.birthdayNotes, noteReach);
  growParticles(out, pet.candleSmoke, bubbleReach);
  if (out.left < 0) out.left = 0;
  if (out.top < 0) out.top = 0;
  if (out.right > W) out.right = W;
  if (out.bottom > H) out.bottom = H;
  return out;
}

/**
 * The canvas placement for a paint box: the box snapped outwards to the grid and clipped to the
 * window. `last` is the current placement ({left, top, width, height}); its size is kept while the box
 * fits in it and is not much smaller, so a walking pet moves the canvas instead of resizing it
 * (a resize reallocates and clears the backing store). Fills and answers `out`.
 */
export function placeCanvas(box, W, H, last, out) {
  if (box.whole) {
    out.left = 0;
    out.top = 0;
    out.width = W;
    out.height = H;
    return out;
  }
  const l = Math.floor(box.left / GRID) * GRID;
  const t = Math.floor(box.top / GRID) * GRID;
  let w = Math.max(GRID, Math.ceil(box.right / GRID) * GRID - l);
  let h = Math.max(GRID, Math.ceil(box.bottom / GRID) * GRID - t);
  if (last && last.width >= w && last.width <= w + 4 * GRID && last.height >= h && last.height <= h + 4 * GRID) {
    w = last.width;
    h = last.height;
  }
  // Never past the window's right or bottom edge (that would let the page scroll).
  out.width = Math.min(w, W);
  out.height = Math.min(h, H);
  out.left = Math.max(0, Math.min(l, W - out.width));
  out.top = Math.max(0, Math.min(t, H - out.height));
  return out;
}
