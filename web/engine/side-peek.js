// Edge cling and window peek, the simulation side: when the pet peeks, how it follows the window,
// and the idle side actions it performs while tucked in. Installed on TafuPet.prototype.
import { random } from './random.js';

const PEEK_MODES = new Set(['walk', 'idle', 'cocktail', 'wangzai', 'sleep', 'blep', 'typing', 'skeptical']);
const SIDE_ACTIONS = ['wave', 'drink', 'scratch', 'face', 'yawn', 'sleep'];
const SIDE_ACTION_SECONDS = { wave: 1.9, drink: 4.6, scratch: 2.8, face: 3.2, yawn: 2.6, sleep: 6.5 };

const clamp = (v, lo, hi) => (v < lo ? lo : v > hi ? hi : v);

export const sidePeekMethods = {
  isWindowPeeking() {
    return (
      this.windowPerch &&
      this.perchAttached &&
      !!this.perchBounds &&
      PEEK_MODES.has(this.mode) &&
      !this.clingSide &&
      !this.isPinned &&
      !this.isDragging &&
      !this.isAirborne
    );
  },

  getEffectiveSideAction() {
    if (this.typingTimer > 0) return 'typing';
    if (this.happyPatTimer > 0) return 'petted';
    const m = this.mode;
    if (m === 'cocktail' || m === 'wangzai') return 'drink';
    if (m === 'sleep' || m === 'blep' || m === 'skeptical') return m;
    if (this.sideActionTimer > 0 && this.sideAction !== 'idle') {
      if (this.sideAction === 'face') return this.sideFaceType === 'smug' ? 'smug' : 'blep';
      return this.sideAction;
    }
    if (this.clingWaveTimer > 0 || this.perchWaveTimer > 0) return 'wave';
    return 'idle';
  },

  /** Glues the ground point to the foreground window's edge; waves hello to a newly focused app. */
  followPerchWindow() {
    const b = this.perchBounds;
    const s = this.SCALE;
    const W = this.width;
    const H = this.height;
    const key = b.appName || '';
    if (key !== this.lastPerchKey) {
      this.lastPerchKey = key;
      this.sideGreetedOnce = false;
      this.perchWaveTimer = 1.8;
    }
    const r = this.perchRatio;
    if (this.perchSide === 'left' || this.perchSide === 'right') {
      this.x = clamp(this.perchSide === 'left' ? b.x : b.x + b.width, 46 * s, W - 46 * s);
      this.y = clamp(b.y + b.height * r, 90 * s, H - 24);
    } else {
      const lo = Math.max(60, b.x + 68 * s);
      const hi = Math.min(W - 60, b.x + b.width - 68 * s);
      this.x = hi > lo ? clamp(b.x + b.width * r, lo, hi) : b.x + b.width / 2;
      this.y = clamp(b.y + 2, 52 * s, H - 10);
    }
  },

  updateSidePeekBehavior(dt) {
    this.clingWaveTimer = Math.max(0, this.clingWaveTimer - dt);
    this.perchWaveTimer = Math.max(0, this.perchWaveTimer - dt);

    // One hello wave per attachment, not on every hover.
    const hovered = this.isHovered;
    if (hovered && !this.wasHoveredSide && !this.sideGreetedOnce && this.typingTimer <= 0 && this.happyPatTimer <= 0) {
      this.sideGreetedOnce = true;
      this.sideAction = 'wave';
      this.sideActionTimer = 1.9;
    }
    this.wasHoveredSide = hovered;

    if (this.chatState !== 'none') {
      if (this.sideAction === 'sleep' || this.sideAction === 'yawn') {
        this.sideAction = 'idle';
        this.sideActionTimer = 0;
      }
      return;
    }

    if (this.sideActionTimer > 0) {
      this.sideActionTimer -= dt;
      if (this.sideActionTimer <= 0) {
        this.sideActionTimer = 0;
        this.sideAction = 'idle';
        this.sideNextActionTimer = 11 + random() * 11;
      }
      return;
    }

    if (this.typingTimer <= 0 && this.happyPatTimer <= 0 && this.mode === 'walk') {
      this.sideNextActionTimer -= dt;
      if (this.sideNextActionTimer <= 0) {
        const action = SIDE_ACTIONS[Math.floor(random() * SIDE_ACTIONS.length)];
        this.sideAction = action;
        this.sideActionTimer = SIDE_ACTION_SECONDS[action];
        if (action === 'face') this.sideFaceType = random() < 0.55 ? 'blep' : 'smug';
      }
    }
  },
};
