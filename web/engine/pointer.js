// Handling the pet with the mouse: hit testing, press, drag, throw, head stretch, poke, pats, hover
// and the context menu. Distances are page pixels; times are milliseconds of the monotonic clock.
// Installed on TafuPet.prototype.
import { lerp } from './lerp.js';
import { random } from './random.js';
import { nowMs } from './clock.js';
import { HIP_HEIGHT, REST_NECK } from './constants.js';

const POKE_WINDOW_MS = 1800;
const FLING_WINDOW_MS = 22000;
const SNAP_WINDOW_MS = 25000;
const HISTORY_LENGTH = 6;
const MOVE_THRESHOLD = 4;
const THROW_SPEED = 440;
/** A pointer held still this long before the release has stopped: the release is a drop. */
const REST_MS = 100;
const SHAKE_SECONDS = 3.0;
const PAT_TARGET = 165;

const clamp = (v, lo, hi) => (v < lo ? lo : v > hi ? hi : v);
const inBox = (b, px, py) => b.on && px >= b.left && px <= b.right && py >= b.top && py <= b.bottom;
const setBox = (b, left, top, right, bottom) => {
  b.on = true;
  b.left = left;
  b.top = top;
  b.right = right;
  b.bottom = bottom;
};

/** Scratch for `hitBoxes`, one per pet. */
export const makeHitBoxes = () => ({
  head: { on: false, left: 0, top: 0, right: 0, bottom: 0 },
  body: { on: false, left: 0, top: 0, right: 0, bottom: 0 },
});

/** Counts an event into a window: returns the new count, restarting at 1 when the window lapsed. */
function countInWindow(count, lastTime, now, windowMs) {
  return now - lastTime < windowMs ? count + 1 : 1;
}

export const pointerMethods = {
  /**
   * The pet's two hit boxes for its current posture, in page pixels, edges included: fills and answers
   * `out` ({head, body}, each {on, left, top, right, bottom}). A box with `on` false is absent (no body
   * while peeking). `hitTest` answers from these; the shell shapes the window's input region with them.
   */
  hitBoxes(out = this.hitBoxScratch) {
    const s = this.SCALE;
    const y = this.y;
    const { head, body } = out;
    if (this.clingSide === 'left' || this.clingSide === 'right') {
      const headX = this.clingSide === 'left' ? 32 * s : this.width - 32 * s;
      const bodyX = this.clingSide === 'left' ? 42 * s : this.width - 42 * s;
      setBox(head, headX - 64 * s, y - 108 * s, headX + 64 * s, y - 20 * s);
      setBox(body, bodyX - 68 * s, y - 84 * s, bodyX + 68 * s, y + 56 * s);
      return out;
    }
    body.on = false;
    if (this.isWindowPeeking()) {
      // The head box stops 2 px short of the window edge, so the window's own controls stay usable.
      const x = this.x;
      switch (this.perchSide) {
        case 'left':
          return (setBox(head, x - 72 * s, y - 80 * s, x - 2, y + 32 * s), out);
        case 'right':
          return (setBox(head, x + 2, y - 80 * s, x + 72 * s, y + 32 * s), out);
        default:
          return (setBox(head, x - 58 * s, y - 68 * s, x + 58 * s, y - 2), out);
      }
    }
    const h = this.getHeadWorldPos(this.headScratch);
    setBox(head, h.x - 56 * s, h.y - 34 * s, h.x + 56 * s, h.y + 34 * s);
    const x = this.x;
    if (this.mode === 'lie') setBox(body, x - 90 * s, y - 60 * s, x + 90 * s, y + 12 * s);
    else if (this.mode === 'box') setBox(body, x - 62 * s, y - 115 * s, x + 62 * s, y + 8 * s);
    else setBox(body, x - 54 * s, y - 160 * s, x + 54 * s, y + 14 * s);
    return out;
  },

  /** "head", "body" or null for a page point; the head is tested first. Cheap and free of side effects. */
  hitTest(px, py) {
    const { head, body } = this.hitBoxes(this.hitBoxScratch);
    if (inBox(head, px, py)) return 'head';
    return inBox(body, px, py) ? 'body' : null;
  },

  bindPointerEvents() {
    const canvas = this.canvas;
    if (!canvas || typeof canvas.addEventListener !== 'function') return;
    // The canvas may cover only the pet: presses, menus and moves are taken wherever the window shows
    // the backdrop (the canvas, the stage behind it), as a full-window canvas would, and all moves of a
    // drag. The handlers hit test by the event's place. An event that left the host just before the web
    // view moved (see eventX) may even be aimed at the backdrop beside the canvas.
    const doc = canvas.ownerDocument;
    if (doc && typeof doc.addEventListener === 'function') {
      const backdrop = (target) =>
        target === canvas || target === doc.body || target === doc.documentElement || target === canvas.parentElement;
      doc.addEventListener('pointerdown', (e) => {
        if (backdrop(e.target)) this.handlePointerDown(e);
      });
      doc.addEventListener('pointermove', (e) => {
        if (this.isDragging || backdrop(e.target)) this.handlePointerMove(e);
      });
      doc.addEventListener('contextmenu', (e) => {
        if (backdrop(e.target)) this.handleContextMenu(e);
      });
    } else {
      canvas.addEventListener('pointerdown', (e) => this.handlePointerDown(e));
      canvas.addEventListener('pointermove', (e) => this.handlePointerMove(e));
      canvas.addEventListener('contextmenu', (e) => this.handleContextMenu(e));
    }
    canvas.addEventListener('pointerup', (e) => this.handlePointerUp(e));
    canvas.addEventListener('pointercancel', (e) => this.handlePointerUp(e));
  },

  setCursor(cursor) {
    const style = this.canvas && this.canvas.style;
    if (style && style.cursor !== cursor) style.cursor = cursor;
  },

  // A pointer event's place in the window. With a viewport the web view may cover only part of the
  // window, and an event may have left the host before the view moved: it is placed by its screen
  // position, which does not depend on where the view was.
  eventX(e) {
    return this.viewport ? this.viewport.pageX(e) : e.clientX;
  },
  eventY(e) {
    return this.viewport ? this.viewport.pageY(e) : e.clientY;
  },

  handlePointerDown(e) {
    if (e.button !== 0 || this.jr.active) return;
    const px = this.eventX(e);
    const py = this.eventY(e);
    const hit = this.hitTest(px, py);
    if (!hit) return;
    e.preventDefault();

    if (this.mode === 'sleep' || this.mode === 'lie') {
      this.mode = 'walk';
      this.poseAutoReturnTimer = 0;
      this.emit('onWakeUp');
    }

    try {
      this.canvas.setPointerCapture(e.pointerId);
    } catch {
      // A synthetic or already-released pointer cannot be captured; the drag still works.
    }
    this.isDragging = true;
    this.isAirborne = false;
    this.dragStartX = px;
    this.dragStartY = py;
    this.hasMovedDuringDrag = false;
    this.stretchWarned = false;
    this.shakeAccum = 0;
    this.lastBodyMoveTime = null;
    this.pointerHistory = [{ x: px, y: py, time: nowMs() }];

    if (this.isPinned && hit === 'head') {
      this.dragType = 'stretch';
      this.sound.playPop(380);
    } else {
      // A pinned pet can still be moved by its body; it stays pinned.
      this.dragType = 'body';
      this.dragGrabX = px - this.x;
      this.dragGrabY = py - this.y;
      this.isWalking = false;
    }
    this.setCursor('grabbing');
  },

  handlePointerMove(e) {
    const px = this.eventX(e);
    const py = this.eventY(e);
    this.mouseX = px;
    this.mouseY = py;
    if (!this.isDragging) {
      this.processHoverPoint(px, py);
      return;
    }

    const history = this.pointerHistory;
    history.push({ x: px, y: py, time: nowMs() });
    if (history.length > HISTORY_LENGTH) history.splice(0, history.length - HISTORY_LENGTH);

    if (Math.hypot(px - this.dragStartX, py - this.dragStartY) > MOVE_THRESHOLD) {
      this.hasMovedDuringDrag = true;
      // Pulled out of the box or off the floor at once.
      if (this.mode === 'box' || this.mode === 'lie' || this.boxBlend > 0 || this.lieBlend > 0) {
        this.mode = 'walk';
        this.boxBlend = 0;
        this.lieBlend = 0;
        this.poseAutoReturnTimer = 0;
      }
    }

    if (this.dragType === 'stretch') this.stretchHeadTo(px, py);
    else this.moveBodyTo(px, py, e.movementY || 0);
  },

  stretchHeadTo(px, py) {
    const s = this.SCALE;
    const hipX = this.x;
    const hipY = this.y - HIP_HEIGHT * s + this.hoverFloat;
    const dx = (px - hipX) / s;
    // The head always stays at least 36 units above the hip, within 60° of upright.
    const dy = Math.min(-36, (py - hipY) / s);
    const angle = clamp(Math.atan2(dx, -dy), -1.05, 1.05);
    const length = Math.max(36, Math.hypot(dx, dy));
    this.headOffX = Math.sin(angle) * length;
    this.headOffY = -Math.cos(angle) * length;
    this.headVx = 0;
    this.headVy = 0;
    const d = Math.hypot(this.headOffX, this.headOffY + REST_NECK);
    if (d > 160 && !this.stretchWarned) {
      this.stretchWarned = true;
      this.emit('onStretchFar', d);
    }
  },

  moveBodyTo(px, py, movementY) {
    const W = this.width;
    const oldX = this.x;
    this.x = clamp(px - this.dragGrabX, 24, W - 24);
    this.y = clamp(py - this.dragGrabY, 120, this.height - 20);
    if ((this.clingSide === 'left' && this.x > 105) || (this.clingSide === 'right' && this.x < W - 105))
      this.endCling();
    const m = this.x - oldX;
    this.headOffX = clamp(this.headOffX - 0.4 * m, -40, 40);
    this.moveVelX = lerp(this.moveVelX, 12 * m, 0.35);

    // Shaking: big moves fill the accumulator with their time, small ones drain it faster.
    const now = nowMs();
    const gap = this.lastBodyMoveTime === null ? 0.008 : clamp((now - this.lastBodyMoveTime) / 1000, 0.008, 0.1);
    this.lastBodyMoveTime = now;
    if (Math.hypot(m, movementY) > 6) this.shakeAccum += gap;
    else this.shakeAccum = Math.max(0, this.shakeAccum - 1.4 * gap);
    if (this.shakeAccum >= SHAKE_SECONDS) {
      this.shakeAccum = 0;
      this.triggerInkSplash();
    }
  },

  handlePointerUp(e) {
    if (!this.isDragging) return;
    try {
      if (this.canvas.hasPointerCapture && this.canvas.hasPointerCapture(e.pointerId)) {
        this.canvas.releasePointerCapture(e.pointerId);
      }
    } catch {
      // Capture already gone.
    }
    const type = this.dragType;
    const moved = this.hasMovedDuringDrag;
    const d = Math.hypot(this.headOffX, this.headOffY + REST_NECK);
    this.isDragging = false;
    this.dragType = null;
    this.shakeAccum = 0;
    this.setCursor('pointer');

    if (type === 'stretch' && d > 60) this.releaseStretch(d);
    else if (type === 'body' && moved) this.releaseBody();
    else if (!moved) this.poke(this.eventX(e));
  },

  releaseStretch(d) {
    // The head springs back by itself in the step.
    this.sound.playBoing(d / 160);
    const now = nowMs();
    this.recentSnapCount = countInWindow(this.recentSnapCount, this.lastSnapTime, now, SNAP_WINDOW_MS);
    this.lastSnapTime = now;
    if (this.recentSnapCount >= 4) {
      this.recentSnapCount = 0;
      this.triggerInkSplash();
      return;
    }
    this.setExpression('smug', 1.6);
    if (d > 90) this.emit('onSnapBack', Math.round(d * 0.45));
  },

  releaseBody() {
    const history = this.pointerHistory;
    const first = history[0];
    const last = history[history.length - 1];
    // The last moves tell the throw only while the pointer is still moving: a pet held still after
    // a fast drag is put down where it is.
    const moving = nowMs() - last.time < REST_MS;
    const span = Math.max(16, last.time - first.time);
    const vx = moving ? ((last.x - first.x) / span) * 1000 : 0;
    const vy = moving ? ((last.y - first.y) / span) * 1000 : 0;
    if (Math.hypot(vx, vy) > THROW_SPEED && !this.isPinned) {
      // Thrown off its edge: the edge posture, its boxes and its head anchor go with the cling.
      if (this.clingSide) this.endCling();
      this.vx = clamp(0.7 * vx, -1300, 1300);
      this.vy = clamp(0.7 * vy, -1200, 850);
      this.isAirborne = true;
      this.bounceCount = 0;
      this.dizzyTimer = 1.9;
      this.sound.playPop(560);
      const now = nowMs();
      this.recentFlingCount = countInWindow(this.recentFlingCount, this.lastFlingTime, now, FLING_WINDOW_MS);
      this.lastFlingTime = now;
      if (this.recentFlingCount >= 5) {
        this.recentFlingCount = 0;
        this.triggerInkSplash();
      } else {
        this.emit('onFling');
      }
      return;
    }
    this.drop();
  },

  /** Lets go of the screen edge the pet clings to. */
  endCling() {
    this.clingSide = null;
    this.mode = 'walk';
  },

  /** A body drag released without a throw: cling to a screen edge, perch on a window, or stay. */
  drop() {
    const W = this.width;
    if (!this.isPinned && (this.x <= 72 || this.x >= W - 72)) {
      const side = this.x <= 72 ? 'left' : 'right';
      this.perchAttached = false;
      this.clingSide = side;
      this.clingWaveTimer = 2.6;
      this.x = side === 'left' ? 34 : W - 34;
      this.mode = 'cling';
      this.isWalking = false;
      this.walkTargetX = null;
      this.walkTargetY = null;
      this.emit('onClingEdge', side);
      return;
    }
    if (this.windowPerch && this.perchBounds && !this.isPinned) {
      const side = this.nearPerchEdge();
      if (side) {
        const b = this.perchBounds;
        this.perchAttached = true;
        this.perchSide = side;
        this.perchRatio =
          side === 'top'
            ? clamp((this.x - b.x) / Math.max(1, b.width), 0.12, 0.88)
            : clamp((this.y - b.y) / Math.max(1, b.height), 0.15, 0.85);
        this.perchWaveTimer = 2.2;
        this.isWalking = false;
        this.walkTargetX = null;
        this.walkTargetY = null;
        return;
      }
    }
    this.perchAttached = false;
    this.jiggle(0.18);
    if (this.patrolMode !== 'stay' && !this.isPinned) {
      this.walkTargetX = null;
      this.walkTargetY = null;
      this.walkTimer = 1.4;
    }
  },

  /** The foreground window's edge the ground point was dropped near: "top", "left", "right" or null. */
  nearPerchEdge() {
    const { x: wx, y: wy, width: ww, height: wh } = this.perchBounds;
    const x = this.x;
    const y = this.y;
    if (Math.abs(y - wy) <= 64 && x >= wx - 20 && x <= wx + ww + 20) return 'top';
    if (Math.abs(x - wx) <= 64 && y >= wy && y <= wy + wh) return 'left';
    if (Math.abs(x - (wx + ww)) <= 64 && y >= wy && y <= wy + wh) return 'right';
    return null;
  },

  poke(pointerX) {
    const now = nowMs();
    this.rapidPokeCount = countInWindow(this.rapidPokeCount, this.lastPokeTime, now, POKE_WINDOW_MS);
    this.lastPokeTime = now;
    // The head is pushed away from the poke.
    this.jiggle(0.32, pointerX < this.x ? 1 : -1);
    this.triggerJump();
    if (this.rapidPokeCount >= 10) {
      this.rapidPokeCount = 0;
      this.triggerInkSplash();
      return;
    }
    if (random() < 0.45) this.setExpression('smug', 1.8);
    this.emit('onClickPet');
  },

  handleContextMenu(e) {
    const x = this.eventX(e);
    const y = this.eventY(e);
    if (!this.hitTest(x, y)) return;
    e.preventDefault();
    this.emit('onContextMenu', x, y);
  },

  processHoverPoint(clientX, clientY) {
    if (this.isDragging) return;
    // The canvas and the desktop-cursor feed often deliver the same point twice.
    if (Math.abs(clientX - this.lastHoverProcessX) < 1 && Math.abs(clientY - this.lastHoverProcessY) < 1) return;
    this.lastHoverProcessX = clientX;
    this.lastHoverProcessY = clientY;

    const hit = this.hitTest(clientX, clientY);
    const hovered = hit !== null;
    if (hovered !== this.isHovered) {
      this.isHovered = hovered;
      this.emit('onHoverChange', hovered);
    }

    if (hit === 'head' && !this.jr.active) {
      if (this.lastPatX !== null) {
        const step = Math.hypot(clientX - this.lastPatX, clientY - this.lastPatY);
        if (step > 2 && step < 85) this.patAccum += step;
      }
      if (this.patAccum > PAT_TARGET) {
        this.patAccum = 0;
        this.happyPatTimer = 2.8;
        this.squashVel += 3.2;
        this.sound.playPop(580);
        this.spawnPatHearts();
        this.emit('onHeadPat');
      }
      this.lastPatX = clientX;
      this.lastPatY = clientY;
    } else {
      this.lastPatX = null;
      this.lastPatY = null;
    }

    this.setCursor(hit === 'head' && this.isPinned ? 'grab' : hit ? 'pointer' : 'default');
  },
};
