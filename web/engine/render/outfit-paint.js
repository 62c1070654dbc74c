// Paint caches shared by the worn items and the held props. Every item is drawn in its own local
// frame (translated, rotated and scaled to its anchor), so its fixed outlines and gradients are
// built once and reused every frame.

const paths = new Map();

/** The Path2D `key`, built once by `build(path)`. */
export function cachedPath(key, build) {
  let p = paths.get(key);
  if (p === undefined) {
    p = new Path2D();
    build(p);
    paths.set(key, p);
  }
  return p;
}

// Gradients belong to the context that made them.
const gradients = new WeakMap();

/** The gradient `key` of this context, made once by `build(ctx)`. */
export function cachedGradient(ctx, key, build) {
  let m = gradients.get(ctx);
  if (m === undefined) {
    m = new Map();
    gradients.set(ctx, m);
  }
  let g = m.get(key);
  if (g === undefined) {
    g = build(ctx);
    m.set(key, g);
  }
  return g;
}

/** Adds a four-point star of radius r at (x, y) to `p` (a path or the context). */
export function addSparkle(p, x, y, r) {
  const k = 0.28 * r;
  p.moveTo(x, y - r);
  p.quadraticCurveTo(x + k, y - k, x + r, y);
  p.quadraticCurveTo(x + k, y + k, x, y + r);
  p.quadraticCurveTo(x - k, y + k, x - r, y);
  p.quadraticCurveTo(x - k, y - k, x, y - r);
  p.closePath();
}

/** Adds an axis-aligned ellipse sub-path (its own moveTo, so several can share one path). */
export function addEllipse(p, x, y, rx, ry, rot = 0) {
  p.moveTo(x + rx * Math.cos(rot), y + rx * Math.sin(rot));
  p.ellipse(x, y, rx, ry, rot, 0, 2 * Math.PI);
}

/** Adds a circle sub-path. */
export function addCircle(p, x, y, r) {
  p.moveTo(x + r, y);
  p.arc(x, y, r, 0, 2 * Math.PI);
}

// Item frames are entered with one transform and left with its inverse instead of save() and
// restore(), which cost more than the drawing of a small item; render() resets the transform at
// the start of every frame, so rounding never accumulates.

/** Enters the frame at (x, y), turned by `angle` and scaled by (sx, sy), in that order. */
export function enterFrame(ctx, x, y, angle, sx, sy) {
  const c = Math.cos(angle);
  const n = Math.sin(angle);
  ctx.transform(c * sx, n * sx, -n * sy, c * sy, x, y);
}

/** Leaves the frame that enterFrame(ctx, x, y, angle, sx, sy) entered. */
export function leaveFrame(ctx, x, y, angle, sx, sy) {
  const c = Math.cos(angle);
  const n = Math.sin(angle);
  const a = c / sx;
  const b = -n / sy;
  const cc = n / sx;
  const d = c / sy;
  ctx.transform(a, b, cc, d, -(a * x + cc * y), -(b * x + d * y));
}

const KAPPA = 0.5522847498;

/** The ellipse addOval() adds: centre, radii and turn. Set its fields, then call addOval. */
export const oval = { x: 0, y: 0, rx: 1, ry: 1, rot: 0 };

/**
 * Adds the ellipse `oval` as four cubic curves. Chromium builds a turned ellipse() many times
 * slower than four curves, which matters for items drawn every frame; the numbers travel in a
 * record because numbers handed to a call the optimizer does not inline are boxed on the heap.
 */
export function addOval(p) {
  const { x, y, rx, ry, rot } = oval;
  const c = Math.cos(rot);
  const n = Math.sin(rot);
  // Semi-axis vectors.
  const ax = rx * c;
  const ay = rx * n;
  const bx = -ry * n;
  const by = ry * c;
  const k = KAPPA;
  p.moveTo(x + ax, y + ay);
  p.bezierCurveTo(x + ax + k * bx, y + ay + k * by, x + k * ax + bx, y + k * ay + by, x + bx, y + by);
  p.bezierCurveTo(x - k * ax + bx, y - k * ay + by, x - ax + k * bx, y - ay + k * by, x - ax, y - ay);
  p.bezierCurveTo(x - ax - k * bx, y - ay - k * by, x - k * ax - bx, y - k * ay - by, x - bx, y - by);
  p.bezierCurveTo(x + k * ax - bx, y + k * ay - by, x + ax - k * bx, y + ay - k * by, x + ax, y + ay);
  p.closePath();
}

/** Sets `oval` and adds it. */
export function addTurnedEllipse(p, x, y, rx, ry, rot) {
  oval.x = x;
  oval.y = y;
  oval.rx = rx;
  oval.ry = ry;
  oval.rot = rot;
  addOval(p);
}
