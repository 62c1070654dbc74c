// Start scripts for the memory soak: the page's counts of what could pile up, and a faster clock.

/**
 * Counts what the page keeps that could pile up: elements in the document, live intervals and
 * pending timeouts, listeners added and not removed, audio contexts made; `window.__tafuCounts()`
 * answers them with the JavaScript heap in MiB, live and held, when the page process offers them.
 */
export const COUNT_SCRIPT = `(() => {
  const live = new Set();
  const { setTimeout: st, clearTimeout: ct, setInterval: si, clearInterval: ci } = window;
  window.setTimeout = function (fn, ms, ...rest) {
    const id = st.call(window, (...a) => { live.delete(id); if (typeof fn === 'function') fn(...a); }, ms, ...rest);
    live.add(id);
    return id;
  };
  window.clearTimeout = function (id) { live.delete(id); return ct.call(window, id); };
  window.setInterval = function (...args) { const id = si.apply(window, args); live.add(id); return id; };
  window.clearInterval = function (id) { live.delete(id); return ci.call(window, id); };
  let listeners = 0;
  const add = EventTarget.prototype.addEventListener;
  const remove = EventTarget.prototype.removeEventListener;
  EventTarget.prototype.addEventListener = function (...args) { listeners++; return add.apply(this, args); };
  EventTarget.prototype.removeEventListener = function (...args) { listeners--; return remove.apply(this, args); };
  let audioContexts = 0;
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Base = window[name];
    if (typeof Base !== 'function') continue;
    window[name] = class extends Base { constructor(...a) { super(...a); audioContexts++; } };
  }
  window.__tafuCounts = () => ({
    elements: document.getElementsByTagName('*').length,
    timers: live.size,
    listeners,
    audioContexts,
    jsHeapMiB: typeof window.__tafuJsHeap === 'function' ? window.__tafuJsHeap() / 1048576 : undefined,
    jsHeldMiB: typeof window.__tafuJsHeapCapacity === 'function' ? window.__tafuJsHeapCapacity() / 1048576 : undefined,
  });
})();`;

/**
 * The page's timers and Date run `speed` times faster than real time; frames, and the engine's
 * own step, stay real.
 */
export function fastClockScript(speed) {
  return `(() => {
    const speed = ${speed};
    const { setTimeout: st, setInterval: si } = window;
    window.setTimeout = function (fn, ms = 0, ...rest) { return st.call(window, fn, ms / speed, ...rest); };
    window.setInterval = function (fn, ms = 0, ...rest) { return si.call(window, fn, ms / speed, ...rest); };
    const RealDate = Date;
    const realStart = RealDate.now();
    const perfStart = performance.now();
    const now = () => Math.round(realStart + (performance.now() - perfStart) * speed);
    class FastDate extends RealDate {
      constructor(...args) { if (args.length) super(...args); else super(now()); }
      static now() { return now(); }
    }
    window.Date = FastDate;
  })();`;
}
