// Where the context menu and its flyouts go: the menu stays 12 px inside the window; each flyout opens
// to the left when there is no room on its right and is kept 12 px inside vertically.

const MARGIN = 12;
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
 *   rowTop?:number}} p the press point, window size, measured menu and pose flyout sizes (0 when
 *   unmeasured), and the pose row's top inside the menu
 * @returns {{left:number, top:number, flipLeft:boolean, flyoutOffset:number}} the menu's corner and
 *   the pose flyout's placement
 */
export function placeContextMenu(p) {
  const mw = p.mw || 192;
  const mh = p.mh || 260;
  const left = clamp(p.x, MARGIN, p.W - mw - MARGIN);
  const top = clamp(p.y, MARGIN, p.H - mh - MARGIN);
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
