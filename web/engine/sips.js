// When the pet sips in the cocktail and drink-can poses: shared by the face (a happy look while it
// drinks) and the drawing (the glass or can lifted to the mouth). t is the pet's time in seconds.

/** 0 at rest, rising to 1 at the lips: a sip about every 4.4 s. */
export function cocktailSip(t) {
  const c = (0.55 * t) % 2.4;
  return c > 1.3 && c < 2.2 ? Math.sin((Math.PI * (c - 1.3)) / 0.9) : 0;
}

/** 0 at rest, rising to 1 at the lips: a sip about every 2.3 s. */
export function canSip(t) {
  const c = (0.44 * t) % 1;
  return c > 0.26 && c < 0.68 ? Math.sin((Math.PI * (c - 0.26)) / 0.42) : 0;
}

/**
 * Whether the pet in `mode` is past the middle of a sip at time t. A yes or no, not the sip
 * value: the step calls it every frame and a number handed back from a call can cost an allocation.
 */
export function sipping(mode, t) {
  if (mode === 'cocktail') return cocktailSip(t) > 0.5;
  if (mode === 'wangzai') return canSip(t) > 0.5;
  return false;
}
