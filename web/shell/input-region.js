// The window's input region: the rectangles where the window takes the pointer, kept by the page and
// applied by the host as the window's input shape. Everywhere else clicks reach whatever lies
// underneath without asking the page. The pet's hit boxes for its posture and every shown control
// that takes pointer events make the region; a dragged pet, a running jump-rope game, an open context
// menu and files dragged over the window take the whole window. Run once per frame: nothing is
// allocated unless the region changed, and only a change is sent.

/** The host takes at most this many rectangles; a longer list takes the whole window instead. */
export const MAX_RECTS = 64;
/** Pixels added around each rectangle, so that rounding and a frame of motion never lose a click. */
export const GROW = 2;

/** A region of up to MAX_RECTS rectangles as a flat list of integers [x, y, width, height, ...]. */
export function makeRegion() {
  return { n: 0, v: new Int32Array(MAX_RECTS * 4), whole: false };
}

// Appends left/top/right/bottom grown by GROW, rounded outwards and clipped to the window.
function push(region, W, H, left, top, right, bottom) {
  const l = Math.max(0, Math.floor(left - GROW));
  const t = Math.max(0, Math.floor(top - GROW));
  const r = Math.min(W, Math.ceil(right + GROW));
  const b = Math.min(H, Math.ceil(bottom + GROW));
  if (!(r > l && b > t)) return;
  if (region.n === MAX_RECTS) {
    region.whole = true;
    return;
  }
  const i = region.n * 4;
  region.v[i] = l;
  region.v[i + 1] = t;
  region.v[i + 2] = r - l;
  region.v[i + 3] = b - t;
  region.n++;
}

function setWhole(region, W, H) {
  region.n = 1;
  region.v[0] = 0;
  region.v[1] = 0;
  region.v[2] = Math.max(0, Math.round(W));
  region.v[3] = Math.max(0, Math.round(H));
  region.whole = true;
}

/** Whether the whole window takes input now (the cases where a press anywhere must reach the page). */
export function wantsWholeWindow(pet, menuOpen) {
  return !!(pet.isDragging || (pet.jr && pet.jr.active) || menuOpen || pet.fileDragHover);
}

/**
 * Fills `region` for this moment. `controls` are the page's floating elements, each
 * {el, style} with `style` its live computed style: shown ones that take pointer events count. Their
 * rectangles are the web view's; `ox`, `oy` is where its corner lies in the window.
 */
export function collectRegion(region, { pet, menuOpen, W, H, controls, ox = 0, oy = 0 }) {
  region.n = 0;
  region.whole = false;
  if (wantsWholeWindow(pet, menuOpen)) {
    setWhole(region, W, H);
    return region;
  }
  if (typeof pet.hitBoxes === 'function') {
    const { head, body } = pet.hitBoxes();
    if (head.on) push(region, W, H, head.left, head.top, head.right, head.bottom);
    if (body.on) push(region, W, H, body.left, body.top, body.right, body.bottom);
  }
  for (let i = 0; i < controls.length; i++) {
    const { el, style } = controls[i];
    if (el.classList.contains('hidden') || style.display === 'none') continue;
    if (style.pointerEvents === 'none' || style.visibility === 'hidden') continue;
    const r = el.getBoundingClientRect();
    // An element with no area takes no clicks: growing it must not make it.
    if (r.right > r.left && r.bottom > r.top) push(region, W, H, r.left + ox, r.top + oy, r.right + ox, r.bottom + oy);
  }
  if (region.whole) setWhole(region, W, H);
  return region;
}

export function sameRegion(a, b) {
  if (a.n !== b.n) return false;
  for (let i = a.n * 4 - 1; i >= 0; i--) if (a.v[i] !== b.v[i]) return false;
  return true;
}

/**
 * How far the region last sent may reach past the one wanted now before a new one goes out: a pet
 * breathing in place moves its boxes by a pixel and sends nothing (each update costs the X server a
 * reshape of the window). The region sent still covers every box with at least GROW - 1 pixels to spare.
 */
export const SLACK = 2;

/** Whether `sent` still serves where `want` is wanted (see SLACK); a whole window only for a whole window. */
export function stillFits(sent, want) {
  if (sent.n !== want.n || sent.whole !== want.whole) return false;
  if (want.whole) return sameRegion(sent, want);
  const inset = GROW - 1;
  for (let i = 0; i < want.n * 4; i += 4) {
    const sl = sent.v[i];
    const st = sent.v[i + 1];
    const sr = sl + sent.v[i + 2];
    const sb = st + sent.v[i + 3];
    const wl = want.v[i];
    const wt = want.v[i + 1];
    const wr = wl + want.v[i + 2];
    const wb = wt + want.v[i + 3];
    if (sl > wl + inset || st > wt + inset || sr < wr - inset || sb < wb - inset) return false;
    if (sl < wl - SLACK || st < wt - SLACK || sr > wr + SLACK || sb > wb + SLACK) return false;
  }
  return true;
}

export function copyRegion(from, to) {
  to.n = from.n;
  to.whole = from.whole;
  to.v.set(from.v.subarray(0, from.n * 4));
}

/** The region as the host command takes it: [[x, y, width, height], ...]. */
export function regionRects(region) {
  const out = new Array(region.n);
  for (let i = 0; i < region.n; i++) {
    const j = i * 4;
    out[i] = [region.v[j], region.v[j + 1], region.v[j + 2], region.v[j + 3]];
  }
  return out;
}

/**
 * Keeps the host's input region fitting the page's: `update()` computes it and sends it when the one
 * sent no longer fits (see SLACK); `invalidate()` forgets what was sent (the host changed the window's input itself).
 * `read()` answers the parts collectRegion needs; `send(rects)` reaches the host.
 */
export function createInputRegionSync({ read, send }) {
  const current = makeRegion();
  const sent = makeRegion();
  let known = false;
  return {
    update() {
      collectRegion(current, read());
      if (known && stillFits(sent, current)) return false;
      copyRegion(current, sent);
      known = true;
      send(regionRects(sent));
      return true;
    },
    invalidate() {
      known = false;
    },
    /** The last region sent, as rectangles; null before the first or after `invalidate()`. */
    sent: () => (known ? regionRects(sent) : null),
  };
}
