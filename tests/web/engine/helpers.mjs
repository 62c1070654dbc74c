// Stand-ins for the page around the engine in Node: a window, a canvas, seeded randomness, a fake
// clock and a log of callbacks and sounds.
import { TafuPet } from '../../../web/engine/TafuPet.js';
import { setRandomSource, seededRandom } from '../../../web/engine/random.js';
import { setClockSource } from '../../../web/engine/clock.js';

/** A window of the given size that records its listeners. */
export function fakeWindow({ width = 1280, height = 800, devicePixelRatio = 1, userAgent = 'Node' } = {}) {
  return {
    innerWidth: width,
    innerHeight: height,
    devicePixelRatio,
    navigator: { userAgent },
    listeners: {},
    addEventListener(type, fn) {
      (this.listeners[type] ||= []).push(fn);
    },
    dispatch(type) {
      for (const fn of this.listeners[type] || []) fn({ type });
    },
  };
}

/** A canvas in `win` with a 2D context that records its transform. */
export function fakeCanvas(win) {
  const ctx = {
    transform: null,
    setTransform(...m) {
      this.transform = m;
    },
  };
  return {
    width: 300,
    height: 150,
    style: {},
    listeners: {},
    ownerDocument: { defaultView: win },
    getContext: () => ctx,
    addEventListener(type, fn) {
      (this.listeners[type] ||= []).push(fn);
    },
    setPointerCapture() {},
    releasePointerCapture() {},
    hasPointerCapture: () => false,
  };
}

/** A clock the test moves by hand: monotonic milliseconds and the local minute of the day. */
export function fakeClock({ minute = 9 * 60 } = {}) {
  const clock = { ms: 1000, minute };
  setClockSource({ nowMs: () => clock.ms, minuteOfDay: () => clock.minute });
  return clock;
}

const SOUND_METHODS = ['playPop', 'playBoing', 'playBounce', 'playJumpPass', 'playKeyTick', 'playBreathChime'];

/**
 * A pet over a fake canvas with a seeded random source. `log` records every callback and effect
 * sound as [name, ...args] so tests read what the app would have heard.
 */
export function makePet({ width = 1280, height = 800, seed = 7, scale = 1, callbacks, minute } = {}) {
  setRandomSource(seededRandom(seed));
  const clock = fakeClock({ minute });
  const win = fakeWindow({ width, height });
  const canvas = fakeCanvas(win);
  const log = [];
  const names = [
    'onClickPet',
    'onFling',
    'onStretchFar',
    'onSnapBack',
    'onContextMenu',
    'onHoverChange',
    'onHeadPat',
    'onWakeUp',
    'onInkSplash',
    'onClingEdge',
    'onJumpRopeUpdate',
  ];
  const recorded = {};
  for (const name of names) recorded[name] = (...args) => log.push([name, ...args]);
  const pet = new TafuPet(canvas, callbacks === undefined ? recorded : callbacks);
  pet.setScale(scale);
  for (const name of SOUND_METHODS) {
    const real = pet.sound[name].bind(pet.sound);
    pet.sound[name] = (...args) => {
      log.push([`sound.${name}`, ...args]);
      real(...args);
    };
  }
  // Record the effects the renderer draws, so tests see that they were asked for.
  for (const name of ['triggerInkSplash', 'spawnKeySpark', 'spawnPatHearts', 'spawnEatHearts', 'setExpression']) {
    const real = pet[name].bind(pet);
    pet[name] = (...args) => {
      log.push([name, ...args]);
      real(...args);
    };
  }
  return { pet, win, canvas, log, clock };
}

/** Steps the pet for `seconds` in steps of `dt`; stops early when `until(pet)` holds. */
export function run(pet, seconds, { dt = 1 / 60, until } = {}) {
  const steps = Math.round(seconds / dt);
  for (let i = 0; i < steps; i++) {
    pet.update(dt);
    if (until && until(pet)) return (i + 1) * dt;
  }
  return steps * dt;
}

/** The log entries with the given name. */
export const calls = (log, name) => log.filter((entry) => entry[0] === name);
