// The pet: its model and the operations the app calls. The simulation step, pointer handling, the
// face, the effect particles, edge and window postures, the jump-rope game and the drawing are
// installed on the prototype from their own modules.
import { random } from './random.js';
import { TafuSound } from './TafuSound.js';
import { ACCESSORY_KEYS, HEAD_H, HEAD_W, HIP_HEIGHT, MODES, MODE_DURATIONS, REST_NECK, TORSO_W } from './constants.js';
import { simulationMethods } from './simulation.js';
import { pointerMethods, makeHitBoxes } from './pointer.js';
import { createExpr, expressionMethods } from './expressions.js';
import { effectMethods } from './effects.js';
import { sidePeekMethods } from './side-peek.js';
import { jumpRopeMethods } from './jump-rope.js';
import { COLORS, rendererMethods } from './render/index.js';

const clamp = (v, lo, hi) => (v < lo ? lo : v > hi ? hi : v);

export class TafuPet {
  /**
   * @param {HTMLCanvasElement} canvas the full-window canvas
   * @param {object} [callbacks] optional functions: onClickPet, onFling, onStretchFar, onSnapBack,
   *   onContextMenu, onHoverChange, onHeadPat, onWakeUp, onInkSplash, onClingEdge, onJumpRopeUpdate
   */
  constructor(canvas, callbacks = {}) {
    this.canvas = canvas;
    this.ctx = canvas && typeof canvas.getContext === 'function' ? canvas.getContext('2d') : null;
    this.callbacks = callbacks || {};
    this.sound = new TafuSound();
    // The window the canvas lives in (the page's own window in the app; a stand-in in unit tests).
    this.win = (canvas && canvas.ownerDocument && canvas.ownerDocument.defaultView) || globalThis;
    const win = this.win;

    this.COLORS = COLORS;
    this.HIP_HEIGHT = HIP_HEIGHT;
    this.REST_NECK = REST_NECK;
    this.TORSO_W = TORSO_W;
    this.HEAD_W = HEAD_W;
    this.HEAD_H = HEAD_H;
    this.SCALE = 1.0;

    // Optional, set by the app: {size(out), origin} when the web view may cover only part of the
    // window (the world stays the window; pointer events are read through `origin`).
    this.viewport = null;

    // Placement and motion.
    this.width = win.innerWidth || 0;
    this.height = win.innerHeight || 0;
    this.x = this.width * 0.5;
    this.y = this.height - 64;
    this.vx = 0;
    this.vy = 0;
    this.facing = 1;
    this.moveVelX = 0;
    this.patrolMode = 'bottom';
    this.currentEdge = 'bottom';
    this.walkTargetX = null;
    this.walkTargetY = null;
    this.walkTimer = 2.0;
    this.isWalking = false;
    this.isAirborne = false;
    this.bounceCount = 0;
    this.dizzyTimer = 0;
    this.jumpOffset = 0;
    this.jumpVel = 0;
    this.hoverFloat = 0;

    // Head spring and body squash.
    this.headOffX = 0;
    this.headOffY = -REST_NECK;
    this.headVx = 0;
    this.headVy = 0;
    this.headAngle = 0;
    this.headAngleVel = 0;
    this.squash = 1.0;
    this.squashVel = 0;
    this.breathScale = 1.0;

    // Postures, blends and poses.
    this.mode = 'walk';
    this.poseAutoReturnTimer = 0;
    this.poseBlend = 1;
    this.lieBlend = 0;
    this.boxBlend = 0;
    this.danceBlend = 0;
    this.typingBlend = 0;
    this.legPhase = 0;
    this.clingSide = null;
    this.clingWaveTimer = 0;
    this.windowPerch = false;
    this.perchAttached = false;
    this.perchBounds = null;
    this.perchSide = 'top';
    this.perchRatio = 0.72;
    this.perchWaveTimer = 0;
    this.lastPerchKey = '';
    this.sideAction = 'idle';
    this.sideActionTimer = 0;
    this.sideNextActionTimer = 7.0;
    this.sideFaceType = 'blep';
    this.sideGreetedOnce = false;
    this.wasHoveredSide = false;
    this.isPinned = false;
    this.uiPaused = false;
    this.spontaneousTimer = 18 + random() * 18;
    this.poseBag = [];

    // Flags the app sets to drive looks.
    this.chatState = 'none';
    this.isTalking = false;
    this.mysticAura = false;
    this.sticksMonkOverride = false;
    this.fileDragHover = false;
    this.typingReact = true;
    this.breathActive = false;
    this.breathTargetScale = 1.0;
    this.birthdayHatOverride = false;
    this.birthdayCakeActive = false;
    this.birthdayCandlesLit = true;
    this.mouseX = (win.innerWidth || 0) * 0.5 + 100;
    this.mouseY = (win.innerHeight || 0) - 184;
    this.accessories = {};
    for (const key of ACCESSORY_KEYS) this.accessories[key] = false;

    // Pointer bookkeeping (times in milliseconds of the monotonic clock).
    this.isDragging = false;
    this.dragType = null;
    this.dragGrabX = 0;
    this.dragGrabY = 0;
    this.dragStartX = 0;
    this.dragStartY = 0;
    this.hasMovedDuringDrag = false;
    this.pointerHistory = [];
    this.rapidPokeCount = 0;
    this.lastPokeTime = -Infinity;
    this.recentFlingCount = 0;
    this.lastFlingTime = -Infinity;
    this.recentSnapCount = 0;
    this.lastSnapTime = -Infinity;
    this.stretchWarned = false;
    this.shakeAccum = 0;
    this.lastBodyMoveTime = null;
    this.isHovered = false;
    this.patAccum = 0;
    this.lastPatX = null;
    this.lastPatY = null;
    this.happyPatTimer = 0;
    this.crossEyeBlend = 0;
    this.crossEyeHold = 0;
    this.lastHoverProcessX = -Infinity;
    this.lastHoverProcessY = -Infinity;

    // Face.
    this.expr = createExpr();
    this.expressionOverride = null;
    this.expressionTimer = 0;
    this.blinkTimer = 2.6;
    this.blinkDuration = 0.16;
    this.talkPhase = 0;
    this.mouthBubbleCd = 0;

    // Typing, eating, mystic fade.
    this.typingTimer = 0;
    this.typingIntensity = 0;
    this.previousModeBeforeTyping = 'walk';
    this.eatAnimTimer = 0;
    this.mysticFade = 0;

    // Effects.
    this.inkBlots = [];
    this.keySparks = [];
    this.patHearts = [];
    this.mouthBubbles = [];
    this.confetti = [];
    this.birthdayNotes = [];
    this.candleSmoke = [];

    this.jr = {
      active: false,
      state: 'idle',
      countdown: 0,
      lastCountdownInt: 0,
      phase: Math.PI / 2,
      speed: 4.5,
      score: 0,
      jumpBuffer: 0,
      passedThisCycle: false,
      popups: [],
    };

    this.time = 0;
    this.headScratch = { x: 0, y: 0 };
    this.hitBoxScratch = makeHitBoxes();

    // Bound, so the app can hand it on as the voice's syllable callback.
    this.spawnMouthBubble = this.spawnMouthBubble.bind(this);

    this.resize();
    this.snapToEdge('bottom');
    if (typeof win.addEventListener === 'function') win.addEventListener('resize', () => this.resize());
    this.bindPointerEvents();
  }

  /** A uniform number in [0, 1) from the engine's one random source (tests seed it). */
  random() {
    return random();
  }

  /** Calls the app's callback `name` with `args` when the app supplied one. */
  emit(name, ...args) {
    const fn = this.callbacks && this.callbacks[name];
    if (typeof fn === 'function') fn(...args);
  }

  resize() {
    const win = this.win;
    // With a viewport, the web view may cover only part of the window: the world is the window.
    const size = this.viewport ? this.viewport.size({ W: 0, H: 0 }) : { W: win.innerWidth, H: win.innerHeight };
    this.width = size.W || 0;
    this.height = size.H || 0;
    // The backing-store rule is the renderer's; it applies it again on every frame.
    if (typeof this.applyBackingStore === 'function') this.applyBackingStore();
    const s = this.SCALE;
    this.x = clamp(this.x, 76 * s, this.width - 76 * s);
    this.y = clamp(this.y, 180 * s, this.height - 10);
  }

  /** Sets SCALE; anything but a positive number is ignored (every size is multiplied by it). */
  setScale(scale) {
    if (Number.isFinite(scale) && scale > 0) this.SCALE = scale;
  }

  setPatrolMode(mode) {
    this.patrolMode = mode;
    this.walkTargetX = null;
    this.walkTargetY = null;
    this.isWalking = false;
    if (mode === 'bottom') this.snapToEdge('bottom');
    else if (mode === 'edges') this.snapToEdge(this.currentEdge || 'bottom');
  }

  snapToEdge(edge = 'bottom') {
    const pad = 88 * this.SCALE;
    const W = this.width;
    const H = this.height;
    if (edge === 'left' || edge === 'right') {
      this.x = edge === 'left' ? pad : W - pad;
      this.y = clamp(this.y, 220, H - 20);
    } else {
      edge = 'bottom';
      this.y = H - 10;
      this.x = clamp(this.x, pad, W - pad);
    }
    this.currentEdge = edge;
    this.walkTargetX = null;
    this.walkTargetY = null;
  }

  triggerSkyDrop() {
    const s = this.SCALE;
    this.clingSide = null;
    this.mode = 'walk';
    this.isWalking = false;
    this.x = 0.5 * this.width;
    this.y = -95 * s;
    this.vx = -20 + random() * 40;
    this.vy = 140;
    this.isAirborne = true;
    this.bounceCount = 0;
    this.headOffX = 0;
    this.headOffY = -(REST_NECK + 18);
    this.headVy = -40;
    this.squash = 0.86;
  }

  /** Enters `newMode`; an unknown name is refused (false) and changes nothing. */
  setMode(newMode) {
    if (!MODES.includes(newMode)) return false;
    if (newMode !== this.mode) this.poseBlend = 0;
    this.mode = newMode;
    this.isWalking = false;
    this.isAirborne = false;
    if (newMode === 'typing') {
      this.typingTimer = 8.0;
      this.typingIntensity = 0.45;
    } else {
      this.typingTimer = 0;
      this.typingIntensity = 0;
    }
    this.poseAutoReturnTimer = MODE_DURATIONS[newMode] || 0;
    this.jiggle(0.11);
    return true;
  }

  togglePin() {
    this.isPinned = !this.isPinned;
    if (this.isPinned) {
      this.isWalking = false;
      this.isAirborne = false;
      this.vx = 0;
      this.vy = 0;
      this.walkTargetX = null;
      this.walkTargetY = null;
      if (this.mode === 'lie' || this.mode === 'box') this.mode = 'idle';
      this.sound.playPop(480);
    } else {
      this.sound.playPop(340);
    }
    return this.isPinned;
  }

  jiggle(strength = 0.24, dirX = 0) {
    this.squashVel += 11 * strength;
    this.headVx += 210 * dirX + (random() * 100 - 50);
    this.headVy -= 140 * Math.abs(strength);
    this.headAngleVel += 6 * (dirX !== 0 ? dirX : random() - 0.5);
  }

  triggerJump() {
    this.jumpVel = -360;
    this.squash = 0.84;
    this.squashVel = 3.8;
    this.sound.playPop(460);
  }

  triggerKeystroke(rate) {
    if (!this.typingReact || this.isDragging || this.isAirborne) return;
    if (this.clingSide || this.isWindowPeeking()) {
      // Tucked into an edge or a window: only the mini laptop shows, the pet stays put.
      this.typingTimer = 2.2;
      this.typingIntensity = clamp(rate / 7.5, 0.35, 1.25);
      this.squashVel += 0.55;
      this.sound.playKeyTick();
      return;
    }
    if (this.mode !== 'typing') {
      const m = this.mode;
      this.previousModeBeforeTyping = m === 'lie' || m === 'box' || m === 'dance' ? 'walk' : m;
      this.mode = 'typing';
    }
    this.typingTimer = 2.4;
    this.typingIntensity = clamp(rate / 7.5, 0.32, 1.25);
    this.squashVel += 0.9;
    this.sound.playKeyTick();
    this.spawnKeySpark();
  }

  triggerEatReaction() {
    this.eatAnimTimer = 2.4;
    this.setExpression('happy', 2.8);
    this.triggerJump();
    this.sound.playBoing(0.8);
    this.spawnEatHearts();
  }

  /**
   * The head centre as drawn, in page pixels. Pass `out` to fill a record of your own instead of
   * getting a new one (per-frame callers avoid the allocation).
   */
  getHeadWorldPos(out) {
    const p = out || { x: 0, y: 0 };
    const s = this.SCALE;
    if (this.clingSide === 'left' || this.clingSide === 'right') {
      p.x = this.clingSide === 'left' ? 34 * s : this.width - 34 * s;
      p.y = this.y - 62 * s;
    } else if (this.isWindowPeeking()) {
      const side = this.perchSide;
      p.x = side === 'left' ? this.x - 28 * s : side === 'right' ? this.x + 28 * s : this.x;
      p.y = side === 'top' ? this.y - 24 * s : this.y - 44 * s;
    } else if (this.mode === 'lie') {
      p.x = this.x - 45 * s;
      p.y = this.y - 36 * s;
    } else if (this.mode === 'box') {
      p.x = this.x;
      p.y = this.y - 78 * s;
    } else {
      p.x = this.x + this.headOffX * s;
      p.y = this.y - HIP_HEIGHT * s + this.jumpOffset + this.hoverFloat + this.headOffY * s;
    }
    return p;
  }

  /** Calm: chatting or typing; the head keeps still and the pet does not patrol. */
  isCalm() {
    return this.chatState !== 'none' || this.typingTimer > 0 || this.typingBlend > 0.1;
  }
}

Object.assign(
  TafuPet.prototype,
  simulationMethods,
  pointerMethods,
  expressionMethods,
  effectMethods,
  sidePeekMethods,
  jumpRopeMethods,
  rendererMethods,
);
