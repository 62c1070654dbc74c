import { isActiveMotion, minFrameInterval, STEP_LIMIT } from './pacing.js';
import { bubbleAnchor, jumpRopeAnchor, sideBarAnchor, dockAnchor, ORACLE_BAR, QUICK_REPLY_BAR } from './anchoring.js';

const isShown = (el) => !!el && !el.classList.contains('hidden');

/**
 * The one animation-frame loop: paces itself, steps and draws the pet, then keeps the bubble, the bars
 * and the dock attached to it. It never stops; pacing only skips frames.
 */
export class FrameLoop {
  /**
   * @param {{pet: object, hud: {bubble?: HTMLElement, jumpRope?: HTMLElement, oracle?: HTMLElement,
   *   quickReply?: HTMLElement, dock?: HTMLElement}, raf?: Function, now?: () => number,
   *   viewport?: () => {W: number, H: number}}} parts
   */
  constructor({ pet, hud = {}, raf, now, viewport }) {
    this.pet = pet;
    this.hud = hud;
    this.raf = raf || ((cb) => requestAnimationFrame(cb));
    this.now = now || (() => performance.now());
    this.viewport = viewport || (() => ({ W: window.innerWidth, H: window.innerHeight }));
    this.lastTs = 0;
    this.lastActiveWindowAt = null;
    this.steps = 0;
    this.lastDt = 0;
    this.frame = this.frame.bind(this);
  }

  start() {
    this.lastTs = this.now();
    this.raf(this.frame);
  }

  /** Notes a foreground-window report: full rate for a moment, so a perched pet follows smoothly. */
  noteActiveWindow(at = this.now()) {
    this.lastActiveWindowAt = at;
  }

  frame(now) {
    const rawDt = (now - this.lastTs) / 1000;
    const active = isActiveMotion(this.pet, now, this.lastActiveWindowAt);
    if (rawDt < minFrameInterval(this.pet, active)) {
      this.raf(this.frame);
      return;
    }
    const dt = Math.min(STEP_LIMIT, rawDt);
    this.lastTs = now;
    this.lastDt = dt;
    this.steps++;
    try {
      this.pet.update(dt);
      this.pet.render();
      this.anchorHud();
    } finally {
      this.raf(this.frame);
    }
  }

  /** Moves the floating elements, in order: bubble, jump-rope bar, book-of-answers bar, quick-reply bar, dock. */
  anchorHud() {
    const pet = this.pet;
    const { W, H } = this.viewport();
    const S = pet.SCALE || 1;
    const { bubble, jumpRope, oracle, quickReply, dock } = this.hud;
    const jrActive = !!(pet.jr && pet.jr.active);

    if (isShown(bubble)) {
      const at = bubbleAnchor({
        head: pet.getHeadWorldPos(),
        S,
        W,
        H,
        accessories: pet.accessories,
        mode: pet.mode,
        clingSide: pet.clingSide,
        peeking: typeof pet.isWindowPeeking === 'function' && pet.isWindowPeeking(),
        width: bubble.offsetWidth,
        height: bubble.offsetHeight,
      });
      this.place(bubble, at.x, at.y);
    }
    if (jumpRope && jrActive) {
      const at = jumpRopeAnchor({ petX: pet.x, petY: pet.y, W, H });
      this.place(jumpRope, at.x, at.y);
    }
    for (const [el, bar] of [
      [oracle, ORACLE_BAR],
      [quickReply, QUICK_REPLY_BAR],
    ]) {
      if (!isShown(el)) continue;
      const width = el.offsetWidth || bar.defaultWidth;
      const at = sideBarAnchor({ petX: pet.x, petY: pet.y, S, W, H, width, yLift: bar.yLift, yMin: bar.yMin });
      this.place(el, at.x, at.y);
    }
    if (dock && dock.classList.contains('visible') && !jrActive) {
      const at = dockAnchor({ petX: pet.x, petY: pet.y, S, W, H, clingSide: pet.clingSide });
      dock.classList.toggle('vertical', at.vertical);
      this.place(dock, at.x, at.y);
    }
  }

  // Writes a position only when it moved, so a calm pet costs no style work.
  place(el, x, y) {
    const left = `${x}px`;
    const top = `${y}px`;
    if (el.style.left !== left) el.style.left = left;
    if (el.style.top !== top) el.style.top = top;
  }
}
