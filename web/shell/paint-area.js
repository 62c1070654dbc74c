// The part of the window the web view covers. The web view repaints and copies out all it covers on
// every frame, so while only the pet shows, on the ground, the page asks the host to cover just the
// pet's canvas with a margin; anything else shown, or a pet in the air or in hand, takes the whole
// window again. Page coordinates stay window coordinates throughout: the stage is shifted by the
// area's corner (`origin`), and pointer positions and element rectangles are read through it.
//
// Which area the web view has is told by its size alone: every area asked for differs in size from the
// one before, so the host can tell apart the frames drawn for each, and the page, on a resize, which one
// it now has. Any size not asked for is the whole window.

/** Pixels around the pet's canvas. */
export const MARGIN = 48;
/** Areas are sized in steps of this many pixels, so the web view's buffers are rarely made anew. */
export const STEP = 32;
/** The canvas may come this close to an edge of its area (not the window's) before the area moves. */
export const KEEP = 4;
/** An area over this share of the window saves too little to be worth a change. */
export const MAX_SHARE = 0.5;
/** How many areas asked for are remembered: as many as the host tells apart. */
export const RECENT = 4;

const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));

// Whether `place` lies inside `area` at least KEEP from each edge that is not the window's.
function holds(area, place, W, H) {
  const right = area.x + area.w;
  const bottom = area.y + area.h;
  return (
    (place.left >= area.x + KEEP || area.x === 0) &&
    (place.top >= area.y + KEEP || area.y === 0) &&
    (place.left + place.width <= right - KEEP || right === W) &&
    (place.top + place.height <= bottom - KEEP || bottom === H)
  );
}

/**
 * The area ({x, y, w, h}, whole pixels) for a canvas at `place` ({left, top, width, height}) in a W×H
 * window, or null for the whole window. `current`, the area asked for last, is kept while it still
 * holds the canvas and is not a step too large.
 */
export function areaFor(place, W, H, current) {
  if (!place || !(place.width > 0 && place.height > 0) || !(W > 0 && H > 0)) return null;
  const w = Math.ceil((place.width + 2 * MARGIN) / STEP) * STEP;
  const h = Math.ceil((place.height + 2 * MARGIN) / STEP) * STEP;
  if (w >= W || h >= H || w * h > MAX_SHARE * W * H) return null;
  if (current && current.w >= w && current.h >= h && current.w <= w + STEP + 1 && current.h <= h + STEP) {
    if (holds(current, place, W, H)) return current;
  }
  const x = clamp(Math.round(place.left + place.width / 2 - w / 2), 0, W - w);
  const y = clamp(Math.round(place.top + place.height / 2 - h / 2), 0, H - h);
  return { x, y, w, h };
}

const sameArea = (a, b) => a === b || (!!a && !!b && a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h);

/**
 * Keeps the host's paint area fitting the pet. `send(rect)` reaches the host with [x, y, w, h] or null;
 * without it (no host that places the view) the view stays the window. `stage` is the element every
 * page element lies in.
 * - `size(out)` fills out.W/out.H with the window's size (the page's world), whatever the view covers;
 * - `origin` is where the view's top left corner lies in the window;
 * - `pageX(e)`, `pageY(e)` place a pointer event in the window;
 * - `sync()` reads which area the view has now and shifts the stage to match; run it on every resize
 *   and before each frame;
 * - `update(place, allowed)` asks for the area the canvas at `place` needs, or for the whole window
 *   when not `allowed`.
 */
export function createPaintArea({ win, stage, send }) {
  const recent = [];
  const origin = { x: 0, y: 0 };
  let windowW = win.innerWidth || 0;
  let windowH = win.innerHeight || 0;
  let asked = null;
  let placed = false; // the host has placed the view in an area at least once
  let shiftedX = 0;
  let shiftedY = 0;
  let stageW = -1;
  let stageH = -1;

  function sync() {
    const w = win.innerWidth || 0;
    const h = win.innerHeight || 0;
    // A plain loop: this runs every frame, all day, and allocates nothing.
    let area = null;
    for (let i = 0; i < recent.length && !area; i++) if (recent[i].w === w && recent[i].h === h) area = recent[i];
    if (area) {
      placed = true;
      origin.x = area.x;
      origin.y = area.y;
    } else {
      origin.x = 0;
      origin.y = 0;
      // A new window size: the areas asked for in the former one no longer come.
      if (w !== windowW || h !== windowH) recent.length = 0;
      windowW = w;
      windowH = h;
    }
    if (!stage) return;
    if (origin.x !== shiftedX || origin.y !== shiftedY) {
      shiftedX = origin.x;
      shiftedY = origin.y;
      stage.style.transform = shiftedX || shiftedY ? `translate(${-shiftedX}px, ${-shiftedY}px)` : '';
    }
    if (windowW !== stageW || windowH !== stageH) {
      stageW = windowW;
      stageH = windowH;
      stage.style.width = `${windowW}px`;
      stage.style.height = `${windowH}px`;
    }
  }

  function update(place, allowed) {
    if (!send) return false;
    let want = allowed ? areaFor(place, windowW, windowH, asked) : null;
    if (sameArea(want, asked)) return false;
    if (want && asked && want.w === asked.w && want.h === asked.h) want = { ...want, w: want.w + 1 };
    asked = want;
    if (want) {
      recent.unshift(want);
      if (recent.length > RECENT) recent.length = RECENT;
    }
    send(want ? [want.x, want.y, want.w, want.h] : null);
    return true;
  }

  return {
    origin,
    // A pointer event's place in the window, from its place on the screen (see the engine's eventX).
    // Until the host has once placed the view in an area (never in a browser's preview, whose window
    // has a toolbar above the page) the view is the window.
    pageX: (e) => (placed ? e.screenX - (win.screenX || 0) : e.clientX),
    pageY: (e) => (placed ? e.screenY - (win.screenY || 0) : e.clientY),
    size(out) {
      out.W = windowW;
      out.H = windowH;
      return out;
    },
    sync,
    update,
  };
}

/** The window's size through `viewport` when there is one, else the window's inner size. */
export function windowSize(viewport, win, out = { W: 0, H: 0 }) {
  if (viewport) return viewport.size(out);
  out.W = win.innerWidth;
  out.H = win.innerHeight;
  return out;
}
