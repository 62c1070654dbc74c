// The part of the work area the web view covers. The web view repaints and copies out all it covers on
// every frame, so the page asks the host to cover just what it shows: the pet's canvas and every shown
// control, with a margin; a pet in the air or in hand, a running game, an open menu or files dragged
// over the pet take the whole work area. Where the host's window follows the area (X11 and XWayland),
// nothing outside the area takes a click: on desktops that route the pointer by window rectangles alone
// the area is kept tight (`TIGHT`). Page coordinates stay work-area coordinates throughout: the stage
// is shifted by the area's corner (`origin`), and pointer positions and element rectangles are read
// through it.
//
// Which area the web view has is told by its size alone: every area asked for differs in size from the
// one before, so the host can tell apart the frames drawn for each, and the page, on a resize, which one
// it now has. Any size not asked for is the whole work area.

/** Pixels around what is shown. */
export const MARGIN = 48;
/** Areas are sized in steps of this many pixels, so the web view's buffers are rarely made anew. */
export const STEP = 32;
/** Where every pixel of the area beyond what is shown swallows clicks: a few pixels, in small steps. */
export const TIGHT = { margin: 2, step: 8, maxShare: 1 };
/** Where the input region decides what takes clicks, the area only saves painting. */
export const LOOSE = { margin: MARGIN, step: STEP, maxShare: 0.5 };
/** The canvas may come this close to an edge of its area (not the window's) before the area moves. */
export const KEEP = 4;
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
 * The area ({x, y, w, h}, whole pixels) for what shows at `place` ({left, top, width, height}) in a W×H
 * work area, or null for the whole of it. `current`, the area asked for last, is kept while it still
 * holds the place and is not a step too large. `fit` is LOOSE or TIGHT.
 */
export function areaFor(place, W, H, current, fit = LOOSE) {
  if (!place || !(place.width > 0 && place.height > 0) || !(W > 0 && H > 0)) return null;
  const { margin, step, maxShare } = fit;
  let w = Math.ceil((place.width + 2 * margin) / step) * step;
  let h = Math.ceil((place.height + 2 * margin) / step) * step;
  if (maxShare < 1 && (w >= W || h >= H || w * h > maxShare * W * H)) return null;
  w = Math.min(w, W);
  h = Math.min(h, H);
  if (current && current.w >= w && current.h >= h && current.w <= w + step + 1 && current.h <= h + step) {
    if (holds(current, place, W, H)) return current;
  }
  const x = clamp(Math.round(place.left + place.width / 2 - w / 2), 0, W - w);
  const y = clamp(Math.round(place.top + place.height / 2 - h / 2), 0, H - h);
  return { x, y, w, h };
}

const sameArea = (a, b) => a === b || (!!a && !!b && a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h);

/** For this long after an area was asked for, a following window's events may come in either frame. */
export const SETTLE_MS = 400;
/** The host's look at the cursor is taken as where it is for this long. */
export const CURSOR_FRESH_MS = 120;

/**
 * Keeps the host's paint area fitting what shows. `send(rect)` reaches the host with [x, y, w, h] or
 * null; without it (no host that places the view) the view stays the window. `stage` is the element
 * every page element lies in.
 * - `size(out)` fills out.W/out.H with the work area's size (the page's world), whatever the view covers;
 * - `origin` is where the view's top left corner lies in the work area;
 * - `pageX(e)`, `pageY(e)` place a pointer event in the work area;
 * - `sync()` reads which area the view has now and shifts the stage to match; run it on every resize
 *   and before each frame;
 * - `update(place, allowed)` asks for the area what shows at `place` needs, or for the whole work area
 *   when not `allowed`;
 * - `setWorkArea(w, h)` takes the host's word for the work area's size; `setFit(fit, windowFollows)`
 *   how tight areas are and whether the host's window follows them (then events are placed by the
 *   view's area); `noteCursor(x, y)` where the host last saw the cursor.
 */
export function createPaintArea({
  win,
  stage,
  send,
  now = () => (win.performance ? win.performance.now() : Date.now()),
}) {
  const recent = [];
  const origin = { x: 0, y: 0 };
  let windowW = win.innerWidth || 0;
  let windowH = win.innerHeight || 0;
  // The host's word for the work area, once it has given it: then no view size is taken for it.
  let told = false;
  let follows = false;
  let fit = LOOSE;
  let asked = null;
  let askedAt = -Infinity;
  let placed = false; // the host has placed the view in an area at least once
  // The last pointer event placed, and where: both coordinates are read from one placing.
  let lastEvent = null;
  const lastPlace = { x: NaN, y: NaN };
  // The cursor as the host last saw it, in work-area pixels, whatever the window did meanwhile.
  const cursor = { x: NaN, y: NaN, at: -Infinity };
  let shiftedX = NaN;
  let shiftedY = NaN;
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
      if (!told && (w !== windowW || h !== windowH)) {
        recent.length = 0;
        windowW = w;
        windowH = h;
      }
    }
    if (!stage) return;
    // Always a transform, even a null one: it makes the stage the containing block of its fixed
    // cards, which are then placed in the work area rather than in the view.
    if (origin.x !== shiftedX || origin.y !== shiftedY) {
      shiftedX = origin.x;
      shiftedY = origin.y;
      stage.style.transform = `translate(${-shiftedX}px, ${-shiftedY}px)`;
    }
    if (windowW !== stageW || windowH !== stageH) {
      stageW = windowW;
      stageH = windowH;
      stage.style.width = `${windowW}px`;
      stage.style.height = `${windowH}px`;
      // Style sheets size panels by the work area, never by the view (which may be the panel itself).
      if (typeof stage.style.setProperty === 'function') {
        stage.style.setProperty('--work-w', `${windowW}px`);
        stage.style.setProperty('--work-h', `${windowH}px`);
      }
    }
  }

  function setWorkArea(w, h) {
    if (!(w > 0 && h > 0)) return false;
    const changed = !told || w !== windowW || h !== windowH;
    told = true;
    if (w !== windowW || h !== windowH) {
      recent.length = 0;
      asked = null;
    }
    windowW = w;
    windowH = h;
    sync();
    return changed;
  }

  // The host and this page tell the view's areas apart by their size alone (the frames on their way
  // and the events placed in them): an area that moves at the size of one still on its way, give or
  // take the pixel a frame's extent rounds by, is made two pixels wider (narrower at the right edge).
  function apartFromRecent(want) {
    const clash = (a) => a.w - want.w <= 1 && want.w - a.w <= 1 && a.h - want.h <= 1 && want.h - a.h <= 1;
    for (let tries = 0; tries <= RECENT && recent.some((a) => clash(a) && (a.x !== want.x || a.y !== want.y)); tries++)
      want = { ...want, w: want.x + want.w + 2 <= windowW || want.w <= 2 ? want.w + 2 : want.w - 2 };
    return want;
  }

  function update(place, allowed) {
    if (!send) return false;
    let want = allowed ? areaFor(place, windowW, windowH, asked, fit) : null;
    if (sameArea(want, asked)) return false;
    if (want) want = apartFromRecent(want);
    asked = want;
    askedAt = now();
    if (want) {
      recent.unshift(want);
      if (recent.length > RECENT) recent.length = RECENT;
    }
    send(want ? [want.x, want.y, want.w, want.h] : null);
    return true;
  }

  // A pointer event's place in the work area. Over a window that covers the work area, from its place
  // on the screen (see the engine's eventX): a press queued before the view moved keeps its place. A
  // following window itself moves on the screen, and under XWayland an event's screen place is reckoned
  // from where the window was thought to be, which lags while it moves: there the view's own place of
  // the event and the area the view has. Just after the window was asked to move, its events may come
  // in the frame of the area before or of the one asked for while the view still has the size of the
  // other: the pointer moves on from where it was, so the frame that places the event nearest to the
  // last one is its own, or, surer while it is fresh, to the host's own look at the cursor (an event
  // may be the first since the cursor jumped onto the pet). Until the host has once placed the view in
  // an area (never in a browser's preview, whose window has a toolbar above the page) the view is the
  // work area.
  function placeEvent(e) {
    if (e === lastEvent) return lastPlace;
    sync();
    let x = origin.x;
    let y = origin.y;
    const t = now();
    const fresh = t - cursor.at < CURSOR_FRESH_MS;
    if ((lastEvent || fresh) && t - askedAt < SETTLE_MS) {
      const rx = fresh ? cursor.x : lastPlace.x;
      const ry = fresh ? cursor.y : lastPlace.y;
      let best = Math.abs(e.clientX + x - rx) + Math.abs(e.clientY + y - ry);
      // A plain loop over the areas still on their way and the whole work area: no allocation.
      for (let i = 0; i <= recent.length; i++) {
        const ax = i < recent.length ? recent[i].x : 0;
        const ay = i < recent.length ? recent[i].y : 0;
        const d = Math.abs(e.clientX + ax - rx) + Math.abs(e.clientY + ay - ry);
        if (d < best) {
          best = d;
          x = ax;
          y = ay;
        }
      }
    }
    lastEvent = e;
    lastPlace.x = e.clientX + x;
    lastPlace.y = e.clientY + y;
    return lastPlace;
  }
  const pageX = (e) => {
    if (!placed) return e.clientX;
    if (!follows) return e.screenX - (win.screenX || 0);
    return placeEvent(e).x;
  };
  const pageY = (e) => {
    if (!placed) return e.clientY;
    if (!follows) return e.screenY - (win.screenY || 0);
    return placeEvent(e).y;
  };

  return {
    origin,
    pageX,
    pageY,
    setWorkArea,
    noteCursor(x, y) {
      cursor.x = x;
      cursor.y = y;
      cursor.at = now();
    },
    setFit(nextFit, windowFollows) {
      fit = nextFit && nextFit.step > 0 ? nextFit : LOOSE;
      follows = !!windowFollows;
    },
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
