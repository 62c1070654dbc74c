// Where the floating elements attached to the pet go. All positions are page pixels; W and H are the
// window's inner size, S the pet's size factor. Each answer names the point that the element's CSS
// transform anchors (bubble: bottom centre; bars: top centre or left edge and vertical centre).

const TALL_TOPS = ['santaHat', 'chefHat', 'bucketHat', 'crown', 'headphones'];

const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

/**
 * The speech bubble's bottom centre above the head.
 * @param {{head: {x:number,y:number}, S:number, W:number, H:number, accessories?: object, mode?: string,
 *   clingSide?: string|null, peeking?: boolean, width?: number, height?: number}} p
 */
export function bubbleAnchor(p) {
  const { head, S, W, H } = p;
  const acc = p.accessories || {};
  const tallTop = TALL_TOPS.some((k) => acc[k]) || p.mode === 'heart';
  const edgePeek = !!p.clingSide || !!p.peeking;
  const clearance = edgePeek ? (tallTop ? 62 : 38) * S : (tallTop ? 82 : 52) * S;
  const hw = Math.max(96, (p.width || 200) * 0.5) + 12;
  const bh = p.height ? p.height + 18 : 56;
  let x = head.x;
  if (p.clingSide === 'left') x = Math.max(hw, head.x + 68 * S);
  else if (p.clingSide === 'right') x = Math.min(W - hw, head.x - 68 * S);
  x = clamp(x, hw, W - hw);
  const y = clamp(head.y - clearance, bh, H - 24);
  return { x: Math.round(x), y: Math.round(y) };
}

/** The jump-rope bar's top centre under the pet. */
export function jumpRopeAnchor({ petX, petY, W, H }) {
  return { x: Math.round(clamp(petX, 165, W - 165)), y: Math.round(Math.min(H - 48, petY + 18)) };
}

/**
 * A side bar's left edge and vertical centre (book of answers, quick reply): beside the pet, flipped
 * to its left when it would pass the window's right edge.
 */
export function sideBarAnchor({ petX, petY, S, W, H, width, yLift, yMin }) {
  const g = 82 * S;
  let x = petX + g;
  if (x + width > W - 16) x = Math.max(16, petX - g - width);
  const y = clamp(petY - yLift * S, yMin, H - 36);
  return { x: Math.round(x), y: Math.round(y) };
}

export const ORACLE_BAR = { defaultWidth: 250, yLift: 70, yMin: 48 };
export const QUICK_REPLY_BAR = { defaultWidth: 276, yLift: 68, yMin: 54 };

/**
 * The dock: a column beside a pet clinging to an edge (left edge, vertical centre), otherwise a row
 * below the feet (top centre).
 */
export function dockAnchor({ petX, petY, S, W, H, clingSide }) {
  if (clingSide === 'left' || clingSide === 'right') {
    const x = clingSide === 'left' ? 82 * S : W - 82 * S - 34;
    return { vertical: true, x: Math.round(x), y: Math.round(clamp(petY - 30 * S, 96, H - 96)) };
  }
  return { vertical: false, x: Math.round(clamp(petX, 96, W - 96)), y: Math.round(Math.min(H - 44, petY + 18)) };
}
