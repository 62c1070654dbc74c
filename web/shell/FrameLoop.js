import { isActiveMotion, minFrameInterval, stepsFor } from './pacing.js';
import {
  bubbleAnchor,
  jumpRopeAnchor,
  sideBarAnchor,
  dockAnchor,
  dockBox,
  ORACLE_BAR,
  QUICK_REPLY_BAR,
} from './anchoring.js';

const isShown = (el) => !!el && !el.classList.contains('hidden');

// Per-frame scratch: the loop runs all day, so it fills these instead of allocating every frame.
const view = { W: 0, H: 0 };
const steps = { count: 1, dt: 0 };
/** A wait longer than this (s) is slept on a timer rather than frame by frame. */
const WAIT_ON_TIMER = 0.025;
/** The timer ends this much (s) before the frame is due, so the display frame it asks for is the due one. */
const TIMER_EARLY = 0.012;
const head = { x: 0, y: 0 };
const at = { x: 0, y: 0, vertical: false };
const dockAt = { x: 0, y: 0, vertical: false };
const dockRect = { left: 0, top: 0, right: 0, bottom: 0 };
const bubbleIn = {
  head,
  S: 1,
  W: 0,
  H: 0,
  accessories: null,
  mode: '',
  clingSide: null,
  peeking: false,
  width: 0,
  height: 0,
  avoid: null,
};
const petIn = { petX: 0, petY: 0, S: 1, W: 0, H: 0, clingSide: null, length: 0, width: 0, yLift: 0, yMin: 0 };

// "123px" for each whole pixel, made once: moving the elements makes no new strings.
const PX = [];
const px = (v) => (v >= 0 && v < 16384 && Number.isInteger(v) ? (PX[v] ??= `${v}px`) : `${v}px`);

const defaultViewport = (out) => {
  out.W = window.innerWidth;
  out.H = window.innerHeight;
  return out;
};

/**
 * The one animation-frame loop: paces itself, steps and draws the pet, then keeps the bubble, the bars
 * and the dock attached to it. It never stops; pacing only skips frames, and sleeps between the
 * frames of a calm pet.
 */
export class FrameLoop {
  /**
   * @param {{pet: object, hud: {bubble?: HTMLElement, jumpRope?: HTMLElement, oracle?: HTMLElement,
   *   quickReply?: HTMLElement, dock?: HTMLElement}, raf?: Function, now?: () => number,
   *   viewport?: (out: {W: number, H: number}) => {W: number, H: number}, afterFrame?: () => void}} parts
   *   `viewport` fills `out` with the window's inner size; `afterFrame` runs after each drawn frame;
   *   `setTimer(cb, ms)` / `clearTimer(id)` time the waits between the frames of a calm pet
   */
  constructor({ pet, hud = {}, raf, now, viewport, afterFrame, setTimer, clearTimer }) {
    this.pet = pet;
    this.hud = hud;
    this.raf = raf || ((cb) => requestAnimationFrame(cb));
    this.now = now || (() => performance.now());
    this.setTimer = setTimer || ((cb, ms) => setTimeout(cb, ms));
    this.clearTimer = clearTimer || ((id) => clearTimeout(id));
    this.timer = null;
    this.viewport = viewport || defaultViewport;
    this.afterFrame = afterFrame || null;
    // The side bars with their measures, in anchoring order.
    this.bars = [
      { el: hud.oracle, measures: ORACLE_BAR },
      { el: hud.quickReply, measures: QUICK_REPLY_BAR },
    ];
    // The last position written to each element, so a calm pet costs no style work.
    this.written = new Map();
    this.lastTs = 0;
    this.lastActiveWindowAt = null;
    this.steps = 0;
    this.lastDt = 0;
    this.frame = this.frame.bind(this);
    this.timerDone = () => {
      this.timer = null;
      this.raf(this.frame);
    };
  }

  start() {
    this.lastTs = this.now();
    this.raf(this.frame);
  }

  /** Notes a foreground-window report: full rate for a moment, so a perched pet follows smoothly. */
  noteActiveWindow(at = this.now()) {
    this.lastActiveWindowAt = at;
    this.wake();
  }

  /** Ends a wait between calm frames at once (the pointer came, something started to move). */
  wake() {
    if (this.timer === null) return;
    this.clearTimer(this.timer);
    this.timerDone();
  }

  // Asks for the frame due in `wait` seconds. A display frame asked for and then skipped still runs
  // a rendering update in the web view (too small to measure, but all day long), so a wait longer
  // than a display frame or two is slept on a timer that ends just before the frame is due.
  next(wait) {
    if (wait > WAIT_ON_TIMER) this.timer = this.setTimer(this.timerDone, (wait - TIMER_EARLY) * 1000);
    else this.raf(this.frame);
  }

  frame(now) {
    const rawDt = (now - this.lastTs) / 1000;
    const active = isActiveMotion(this.pet, now, this.lastActiveWindowAt);
    const interval = minFrameInterval(this.pet, active);
    if (rawDt < interval) {
      this.next(interval - rawDt);
      return;
    }
    stepsFor(rawDt, steps);
    this.lastTs = now;
    this.lastDt = steps.dt;
    this.steps++;
    try {
      for (let i = 0; i < steps.count; i++) this.pet.update(steps.dt);
      this.pet.render();
      this.anchorHud();
      if (this.afterFrame) this.afterFrame();
    } finally {
      this.next(minFrameInterval(this.pet, isActiveMotion(this.pet, now, this.lastActiveWindowAt)));
    }
  }

  /** Moves the floating elements, in order: bubble, jump-rope bar, book-of-answers bar, quick-reply bar, dock. */
  anchorHud() {
    const pet = this.pet;
    const { W, H } = this.viewport(view);
    const S = pet.SCALE || 1;
    const { bubble, jumpRope, dock } = this.hud;
    const jrActive = !!(pet.jr && pet.jr.active);
    petIn.petX = pet.x;
    petIn.petY = pet.y;
    petIn.S = S;
    petIn.W = W;
    petIn.H = H;
    petIn.clingSide = pet.clingSide;

    // The dock is placed last but measured first: the bubble keeps clear of its column.
    const dockShown = !!dock && dock.classList.contains('visible') && !jrActive;
    if (dockShown) {
      const w = dock.offsetWidth;
      const h = dock.offsetHeight;
      petIn.length = w > h ? w : h;
      dockAnchor(petIn, dockAt);
      dockBox(dockAt, petIn.length, w > h ? h : w, dockRect);
    }

    if (isShown(bubble)) {
      const p = pet.getHeadWorldPos(head);
      if (p !== head) {
        head.x = p.x;
        head.y = p.y;
      }
      bubbleIn.S = S;
      bubbleIn.W = W;
      bubbleIn.H = H;
      bubbleIn.accessories = pet.accessories;
      bubbleIn.mode = pet.mode;
      bubbleIn.clingSide = pet.clingSide;
      bubbleIn.peeking = typeof pet.isWindowPeeking === 'function' && pet.isWindowPeeking();
      bubbleIn.width = bubble.offsetWidth;
      bubbleIn.height = bubble.offsetHeight;
      bubbleIn.avoid = dockShown && dockAt.vertical ? dockRect : null;
      bubbleAnchor(bubbleIn, at);
      this.place(bubble, at.x, at.y);
    }
    if (jumpRope && jrActive) {
      jumpRopeAnchor(petIn, at);
      this.place(jumpRope, at.x, at.y);
    }
    for (let i = 0; i < this.bars.length; i++) {
      const { el, measures } = this.bars[i];
      if (!isShown(el)) continue;
      petIn.width = el.offsetWidth || measures.defaultWidth;
      petIn.yLift = measures.yLift;
      petIn.yMin = measures.yMin;
      sideBarAnchor(petIn, at);
      this.place(el, at.x, at.y);
    }
    if (dockShown) {
      dock.classList.toggle('vertical', dockAt.vertical);
      this.place(dock, dockAt.x, dockAt.y);
    }
  }

  // Writes a position only when it moved, so a calm pet costs no style work.
  place(el, x, y) {
    let last = this.written.get(el);
    if (!last) {
      last = { x: NaN, y: NaN };
      this.written.set(el, last);
    }
    if (last.x !== x) el.style.left = px(x);
    if (last.y !== y) el.style.top = px(y);
    last.x = x;
    last.y = y;
  }
}
