// Where panels and small cards go: numbers in, a position out. W and H are the window's inner size, S
// the pet's size factor; positions are the element's top-left corner in page pixels, whole pixels.

const PAD = 16;
const DRAG_PAD = 8;
// Space kept between a panel and the dock.
const DOCK_GAP = 8;

const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

/** Whether two boxes ({left, top, right, bottom}) come closer than `gap`. */
export function boxesMeet(a, b, gap = 0) {
  return a.left < b.right + gap && a.right > b.left - gap && a.top < b.bottom + gap && a.bottom > b.top - gap;
}

/**
 * A panel beside the pet: on its right, or its left when there is no room, 16 px inside the window and
 * clear of the dock's box when one is given (above it, else beside it).
 * @param {{petX:number, petY:number, S:number, W:number, H:number, width?:number, height?:number,
 *   dock?: {left:number, top:number, right:number, bottom:number}|null}} p sizes 0 when unmeasured
 */
export function panelBesidePet({ petX, petY, S, W, H, width, height, dock = null }) {
  const pw = width || 316;
  const ph = Math.min(height || 420, H - 2 * PAD);
  let left = petX + 72 * S + 18;
  if (left + pw > W - PAD) left = petX - 72 * S - pw - 18;
  left = clamp(left, PAD, W - pw - PAD);
  let top = clamp(petY - ph + 20, PAD, H - ph - PAD);
  const box = () => ({ left, top, right: left + pw, bottom: top + ph });
  if (dock && boxesMeet(box(), dock, DOCK_GAP)) {
    if (dock.top - DOCK_GAP - ph >= PAD) top = Math.min(top, dock.top - DOCK_GAP - ph);
    else if (dock.right + DOCK_GAP + pw <= W - PAD) left = dock.right + DOCK_GAP;
    else if (dock.left - DOCK_GAP - pw >= PAD) left = dock.left - DOCK_GAP - pw;
  }
  return { left: Math.round(left), top: Math.round(top) };
}

/**
 * A box moved back inside the window, `pad` px from each edge (the top-left edges win when it is too
 * big). Answers the new corner, unrounded.
 */
export function clampIntoWindow({ left, top, width, height, W, H, pad = PAD }) {
  let x = left;
  let y = top;
  if (y + height > H - pad) y = H - height - pad;
  if (x + width > W - pad) x = W - width - pad;
  return { left: Math.max(pad, x), top: Math.max(pad, y) };
}

/**
 * A small card beside the pet (shown once, not followed): beside the edge the pet clings to, otherwise
 * on its right, or its left near the window's right edge.
 */
export function cardBesidePet({ petX, petY, S, W, H, width, height, clingSide }) {
  const w = width || 260;
  const h = height || 110;
  let left;
  if (clingSide === 'left') left = Math.max(128 * S, petX + 86 * S);
  else if (clingSide === 'right') left = Math.min(W - w - 128 * S, petX - 86 * S - w);
  else {
    left = petX + 76 * S;
    if (left + w > W - PAD) left = petX - 76 * S - w;
  }
  left = clamp(left, PAD, W - w - PAD);
  const top = clamp(petY - 125 * S, PAD, H - h - PAD);
  return { left: Math.round(left), top: Math.round(top) };
}

/** A panel dragged by its header: the pointer minus the grab offset, 8 px inside the window. */
export function draggedPanel({ x, y, grabX, grabY, width, height, W, H }) {
  const w = width || 316;
  const h = height || 300;
  const left = clamp(x - grabX, DRAG_PAD, W - w - DRAG_PAD);
  const top = clamp(y - grabY, DRAG_PAD, H - Math.min(h, H - 40) - DRAG_PAD);
  return { left: Math.round(left), top: Math.round(top) };
}
