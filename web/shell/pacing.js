// Frame pacing: the overlay stays on screen all day, so the loop runs at full rate only while
// something moves, at half rate when the pet is calm and at a quarter rate while it sleeps.

export const MIN_INTERVAL_ACTIVE = 0.0155;
export const MIN_INTERVAL_CALM = 0.032;
export const MIN_INTERVAL_SLEEPING = 0.064;
export const STEP_LIMIT = 0.05;
/** How long after a foreground-window report the loop keeps full rate (ms). */
export const ACTIVE_WINDOW_HOLD_MS = 400;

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
  return pet.mode === 'sleep' ? MIN_INTERVAL_SLEEPING : MIN_INTERVAL_CALM;
}
