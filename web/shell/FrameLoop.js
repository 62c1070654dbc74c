import { isActiveMotion, minFrameInterval, stepsFor } from './pacing.js';
import { placeBubble, placeJumpRope, placeSideBar, placeDock, ORACLE_BAR, QUICK_REPLY_BAR } from './anchoring.js';
import { layoutBox } from './floating-boxes.js';

const isShown = (el) => !!el && !el.classList.contains('hidden');

// Per-frame scratch: the loop runs all day, so it fills these instead of allocating every frame.
const view = { W: 0, H: 0 };
const steps = { count: 1, dt: 0 };
/** A wait longer than this (s) is slept on a timer rather than frame by frame. */
const WAIT_ON_TIMER = 0.025;
/** The timer ends this much (s) before the frame is due, so the display frame it asks for is the due one. */
const TIMER_EARLY = 0.012;
const head = { x: 0, y: 0 };
const dockAt = { left: 0, top: 0, right: 0, bottom: 0, x: 0, y: 0, vertical: false, choice: 0 };
const bubbleAt = { left: 0, top: 0, right: 0, bottom: 0, x: 0, y: 0, tail: 'down', tailAt: 0, choice: 0 };
const jumpAt = { left: 0, top: 0, right: 0, bottom: 0, x: 0, y: 0, choice: 0 };
const barAt = [
  { left: 0, top: 0, right: 0, bottom: 0, x: 0, y: 0, choice: 0 },
  { left: 0, top: 0, right: 0, bottom: 0, x: 0, y: 0, choice: 0 },
];
// What the elements placed this frame keep clear of: the pet's hit boxes, the fixed boxes, then
// each element placed before. Lists of a fixed length, the unused places null: no list is made anew.
const avoid = new Array(24).fill(null);
let avoiding = 0;
const keepClearOf = (box) => {
  if (avoiding < avoid.length) avoid[avoiding++] = box;
};
const petBoxList = [null, null];
const NONE = [];
const fixedScratch = [];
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
  boxes: petBoxList,
  petX: 0,
  petY: 0,
};
const petIn = {
  petX: 0,
  petY: 0,
  S: 1,
  W: 0,
  H: 0,
  clingSide: null,
  length: 0,
  breadth: 0,
  width: 0,
  height: 0,
  boxes: petBoxList,
};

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
   *   quickReply?: HTMLElement, dock?: HTMLElement, fixed?: HTMLElement[]}, raf?: Function,
   *   now?: () => number, viewport?: (out: {W: number, H: number}) => {W: number, H: number},
   *   afterFrame?: () => void}} parts
   *   `fixed` are the panels, cards and menu the others keep clear of; `viewport` fills `out` with the
   *   work area's size; `afterFrame` runs after each drawn frame;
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

  /**
   * Moves the floating elements by the one placement rule, each clear of the pet's hit boxes, of the
   * panels, cards and menu that show, and of those placed before it: dock, jump-rope bar,
   * book-of-answers bar, quick-reply bar, bubble.
   */
  anchorHud() {
    const pet = this.pet;
    const { W, H } = this.viewport(view);
    const S = pet.SCALE || 1;
    const { bubble, jumpRope, dock } = this.hud;
    const fixed = this.hud.fixed || NONE;
    const jrActive = !!(pet.jr && pet.jr.active);
    petIn.petX = pet.x;
    petIn.petY = pet.y;
    petIn.S = S;
    petIn.W = W;
    petIn.H = H;
    petIn.clingSide = pet.clingSide;

    for (let i = 0; i < avoiding; i++) avoid[i] = null;
    avoiding = 0;
    petBoxList[0] = petBoxList[1] = null;
    if (typeof pet.hitBoxes === 'function') {
      const boxes = pet.hitBoxes();
      if (boxes.head && boxes.head.on !== false) petBoxList[0] = boxes.head;
      if (boxes.body && boxes.body.on !== false) petBoxList[1] = boxes.body;
    }
    keepClearOf(petBoxList[0]);
    keepClearOf(petBoxList[1]);
    for (let i = 0; i < fixed.length; i++) {
      const box = layoutBox(fixed[i], (fixedScratch[i] ??= {}));
      if (box) keepClearOf(box);
    }

    if (dock && dock.classList.contains('visible') && !jrActive) {
      const w = dock.offsetWidth;
      const h = dock.offsetHeight;
      petIn.length = w > h ? w : h;
      petIn.breadth = w > h ? h : w;
      placeDock(petIn, avoid, dockAt);
      keepClearOf(dockAt);
      dock.classList.toggle('vertical', dockAt.vertical);
      this.place(dock, dockAt.x, dockAt.y);
    }
    if (jumpRope && jrActive && isShown(jumpRope)) {
      petIn.width = jumpRope.offsetWidth;
      petIn.height = jumpRope.offsetHeight;
      placeJumpRope(petIn, avoid, jumpAt);
      keepClearOf(jumpAt);
      this.place(jumpRope, jumpAt.x, jumpAt.y);
    }
    for (let i = 0; i < this.bars.length; i++) {
      const { el, measures } = this.bars[i];
      if (!isShown(el)) continue;
      petIn.width = el.offsetWidth;
      petIn.height = el.offsetHeight;
      placeSideBar(petIn, measures, avoid, barAt[i]);
      keepClearOf(barAt[i]);
      this.place(el, barAt[i].x, barAt[i].y);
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
      bubbleIn.petX = pet.x;
      bubbleIn.petY = pet.y;
      bubbleIn.accessories = pet.accessories;
      bubbleIn.mode = pet.mode;
      bubbleIn.clingSide = pet.clingSide;
      bubbleIn.peeking = typeof pet.isWindowPeeking === 'function' && pet.isWindowPeeking();
      bubbleIn.width = bubble.offsetWidth;
      bubbleIn.height = bubble.offsetHeight;
      placeBubble(bubbleIn, avoid, bubbleAt);
      this.place(bubble, bubbleAt.x, bubbleAt.y);
      this.placeTail(bubble, bubbleAt.tail, Math.round(bubbleAt.tailAt));
    }
  }

  // The tail points at the pet from the side of the bubble that faces it.
  placeTail(bubble, side, along) {
    const last = this.written.get(bubble);
    if (last.tail === side && last.along === along) return;
    last.tail = side;
    last.along = along;
    if (bubble.dataset) bubble.dataset.tail = side;
    if (bubble.style && typeof bubble.style.setProperty === 'function')
      bubble.style.setProperty('--tail-at', px(along));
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
