// Frame pacing: the overlay stays on screen all day, so the loop runs at full rate only while
// something moves. A pet standing still (or in its box) breathes at a quarter of the rate, other calm
// postures at half, and a sleeping pet at a sixth: between two drawn frames a standing pet's outline
// then moves about 0.3 px (0.4 at most) and a sleeping one's about half a pixel
// (bench/frame-steps.mjs), too little to show as a step. Each drawn frame costs the web view about as
// much as a frame of the whole window, however little changed (bench/overlay-cost.mjs), so the rate
// is the cost. A face on its way somewhere (a blink, the pupils after the cursor, a new expression)
// takes full rate until it is there.

export const MIN_INTERVAL_ACTIVE = 0.0155;
/** Four display frames at 60 Hz, with room for a late one: 15 frames a second. */
export const MIN_INTERVAL_STILL = 0.063;
export const MIN_INTERVAL_CALM = 0.032;
export const MIN_INTERVAL_SLEEPING = 0.096;
export const STEP_LIMIT = 0.05;
/** How long after a foreground-window report the loop keeps full rate (ms). */
export const ACTIVE_WINDOW_HOLD_MS = 400;
/**
 * A gap up to this long (s) is made up in steps of at most STEP_LIMIT, so the pet's time keeps pace
 * at the slower rates; a longer one (the machine slept, the page was hidden) counts as one step.
 */
export const CATCH_UP_LIMIT = 0.25;

const inTransition = (blend) => blend > 0.01 && blend < 0.99;

/**
 * Whether anything on screen moves. `nowMs` is the frame time; `lastActiveWindowMs` the time of the
 * last foreground-window report on the same clock (null when none came yet).
 */
export function isActiveMotion(pet, nowMs, lastActiveWindowMs) {
  const restNeck = pet.REST_NECK ?? 66;
  return !!(
    pet.isDragging ||
    pet.isAirborne ||
    pet.isWalking ||
    pet.isHovered ||
    pet.isTalking ||
    (pet.jr && pet.jr.active) ||
    pet.eatAnimTimer > 0 ||
    (pet.inkBlots && pet.inkBlots.length > 0) ||
    (pet.confetti && pet.confetti.length > 0) ||
    inTransition(pet.lieBlend) ||
    inTransition(pet.boxBlend) ||
    inTransition(pet.danceBlend) ||
    pet.poseBlend < 0.99 ||
    pet.jumpOffset < -0.5 ||
    pet.mode === 'dance' ||
    pet.faceMoving === true ||
    Math.abs(pet.headOffX) > 4 ||
    Math.abs(pet.headOffY + restNeck) > 4 ||
    (lastActiveWindowMs !== null &&
      lastActiveWindowMs !== undefined &&
      nowMs - lastActiveWindowMs < ACTIVE_WINDOW_HOLD_MS)
  );
}

/** The shortest time between two processed frames, in seconds. */
export function minFrameInterval(pet, active) {
  if (active) return MIN_INTERVAL_ACTIVE;
  const mode = pet.mode;
  if (mode === 'sleep') return MIN_INTERVAL_SLEEPING;
  return mode === 'walk' || mode === 'box' ? MIN_INTERVAL_STILL : MIN_INTERVAL_CALM;
}

/** The steps (count and length) that make up a gap of `rawDt` seconds between processed frames. */
export function stepsFor(rawDt, out) {
  if (!(rawDt > 0) || rawDt > CATCH_UP_LIMIT) {
    out.count = 1;
    out.dt = rawDt > 0 ? Math.min(STEP_LIMIT, rawDt) : 0;
    return out;
  }
  out.count = Math.ceil(rawDt / STEP_LIMIT - 1e-9);
  out.dt = rawDt / out.count;
  return out;
}
