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

// Scratch: these run every frame all day, so they fill these rather than allocate.
const ext = { left: 0, top: 0, right: 0, bottom: 0 };
const usualAt = { x: 0, y: 0 };
const pool = Array.from({ length: 8 }, () => [0, 0]);
// Lists of a fixed length, the unused places null: no list is made anew.
const tries = [null, null, null, null, null, null, null, null];
let count = 0;
const req = { tries, w: 0, h: 0, W: 0, H: 0, avoid: null };
const got = { left: 0, top: 0, right: 0, bottom: 0, choice: 0 };
// The dock's rows and columns, each with its place in the one order of preference.
const rowTries = [null, null, null, null];
const colTries = [null, null, null, null];
const rowRank = [0, 0, 0, 0];
const colRank = [0, 0, 0, 0];
let rows = 0;
let cols = 0;
const rowPool = Array.from({ length: 4 }, () => [0, 0]);
const colPool = Array.from({ length: 4 }, () => [0, 0]);

// Starts a list of tries; `put` adds one.
function clearTries() {
  for (let i = 0; i < tries.length; i++) tries[i] = null;
  count = 0;
}
function put(x, y) {
  const t = pool[count];
  t[0] = x;
  t[1] = y;
  tries[count++] = t;
}

// The box around the pet's hit boxes; a point at the ground line without any.
function petExtent(p) {
  if (unionOf(p.boxes || [], ext)) return ext;
  ext.left = ext.right = p.petX;
  ext.top = ext.bottom = p.petY;
  return ext;
}

function place(w, h, W, H, avoid, out) {
  req.w = w;
  req.h = h;
  req.W = W;
  req.H = H;
  req.avoid = avoid;
  return placeClear(req, out);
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
  const usual = bubbleAnchor(p, usualAt);
  const pet = petExtent(p);
  const beside = clamp(head.y - h / 2, EDGE, H - EDGE - h);
  // Above the head as usual, but never on the head's hit box (a clinging pet's reaches higher).
  const usualBottom = Math.max(h + EDGE, Math.min(usual.y, pet.top - GAP));
  clearTries();
  put(usual.x - w / 2, usualBottom - h);
  if (p.clingSide === 'right') {
    put(pet.left - GAP - w, beside);
    put(pet.right + GAP, beside);
  } else {
    put(pet.right + GAP, beside);
    put(pet.left - GAP - w, beside);
  }
  put(head.x - w / 2, pet.top - GAP - h);
  put(head.x - w / 2, pet.bottom + GAP);
  place(w, h, W, H, avoid, out);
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
  const x = clamp(petX - w / 2, EDGE, W - EDGE - w);
  clearTries();
  put(x, Math.max(petY + 18, pet.bottom + GAP));
  put(pet.right + GAP, feet);
  put(pet.left - GAP - w, feet);
  put(x, pet.top - GAP - h);
  place(w, h, W, H, avoid, out);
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
  const top = clamp(petY - measures.yLift * S, measures.yMin, H - 36) - h / 2;
  const pet = petExtent(p);
  const rightX = Math.max(petX + g, pet.right + GAP);
  const leftX = Math.min(petX - g, pet.left - GAP) - w;
  const flip = rightX + w > W - EDGE;
  const x = clamp(petX - w / 2, EDGE, W - EDGE - w);
  clearTries();
  put(flip ? leftX : rightX, top);
  put(flip ? rightX : leftX, top);
  put(x, pet.top - GAP - h);
  put(x, pet.bottom + GAP);
  place(w, h, W, H, avoid, out);
  out.x = out.left;
  out.y = out.top + h / 2;
  return out;
}

export const ORACLE_BAR = { defaultWidth: 250, yLift: 70, yMin: 48 };
export const QUICK_REPLY_BAR = { defaultWidth: 276, yLift: 68, yMin: 54 };

function putDock(vertical, rank, x, y) {
  const at = vertical ? cols++ : rows++;
  const t = (vertical ? colPool : rowPool)[at];
  t[0] = x;
  t[1] = y;
  (vertical ? colTries : rowTries)[at] = t;
  (vertical ? colRank : rowRank)[at] = rank;
}

// How good the place `got` is in the dock's one order: a place of its own by its rank, then a free
// place found, then none.
const rankOf = (ranks) => (got.choice >= 0 ? ranks[got.choice] : got.choice === -1 ? 100 : 200);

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
  for (let i = 0; i < rowTries.length; i++) rowTries[i] = colTries[i] = null;
  rows = cols = 0;
  if (clingSide === 'left' || clingSide === 'right') {
    const colX = clingSide === 'left' ? Math.max(82 * S, pet.right + GAP) : Math.min(W - 82 * S, pet.left - GAP) - B;
    putDock(true, 0, colX, colTop);
    putDock(false, 1, rowX, pet.bottom + GAP);
    putDock(false, 2, rowX, pet.top - GAP - B);
  } else {
    putDock(false, 0, rowX, Math.max(petY + 18, pet.bottom + GAP));
    putDock(false, 1, pet.right + GAP, feet);
    putDock(false, 2, pet.left - GAP - L, feet);
    putDock(true, 3, pet.right + GAP, colTop);
    putDock(true, 4, pet.left - GAP - B, colTop);
    putDock(false, 5, rowX, pet.top - GAP - B);
  }
  // Rows and columns have sizes of their own: each is placed, and the better place wins.
  req.tries = rowTries;
  place(L, B, W, H, avoid, got);
  const rowRankGot = rankOf(rowRank);
  let vertical = false;
  out.left = got.left;
  out.top = got.top;
  out.right = got.right;
  out.bottom = got.bottom;
  out.choice = got.choice;
  req.tries = colTries;
  place(B, L, W, H, avoid, got);
  if (rankOf(colRank) < rowRankGot) {
    vertical = true;
    out.left = got.left;
    out.top = got.top;
    out.right = got.right;
    out.bottom = got.bottom;
    out.choice = got.choice;
  }
  req.tries = tries;
  out.vertical = vertical;
  out.x = vertical ? out.left : out.left + L / 2;
  out.y = vertical ? out.top + L / 2 : out.top;
  return out;
}
