// Places where worn items are drawn, in the layer order of the body and the head. The items
// themselves come later; until then each place draws nothing (and says so where the body depends
// on it, as for the mermaid tail).

/** True when any tentacle item (socks, nails, gloves) has to be drawn on the tentacles. */
export function hasTentacleItems() {
  return false;
}

/** Socks, nails and gloves on one tentacle, right after its stroke. */
export function drawTentacleItems() {}

/** Draws the mermaid tail in place of the inner tentacles; returns whether it drew. */
export function drawMermaidTail() {
  return false;
}

/** Monk robe, festive jacket and maid dress on the spine, in that order. */
export function drawBodyGarments() {}

/** Tie, bow tie and scarf on the spine, in that order. */
export function drawNeckwear() {}

// Head frame, design units (the caller has scaled by s).

/** Twin tails, then braids, behind the head. */
export function drawHeadBackItems() {}

/** Pearl earrings, bob haircut, monk forehead dots and the maid headband, over the silhouette. */
export function drawHeadUnderFaceItems() {}

/** Diamond earrings and eyelashes, over the brows and under the eyes. */
export function drawHeadEyeItems() {}

/** The moustache right above the lips. */
export function drawMustache() {}

/** Glasses through headphones, over the face. */
export function drawHeadOverFaceItems() {}
