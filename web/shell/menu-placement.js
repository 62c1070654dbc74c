// Where the context menu and its pose flyout go: the menu stays 12 px inside the window; the flyout
// opens to the left when there is no room on the right and is kept 12 px inside vertically.

const MARGIN = 12;
const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

/**
 * @param {{x:number, y:number, W:number, H:number, mw?:number, mh?:number, sw?:number, sh?:number,
 *   rowTop?:number}} p the press point, window size, measured menu and flyout sizes (0 when unmeasured),
 *   and the pose row's top inside the menu
 * @returns {{left:number, top:number, flipLeft:boolean, flyoutOffset:number}}
 */
export function placeContextMenu(p) {
  const mw = p.mw || 192;
  const mh = p.mh || 260;
  const sw = p.sw || 148;
  const sh = p.sh || 360;
  const left = clamp(p.x, MARGIN, p.W - mw - MARGIN);
  const top = clamp(p.y, MARGIN, p.H - mh - MARGIN);
  const flipLeft = left + mw + sw + 16 > p.W;
  const rowTop = top + (p.rowTop || 0);
  let flyTop = rowTop - 6;
  if (flyTop + sh > p.H - MARGIN) flyTop = p.H - MARGIN - sh;
  if (flyTop < MARGIN) flyTop = MARGIN;
  return { left, top, flipLeft, flyoutOffset: flyTop - rowTop };
}
