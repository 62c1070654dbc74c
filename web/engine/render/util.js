// Small helpers shared by the drawing and effect modules.
import { lerp } from '../lerp.js';

export { lerp };

export function clamp(v, lo, hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

/** p² (3 − 2p) on [0, 1]. */
export function smoothstep(p) {
  const q = clamp(p, 0, 1);
  return q * q * (3 - 2 * q);
}

/** field eased towards target at `rate` per second. */
export function ease(value, target, dt, rate) {
  return value + (target - value) * Math.min(1, dt * rate);
}

/** The app's callback `name`, called only when present. */
export function callback(pet, name, ...args) {
  const fn = pet.callbacks && pet.callbacks[name];
  if (typeof fn === 'function') fn(...args);
}

/** The effect list `name`, created empty when the model has none yet. */
export function list(pet, name) {
  let items = pet[name];
  if (!Array.isArray(items)) items = pet[name] = [];
  return items;
}

export function scaleOf(pet) {
  return pet.SCALE || 1;
}

/** Head centre as drawn in the standing pose. */
export function standingHeadPoint(pet, out) {
  const s = scaleOf(pet);
  out.x = pet.x + (pet.headOffX || 0) * s;
  out.y = pet.y - 72 * s + (pet.jumpOffset || 0) + (pet.hoverFloat || 0) + (pet.headOffY ?? -66) * s;
  return out;
}

/** `getHeadWorldPos(out)` when the model has it, else the standing head point; fills `out`. */
export function headWorldPos(pet, out) {
  if (typeof pet.getHeadWorldPos === 'function') {
    const p = pet.getHeadWorldPos(out);
    // A model whose getHeadWorldPos ignores `out` still gets its answer copied in.
    if (p !== out) {
      out.x = p.x;
      out.y = p.y;
    }
    return out;
  }
  return standingHeadPoint(pet, out);
}

/**
 * Removes items[i] in place without the array splice() returns; the order of the rest is kept.
 * For lists walked backwards, where removal happens mid-walk.
 */
export function removeAt(items, i) {
  const n = items.length - 1;
  for (let j = i; j < n; j++) items[j] = items[j + 1];
  items.length = n;
}

export function isClinging(pet) {
  return pet.clingSide === 'left' || pet.clingSide === 'right';
}

export function isPeeking(pet) {
  return typeof pet.isWindowPeeking === 'function' ? !!pet.isWindowPeeking() : false;
}

export function jumpRopeActive(pet) {
  return !!(pet.jr && pet.jr.active);
}

/** A rounded-rectangle sub-path (radius limited to half the shorter side). */
export function roundRectPath(ctx, x, y, w, h, r) {
  const rr = Math.max(0, Math.min(r, w / 2, h / 2));
  ctx.moveTo(x + rr, y);
  ctx.lineTo(x + w - rr, y);
  ctx.arcTo(x + w, y, x + w, y + rr, rr);
  ctx.lineTo(x + w, y + h - rr);
  ctx.arcTo(x + w, y + h, x + w - rr, y + h, rr);
  ctx.lineTo(x + rr, y + h);
  ctx.arcTo(x, y + h, x, y + h - rr, rr);
  ctx.lineTo(x, y + rr);
  ctx.arcTo(x, y, x + rr, y, rr);
  ctx.closePath();
}
