// Where the floating elements attached to the pet go, every frame. All positions are work-area pixels;
// W and H are the work area's size, S the pet's size factor, `boxes` the pet's hit boxes. Each element
// lists its own places in order (the first is its usual anchoring) and takes the first free one by the
// one placement rule (clear-place.js): clear of the pet and of what `avoid` holds, 16 px inside.
// Each answer fills `out` with the element's box and the point its CSS transform anchors (bubble:
// bottom centre; jump-rope bar and dock row: top centre; side bars and dock column: left edge and
// vertical centre).
import { placeClear, GAP, EDGE, unionOf } from './clear-place.js';

const TALL_TOPS = ['santaHat', 'chefHat', 'bucketHat', 'crown', 'headphones'];

const clamp = (v, lo, hi) => (hi < lo ? lo : Math.min(Math.max(v, lo), hi));

function wearsTallTop(acc) {
  for (let i = 0; i < TALL_TOPS.length; i++) if (acc[TALL_TOPS[i]]) return true;
  return false;
}

// The box around the pet's hit boxes; a point at the ground line without any.
function petExtent(p) {
  return unionOf(p.boxes || []) || { left: p.petX, right: p.petX, top: p.petY, bottom: p.petY };
}

/**
 * The speech bubble's usual bottom centre above the head.
 * @param {{head: {x:number,y:number}, S:number, W:number, H:number, accessories?: object, mode?: string,
 *   clingSide?: string|null, peeking?: boolean, width?: number, height?: number}} p
 */
export function bubbleAnchor(p, out = {}) {
  const { head, S, W, H } = p;
  const tallTop = (!!p.accessories && wearsTallTop(p.accessories)) || p.mode === 'heart';
  const edgePeek = !!p.clingSide || !!p.peeking;
  const clearance = edgePeek ? (tallTop ? 62 : 38) * S : (tallTop ? 82 : 52) * S;
  const half = (p.width || 200) * 0.5;
  const y = clamp(head.y - clearance, (p.height || 38) + EDGE, H - 24);
  let x = head.x;
  if (p.clingSide === 'left') x = head.x + 68 * S;
  else if (p.clingSide === 'right') x = head.x - 68 * S;
  x = clamp(x, half + EDGE, W - half - EDGE);
  out.x = Math.round(x);
  out.y = Math.round(y);
  return out;
}

/**
 * The bubble: above the head as usual, else beside the head (away from the edge it clings to), above
 * or below the pet, else the free place nearest above the head. `out.tail` says where the pet is
 * from the bubble ("down", "left", "right", "up") and `out.tailAt` how far along that side.
 */
export function placeBubble(p, avoid, out = {}) {
  const w = p.width || 200;
  const h = p.height || 38;
  const { head, W, H } = p;
  const usual = bubbleAnchor(p, {});
  const pet = petExtent(p);
  const beside = clamp(head.y - h / 2, EDGE, H - EDGE - h);
  const right = [pet.right + GAP, beside];
  const left = [pet.left - GAP - w, beside];
  // Above the head as usual, but never on the head's hit box (a clinging pet's reaches higher).
  const usualBottom = Math.max(h + EDGE, Math.min(usual.y, pet.top - GAP));
  const tries = [
    [usual.x - w / 2, usualBottom - h],
    ...(p.clingSide === 'right' ? [left, right] : [right, left]),
    [head.x - w / 2, pet.top - GAP - h],
    [head.x - w / 2, pet.bottom + GAP],
  ];
  placeClear({ tries, w, h, W, H, avoid }, out);
  out.x = out.left + w / 2;
  out.y = out.bottom;
  // The tail points at the head from the side of the bubble that faces it.
  if (out.bottom <= head.y && out.left <= head.x + 24 && out.right >= head.x - 24) {
    out.tail = 'down';
    out.tailAt = clamp(head.x - out.left, 14, w - 14);
  } else if (out.top >= head.y) {
    out.tail = 'up';
    out.tailAt = clamp(head.x - out.left, 14, w - 14);
  } else {
    out.tail = out.left >= head.x ? 'left' : 'right';
    out.tailAt = clamp(head.y - out.top, 12, h - 12);
  }
  return out;
}

/**
 * The jump-rope bar under the feet, centred on the pet and kept whole inside the work area by its own
 * width; beside the feet when there is no room below.
 */
export function placeJumpRope(p, avoid, out = {}) {
  const { petX, petY, W, H } = p;
  const w = p.width || 366;
  const h = p.height || 40;
  const pet = petExtent(p);
  const feet = Math.min(petY, H - EDGE) - h;
  const below = Math.max(petY + 18, pet.bottom + GAP);
  const tries = [
    [clamp(petX - w / 2, EDGE, W - EDGE - w), below],
    [pet.right + GAP, feet],
    [pet.left - GAP - w, feet],
    [clamp(petX - w / 2, EDGE, W - EDGE - w), pet.top - GAP - h],
  ];
  placeClear({ tries, w, h, W, H, avoid }, out);
  out.x = out.left + w / 2;
  out.y = out.top;
  return out;
}

/**
 * A side bar (book of answers, quick reply) beside the pet, flipped to its left when it would pass
 * the right edge; else above or below the pet.
 */
export function placeSideBar(p, measures, avoid, out = {}) {
  const { petX, petY, S, W, H } = p;
  const w = p.width || measures.defaultWidth;
  const h = p.height || 40;
  const g = 82 * S;
  const cy = clamp(petY - measures.yLift * S, measures.yMin, H - 36);
  const pet = petExtent(p);
  const rightX = Math.max(petX + g, pet.right + GAP);
  const leftX = Math.min(petX - g, pet.left - GAP) - w;
  const sides = rightX + w > W - EDGE ? [leftX, rightX] : [rightX, leftX];
  const tries = [
    [sides[0], cy - h / 2],
    [sides[1], cy - h / 2],
    [clamp(petX - w / 2, EDGE, W - EDGE - w), pet.top - GAP - h],
    [clamp(petX - w / 2, EDGE, W - EDGE - w), pet.bottom + GAP],
  ];
  placeClear({ tries, w, h, W, H, avoid }, out);
  out.x = out.left;
  out.y = out.top + h / 2;
  return out;
}

export const ORACLE_BAR = { defaultWidth: 250, yLift: 70, yMin: 48 };
export const QUICK_REPLY_BAR = { defaultWidth: 276, yLift: 68, yMin: 54 };

/**
 * The dock. `length` is its long side and `breadth` its button size (0 when unmeasured). A free pet
 * has it as a row under the feet when there is room there, else as a row beside the feet (never over
 * the pet's tentacles or the box), else as a column beside the pet, else a row above the head. A pet
 * clinging to an edge has it as a column beside the pet, away from the edge. `out.vertical` says
 * which; `out.x`, `out.y` name the anchored point.
 */
export function placeDock(p, avoid, out = {}) {
  const { petX, petY, S, W, H, clingSide } = p;
  const L = p.length || 280;
  const B = p.breadth || 34;
  const pet = petExtent(p);
  const colTop = clamp(petY - 30 * S - L / 2, EDGE, H - EDGE - L);
  const feet = Math.min(petY, H - EDGE) - B;
  const rowX = clamp(petX - L / 2, EDGE, W - EDGE - L);
  const row = (x, y) => [x, y, false];
  const column = (x, y) => [x, y, true];
  let tries;
  if (clingSide === 'left' || clingSide === 'right') {
    const colX = clingSide === 'left' ? Math.max(82 * S, pet.right + GAP) : Math.min(W - 82 * S, pet.left - GAP) - B;
    tries = [column(colX, colTop), row(rowX, pet.bottom + GAP), row(rowX, pet.top - GAP - B)];
  } else {
    tries = [
      row(rowX, Math.max(petY + 18, pet.bottom + GAP)),
      row(pet.right + GAP, feet),
      row(pet.left - GAP - L, feet),
      column(pet.right + GAP, colTop),
      column(pet.left - GAP - B, colTop),
      row(rowX, pet.top - GAP - B),
    ];
  }
  // Rows first, then columns: each orientation has its own size.
  let best = null;
  for (const vertical of [false, true]) {
    const mine = tries.filter((t) => t[2] === vertical);
    if (mine.length === 0) continue;
    const w = vertical ? B : L;
    const h = vertical ? L : B;
    const got = placeClear({ tries: mine, w, h, W, H, avoid }, {});
    const rank = got.choice >= 0 ? tries.indexOf(mine[got.choice]) : got.choice === -1 ? 100 : 200;
    if (!best || rank < best.rank) best = { got, vertical, rank };
  }
  const { got, vertical } = best;
  out.left = got.left;
  out.top = got.top;
  out.right = got.right;
  out.bottom = got.bottom;
  out.choice = got.choice;
  out.vertical = vertical;
  out.x = vertical ? got.left : got.left + L / 2;
  out.y = vertical ? got.top + L / 2 : got.top;
  return out;
}
