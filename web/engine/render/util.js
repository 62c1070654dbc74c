// Small helpers of the drawing modules. Readers of the pet's model are in ../model.js.
import { lerp } from '../lerp.js';
import { clamp } from '../model.js';

export { lerp };

/** p² (3 − 2p) on [0, 1]. */
export function smoothstep(p) {
  const q = clamp(p, 0, 1);
  return q * q * (3 - 2 * q);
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
