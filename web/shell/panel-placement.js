// Where panels and small cards go: numbers in, a position out. W and H are the work area's size, S
// the pet's size factor; positions are the element's top-left corner in page pixels, whole pixels.
import { placeClear, raisedPlace, unionOf, EDGE, GAP } from './clear-place.js';

export { boxesMeet } from './clear-place.js';

const PAD = EDGE;
const DRAG_PAD = 8;

const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

/**
 * A panel beside the pet: on its right, or its left when there is no room, else above or below the
 * pet, else the free place nearest its right side; 16 px inside the work area and clear of the pet's
 * hit boxes and of what `avoid` holds (the dock where it will be, cards, the menu).
 * @param {{petX:number, petY:number, S:number, W:number, H:number, width?:number, height?:number,
 *   boxes?: object[], avoid?: object[]}} p sizes 0 when unmeasured
 */
export function panelBesidePet({ petX, petY, S, W, H, width, height, boxes = [], avoid = [] }) {
  const pw = width || 316;
  const ph = Math.min(height || 420, H - 2 * PAD);
  const pet = unionOf(boxes) || { left: petX, right: petX, top: petY, bottom: petY };
  const top = clamp(petY - ph + 20, PAD, H - ph - PAD);
  const right = [Math.max(petX + 72 * S + 18, pet.right + GAP), top];
  const left = [Math.min(petX - 72 * S - 18, pet.left - GAP) - pw, top];
  const cx = clamp(petX - pw / 2, PAD, W - pw - PAD);
  const all = [...boxes, ...avoid];
  const sides = right[0] + pw > W - PAD ? [left, right] : [right, left];
  const tries = [
    sides[0],
    raisedPlace(sides[0][0], top, pw, ph, all),
    sides[1],
    raisedPlace(sides[1][0], top, pw, ph, all),
    [cx, pet.top - GAP - ph],
    [cx, pet.bottom + GAP],
  ];
  const at = placeClear({ tries, w: pw, h: ph, W, H, avoid: all });
  return { left: at.left, top: at.top };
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
 * on its right, or its left near the work area's right edge; else the other side, above or below the
 * pet; by the same rule as panels.
 */
export function cardBesidePet({ petX, petY, S, W, H, width, height, clingSide, boxes = [], avoid = [] }) {
  const w = width || 260;
  const h = height || 110;
  const pet = unionOf(boxes) || { left: petX, right: petX, top: petY, bottom: petY };
  const rightX = Math.max(clingSide === 'left' ? Math.max(128 * S, petX + 86 * S) : petX + 76 * S, pet.right + GAP);
  const leftX =
    Math.min(clingSide === 'right' ? Math.min(W - 128 * S, petX - 86 * S) : petX - 76 * S, pet.left - GAP) - w;
  const top = clamp(petY - 125 * S, PAD, H - h - PAD);
  const first = clingSide === 'right' || (clingSide !== 'left' && rightX + w > W - PAD) ? leftX : rightX;
  const cx = clamp(petX - w / 2, PAD, W - w - PAD);
  const all = [...boxes, ...avoid];
  const second = first === leftX ? rightX : leftX;
  const tries = [
    [first, top],
    raisedPlace(first, top, w, h, all),
    [second, top],
    raisedPlace(second, top, w, h, all),
    [cx, pet.top - GAP - h],
    [cx, pet.bottom + GAP],
  ];
  const at = placeClear({ tries, w, h, W, H, avoid: all });
  return { left: at.left, top: at.top };
}

/** A panel dragged by its header: the pointer minus the grab offset, 8 px inside the window. */
export function draggedPanel({ x, y, grabX, grabY, width, height, W, H }) {
  const w = width || 316;
  const h = height || 300;
  const left = clamp(x - grabX, DRAG_PAD, W - w - DRAG_PAD);
  const top = clamp(y - grabY, DRAG_PAD, H - Math.min(h, H - 40) - DRAG_PAD);
  return { left: Math.round(left), top: Math.round(top) };
}
