// Worn items, at the places the body and the head renderers call them in their layer order. The
// items themselves are in outfits-head.js (head frame) and outfits-body.js (spine, hip, tentacles).
import { drawHeadBack, drawHeadEyes, drawHeadOverFace, drawHeadUnderFace, drawMustacheAt } from './outfits-head.js';
import { drawGarments, drawNeckItems, drawOnTentacles, drawTail, wearsTentacleItems } from './outfits-body.js';

export { drawArm, drawArmTip } from './outfits-body.js';

const NONE = {};

/** True when any tentacle item (socks, nails, gloves) has to be drawn on the tentacles. */
export function hasTentacleItems(pet) {
  return wearsTentacleItems(pet);
}

/**
 * Socks, nails and gloves on the tentacles just stroked: the curve records
 * curves[indices[0 .. count − 1]], each with its index and scale s.
 */
export function drawTentacleItems(ctx, pet, curves, indices, count) {
  drawOnTentacles(ctx, pet, curves, indices, count);
}

/** Draws the mermaid tail in place of the inner tentacles; returns whether it drew. */
export function drawMermaidTail(ctx, pet, hipX, hipY, s) {
  if (!pet.accessories || !pet.accessories.mermaidTail) return false;
  return drawTail(ctx, pet, hipX, hipY, s);
}

/** Monk robe, festive jacket and maid dress on the spine, in that order. */
export function drawBodyGarments(ctx, pet, spine, hipX, hipY, headX, headY, s) {
  drawGarments(ctx, pet, spine, hipX, hipY, headX, headY, s);
}

/** Tie, bow tie and scarf on the spine, in that order. */
export function drawNeckwear(ctx, pet, spine, hipX, hipY, s) {
  drawNeckItems(ctx, pet, spine, s);
}

// Head frame, design units (the caller has scaled by s).

/** Twin tails, then braids, behind the head. */
export function drawHeadBackItems(ctx, pet) {
  drawHeadBack(ctx, pet, pet.accessories || NONE);
}

/** Pearl earrings, bob haircut, monk forehead dots and the maid headband, over the silhouette. */
export function drawHeadUnderFaceItems(ctx, pet) {
  drawHeadUnderFace(ctx, pet, pet.accessories || NONE);
}

/** Diamond earrings and eyelashes, over the brows and under the eyes. */
export function drawHeadEyeItems(ctx, pet) {
  drawHeadEyes(ctx, pet, pet.accessories || NONE);
}

/** The moustache right above the lips (mouth line M, lip half height ry). */
export function drawMustache(ctx, pet, M, ry) {
  if (pet.accessories && pet.accessories.mustache) drawMustacheAt(ctx, M - ry - 0.5);
}

/** Glasses through headphones, over the face. */
export function drawHeadOverFaceItems(ctx, pet) {
  drawHeadOverFace(ctx, pet, pet.accessories || NONE);
}
