// The one placement rule for everything that floats over the work area (bubble, dock, bars, panels,
// cards, menu): a box goes to the first of its own preferred places that lies EDGE inside the work
// area and clear of every box already there (the pet's hit boxes, and what shows at once); failing
// that, to the free place nearest its first choice; with no free place at all, to the preferred place
// that covers least. Boxes are {left, top, right, bottom} in work-area pixels.

/** Pixels every floating box keeps from the work area's edges. */
export const EDGE = 16;
/** Pixels kept between two floating boxes, and between a box and the pet. */
export const GAP = 8;

/** Whether two boxes come closer than `gap` (touching at exactly `gap` is clear). */
export function boxesMeet(a, b, gap = 0) {
  return a.left < b.right + gap && a.right > b.left - gap && a.top < b.bottom + gap && a.bottom > b.top - gap;
}

/** Whether the box lies `pad` inside a W×H work area (half a pixel of rounding allowed). */
export function insideArea(box, W, H, pad = EDGE) {
  return box.left >= pad - 0.5 && box.top >= pad - 0.5 && box.right <= W - pad + 0.5 && box.bottom <= H - pad + 0.5;
}

const clamp = (v, lo, hi) => (hi < lo ? lo : v < lo ? lo : v > hi ? hi : v);

function coveredArea(box, avoid, gap) {
  let sum = 0;
  for (let i = 0; i < avoid.length; i++) {
    const b = avoid[i];
    if (!b) continue;
    const w = Math.min(box.right, b.right + gap) - Math.max(box.left, b.left - gap);
    const h = Math.min(box.bottom, b.bottom + gap) - Math.max(box.top, b.top - gap);
    if (w > 0 && h > 0) sum += w * h;
  }
  return sum;
}

function clearOf(box, avoid, gap) {
  for (let i = 0; i < avoid.length; i++) if (avoid[i] && boxesMeet(box, avoid[i], gap)) return false;
  return true;
}

const scratch = { left: 0, top: 0, right: 0, bottom: 0 };
// The edges a free place may stand at, refilled on each search (no array is made anew: the search
// runs every frame while something is in the way).
let edges = { xs: new Float64Array(16), ys: new Float64Array(16) };
function setBox(b, left, top, w, h) {
  b.left = left;
  b.top = top;
  b.right = left + w;
  b.bottom = top + h;
  return b;
}

/**
 * Places a w×h box. `tries` lists top-left corners ([left, top]) in order of preference; `avoid` the
 * boxes it must keep `gap` from (null entries in either are skipped, so callers can keep lists of a
 * fixed length). Fills and answers `out` with the box and
 * `choice`: the index of the try taken, -1 for a free place found beyond them, -2 when nothing is free.
 */
export function placeClear({ tries, w, h, W, H, avoid, gap = GAP, pad = EDGE }, out = {}) {
  const lo = pad;
  const hiX = W - pad - w;
  const hiY = H - pad - h;
  // 1. A preferred place as it stands (a plain loop: every frame places the bubble and the dock).
  for (let i = 0; i < tries.length; i++) {
    if (!tries[i]) continue;
    const x = tries[i][0];
    const y = tries[i][1];
    setBox(scratch, x, y, w, h);
    if (insideArea(scratch, W, H, pad) && clearOf(scratch, avoid, gap)) return finish(out, x, y, w, h, i);
  }
  // 2. The free place nearest the first choice: every free place can slide until it meets an edge of
  // the area or of a box on each axis, so those edges are the only places to look.
  const first = tries[0];
  const fx = first ? clamp(first[0], lo, hiX) : lo;
  const fy = first ? clamp(first[1], lo, hiY) : lo;
  if (edges.xs.length < 3 + 2 * avoid.length) {
    const size = 2 * (3 + 2 * avoid.length);
    edges = { xs: new Float64Array(size), ys: new Float64Array(size) };
  }
  const ex = edges.xs;
  const ey = edges.ys;
  let n = 0;
  ex[n] = fx;
  ey[n++] = fy;
  ex[n] = lo;
  ey[n++] = lo;
  ex[n] = hiX;
  ey[n++] = hiY;
  for (let i = 0; i < avoid.length; i++) {
    const b = avoid[i];
    if (!b) continue;
    ex[n] = b.left - gap - w;
    ey[n++] = b.top - gap - h;
    ex[n] = b.right + gap;
    ey[n++] = b.bottom + gap;
  }
  let best = Infinity;
  let bx = 0;
  let by = 0;
  for (let i = 0; i < n; i++) {
    const x = ex[i];
    if (x < lo - 0.5 || x > hiX + 0.5) continue;
    for (let j = 0; j < n; j++) {
      const y = ey[j];
      if (y < lo - 0.5 || y > hiY + 0.5) continue;
      setBox(scratch, x, y, w, h);
      if (!clearOf(scratch, avoid, gap)) continue;
      const d = Math.abs(x - fx) + Math.abs(y - fy);
      if (d < best) {
        best = d;
        bx = x;
        by = y;
      }
    }
  }
  if (best < Infinity) return finish(out, bx, by, w, h, -1);
  // 3. Nowhere free (a box larger than what is left): the preferred place, inside, that covers least.
  let least = Infinity;
  for (let i = 0; i < Math.max(1, tries.length); i++) {
    if (tries.length && !tries[i]) continue;
    const x = clamp(tries.length ? tries[i][0] : lo, lo, hiX);
    const y = clamp(tries.length ? tries[i][1] : lo, lo, hiY);
    const c = coveredArea(setBox(scratch, x, y, w, h), avoid, gap);
    if (c < least) {
      least = c;
      bx = x;
      by = y;
    }
  }
  return finish(out, bx, by, w, h, -2);
}

function finish(out, x, y, w, h, choice) {
  const left = Math.round(x);
  const top = Math.round(y);
  out.left = left;
  out.top = top;
  out.right = left + w;
  out.bottom = top + h;
  out.choice = choice;
  return out;
}

/**
 * The place (left, top) of a w×h box raised just above every box in `avoid` it meets, as a box that
 * stands beside the pet rises over the dock at the feet rather than change sides. Answers [left, top].
 */
export function raisedPlace(left, top, w, h, avoid, gap = GAP) {
  const box = { left, top, right: left + w, bottom: top + h };
  for (let round = 0; round < avoid.length; round++) {
    let moved = false;
    for (const b of avoid) {
      if (!b || !boxesMeet(box, b, gap)) continue;
      box.top = b.top - gap - h;
      box.bottom = box.top + h;
      moved = true;
    }
    if (!moved) break;
  }
  return [left, box.top];
}

/** How far above its resting place a jump lifts the pet's head (a hop's height, page pixels). */
export const JUMP_REACH = 52;

/**
 * The pet's hit boxes that are on, as plain boxes, into `out` (an array, refilled). With `reach`, for
 * what is placed once and stays: the boxes as they are and as they are at rest (head on its resting
 * neck, not lifted by a hop or swung by a jiggle), the head's reaching `reach` higher, so that neither
 * the pet settling nor its next hop lands on what was placed.
 */
export function petBoxes(pet, out = [], reach = 0) {
  out.length = 0;
  if (!pet || typeof pet.hitBoxes !== 'function') return out;
  const now = pet.hitBoxes();
  const head = now.head && now.head.on ? { ...now.head } : null;
  const body = now.body && now.body.on ? { ...now.body } : null;
  if (reach && head && Number.isFinite(pet.REST_NECK)) {
    const { jumpOffset, headOffX, headOffY } = pet;
    Object.assign(pet, { jumpOffset: 0, headOffX: 0, headOffY: -pet.REST_NECK });
    const rest = pet.hitBoxes().head;
    Object.assign(pet, { jumpOffset, headOffX, headOffY });
    head.left = Math.min(head.left, rest.left);
    head.right = Math.max(head.right, rest.right);
    head.top = Math.min(head.top, rest.top) - reach;
    head.bottom = Math.max(head.bottom, rest.bottom);
  }
  if (head) out.push({ left: head.left, top: head.top, right: head.right, bottom: head.bottom });
  if (body) out.push({ left: body.left, top: body.top, right: body.right, bottom: body.bottom });
  return out;
}

/** The union of boxes (into `out` when given), or null for none. */
export function unionOf(boxes, out = null) {
  let u = null;
  for (let i = 0; i < boxes.length; i++) {
    const b = boxes[i];
    if (!b) continue;
    if (!u) {
      u = out || {};
      u.left = b.left;
      u.top = b.top;
      u.right = b.right;
      u.bottom = b.bottom;
    } else {
      u.left = Math.min(u.left, b.left);
      u.top = Math.min(u.top, b.top);
      u.right = Math.max(u.right, b.right);
      u.bottom = Math.max(u.bottom, b.bottom);
    }
  }
  return u;
}
