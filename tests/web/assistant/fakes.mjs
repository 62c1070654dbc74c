// A context like the shell's `app` with a fake clock, a recording pet and no document elements.
import { defaultState } from '../../../web/shell/state.js';
import * as dialogues from '../../../web/dialogues/lines.js';

export function fakeClock(startMs) {
  let now = startMs;
  let nextId = 1;
  const timers = new Map();
  const clock = {
    now: () => now,
    setTimeout: (fn, ms) => add(fn, ms, false),
    setInterval: (fn, ms) => add(fn, ms, true),
    clearTimeout: (id) => timers.delete(id),
    clearInterval: (id) => timers.delete(id),
    /** Moves time on by `ms`, running the timers due in order. */
    advance(ms) {
      const end = now + ms;
      for (;;) {
        let due = null;
        for (const [id, t] of timers) if (t.at <= end && (!due || t.at < due[1].at)) due = [id, t];
        if (!due) break;
        const [id, t] = due;
        now = t.at;
        if (t.every) t.at += t.every;
        else timers.delete(id);
        t.fn();
      }
      now = end;
    },
    /** Jumps the wall clock without running timers (a suspended machine). */
    jump(ms) {
      now += ms;
    },
    /** A suspend and resume: the wall clock and every pending timer move on by `ms`. */
    sleep(ms) {
      now += ms;
      for (const t of timers.values()) t.at += ms;
    },
  };
  function add(fn, ms, repeat) {
    const id = nextId++;
    timers.set(id, { fn, at: now + ms, every: repeat ? ms : 0 });
    return id;
  }
  return clock;
}

// Plain stand-ins for the form fields and lines a test reads or types into, by id.
export function fakeElements(ids) {
  const map = new Map();
  for (const id of ids) {
    map.set(id, {
      value: '',
      textContent: '',
      hidden: false,
      classList: {
        toggle(name, on) {
          if (name === 'hidden') map.get(id).hidden = on;
        },
      },
      addEventListener() {},
    });
  }
  return map;
}

export function fakeApp({ now, state = {}, clipboard, elements = new Map() } = {}) {
  const said = [];
  const pet = {
    mode: 'walk',
    jumps: 0,
    triggerJump() {
      this.jumps++;
    },
    setMode(m) {
      this.mode = m;
      return true;
    },
  };
  const app = {
    state: { ...defaultState(), ...state },
    saves: 0,
    clock: fakeClock(now),
    random: () => 0,
    pet,
    features: {},
    said,
    doc: { getElementById: (id) => elements.get(id) || null, querySelector: () => null, querySelectorAll: () => [] },
    win: { navigator: clipboard === undefined ? {} : { clipboard } },
    dialogues: () => dialogues,
    say: (text, ms, options = {}) => said.push({ text, ms, ...options }),
  };
  app.saveState = () => app.saves++;
  return app;
}
