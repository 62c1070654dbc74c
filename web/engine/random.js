// The engine's one source of randomness. Tests replace it with a seeded generator so that a run
// (spontaneous poses, patrol targets, voice rhythm, particles) repeats exactly.
let source = Math.random;

/** A uniform number in [0, 1) from the current source. */
export function random() {
  return source();
}

/** A uniform number in [a, b). */
export function uniform(a, b) {
  return a + (b - a) * source();
}

/** A whole number in [a, b], both included. */
export function randomInt(a, b) {
  return a + Math.floor(source() * (b - a + 1));
}

/** Replaces the source; `null` restores Math.random. */
export function setRandomSource(fn) {
  source = typeof fn === 'function' ? fn : Math.random;
}

/** A small seeded generator (mulberry32): the same seed gives the same sequence. */
export function seededRandom(seed) {
  // The state lives in a typed array: a closure variable above 2³⁰ would be boxed on every draw.
  const state = new Uint32Array(1);
  state[0] = seed >>> 0;
  return function next() {
    state[0] += 0x6d2b79f5;
    let t = state[0];
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
