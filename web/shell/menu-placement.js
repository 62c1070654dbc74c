// Where the context menu and its flyouts go: the menu opens at the pointer unless that covers the pet
// or something else that shows (then beside the pet at the pointer's height), 16 px inside the work
// area by the one placement rule; each flyout opens to the left when there is no room on its right
// and is kept 16 px inside vertically.
import { placeClear, unionOf, EDGE, GAP } from './clear-place.js';

const MARGIN = EDGE;
const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

/**
 * One flyout beside the menu placed at (left, top).
 * @param {{left:number, top:number, mw:number, W:number, H:number, sw?:number, sh?:number, rowTop?:number}} p
 *   the menu's corner and width, the window size, the flyout's measured size (0 when unmeasured) and
 *   its row's top inside the menu
 * @returns {{flipLeft:boolean, flyoutOffset:number}} the side and the flyout's top relative to its row
 */
export function placeFlyout(p) {
  const sw = p.sw || 148;
  const sh = p.sh || 360;
  const flipLeft = p.left + p.mw + sw + 16 > p.W;
  const rowTop = p.top + (p.rowTop || 0);
  let flyTop = rowTop - 6;
  if (flyTop + sh > p.H - MARGIN) flyTop = p.H - MARGIN - sh;
  if (flyTop < MARGIN) flyTop = MARGIN;
  return { flipLeft, flyoutOffset: flyTop - rowTop };
}

/**
 * @param {{x:number, y:number, W:number, H:number, mw?:number, mh?:number, sw?:number, sh?:number,
 *   rowTop?:number, boxes?: object[], avoid?: object[]}} p the press point, work area size, measured
 *   menu and pose flyout sizes (0 when unmeasured), the pose row's top inside the menu, the pet's hit
 *   boxes and the other boxes that show
 * @returns {{left:number, top:number, flipLeft:boolean, flyoutOffset:number}} the menu's corner and
 *   the pose flyout's placement
 */
export function placeContextMenu(p) {
  const mw = p.mw || 192;
  const mh = p.mh || 260;
  const boxes = p.boxes || [];
  const pet = unionOf(boxes);
  const y = clamp(p.y, MARGIN, p.H - mh - MARGIN);
  const tries = [[clamp(p.x, MARGIN, p.W - mw - MARGIN), y]];
  if (pet) {
    const right = [pet.right + GAP, y];
    const left = [pet.left - GAP - mw, y];
    tries.push(...(p.x > (pet.left + pet.right) / 2 ? [right, left] : [left, right]));
  }
  const at = placeClear({ tries, w: mw, h: mh, W: p.W, H: p.H, avoid: [...boxes, ...(p.avoid || [])] });
  const { left, top } = at;
  const { flipLeft, flyoutOffset } = placeFlyout({
    left,
    top,
    mw,
    W: p.W,
    H: p.H,
    sw: p.sw,
    sh: p.sh,
    rowTop: p.rowTop,
  });
  return { left, top, flipLeft, flyoutOffset };
}
