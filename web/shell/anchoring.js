// Where the floating elements attached to the pet go. All positions are page pixels; W and H are the
// window's inner size, S the pet's size factor. Each answer names the point that the element's CSS
// transform anchors (bubble: bottom centre; bars: top centre or left edge and vertical centre).
// The frame loop calls these every frame: each fills and answers `out` (a new object when omitted),
// so the loop can reuse its own.

const TALL_TOPS = ['santaHat', 'chefHat', 'bucketHat', 'crown', 'headphones'];
// Space kept between the bubble and the dock, and between the dock and the window's edges.
const GAP = 8;

const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

function wearsTallTop(acc) {
  for (let i = 0; i < TALL_TOPS.length; i++) if (acc[TALL_TOPS[i]]) return true;
  return false;
}

/**
 * The speech bubble's bottom centre above the head, clear of the `avoid` box (the dock's column beside
 * a clinging pet) when one is given.
 * @param {{head: {x:number,y:number}, S:number, W:number, H:number, accessories?: object, mode?: string,
 *   clingSide?: string|null, peeking?: boolean, width?: number, height?: number,
 *   avoid?: {left:number, top:number, right:number, bottom:number}|null}} p
 */
export function bubbleAnchor(p, out = {}) {
  const { head, S, W, H } = p;
  const tallTop = (!!p.accessories && wearsTallTop(p.accessories)) || p.mode === 'heart';
  const edgePeek = !!p.clingSide || !!p.peeking;
  const clearance = edgePeek ? (tallTop ? 62 : 38) * S : (tallTop ? 82 : 52) * S;
  const hw = Math.max(96, (p.width || 200) * 0.5) + 12;
  const bh = p.height ? p.height + 18 : 56;
  const y = clamp(head.y - clearance, bh, H - 24);
  let x = head.x;
  if (p.clingSide === 'left') x = Math.max(hw, head.x + 68 * S);
  else if (p.clingSide === 'right') x = Math.min(W - hw, head.x - 68 * S);
  x = clamp(x, hw, W - hw);
  const avoid = p.avoid;
  if (avoid) {
    const half = (p.width || 200) * 0.5;
    const top = y - (p.height || 38);
    if (
      x - half < avoid.right + GAP &&
      x + half > avoid.left - GAP &&
      top < avoid.bottom + GAP &&
      y > avoid.top - GAP
    ) {
      x = p.clingSide === 'right' ? avoid.left - GAP - half : avoid.right + GAP + half;
    }
  }
  out.x = Math.round(x);
  out.y = Math.round(y);
  return out;
}

/** The jump-rope bar's top centre under the pet. */
export function jumpRopeAnchor({ petX, petY, W, H }, out = {}) {
  out.x = Math.round(clamp(petX, 165, W - 165));
  out.y = Math.round(Math.min(H - 48, petY + 18));
  return out;
}

/**
 * A side bar's left edge and vertical centre (book of answers, quick reply): beside the pet, flipped
 * to its left when it would pass the window's right edge, and 16 px inside the window.
 */
export function sideBarAnchor({ petX, petY, S, W, H, width, yLift, yMin }, out = {}) {
  const g = 82 * S;
  let x = petX + g;
  if (x + width > W - 16) x = petX - g - width;
  out.x = Math.round(clamp(x, 16, W - width - 16));
  out.y = Math.round(clamp(petY - yLift * S, yMin, H - 36));
  return out;
}

export const ORACLE_BAR = { defaultWidth: 250, yLift: 70, yMin: 48 };
export const QUICK_REPLY_BAR = { defaultWidth: 276, yLift: 68, yMin: 54 };

/**
 * The dock: a column beside a pet clinging to an edge (left edge, vertical centre), otherwise a row
 * below the feet (top centre). `length` is the dock's long side (its row width, its column height;
 * 0 when unmeasured): the whole dock stays inside the window.
 */
export function dockAnchor({ petX, petY, S, W, H, clingSide, length = 0 }, out = {}) {
  const half = Math.max(96, length * 0.5 + GAP);
  if (clingSide === 'left' || clingSide === 'right') {
    out.vertical = true;
    out.x = Math.round(clingSide === 'left' ? 82 * S : W - 82 * S - 34);
    out.y = Math.round(clamp(petY - 30 * S, half, H - half));
    return out;
  }
  out.vertical = false;
  out.x = Math.round(clamp(petX, half, W - half));
  out.y = Math.round(Math.min(H - 44, petY + 18));
  return out;
}

/** The dock's box from its anchor, its long side and its short side (the button size). */
export function dockBox(at, length, breadth, out = {}) {
  if (at.vertical) {
    out.left = at.x;
    out.right = at.x + breadth;
    out.top = at.y - length * 0.5;
    out.bottom = at.y + length * 0.5;
  } else {
    out.left = at.x - length * 0.5;
    out.right = at.x + length * 0.5;
    out.top = at.y;
    out.bottom = at.y + breadth;
  }
  return out;
}
