// The jump-rope game's bar under the pet: score and best, start, retry and exit, the keyboard and
// canvas controls, and the best score kept in the state record. The engine plays the game and tells
// of every change through onJumpRopeUpdate (handleJumpRopeUI here). While a game is on the whole
// window takes input; the moment it ends, by whatever path, the window lets clicks through again
// wherever the pointer is not over something of the page.

import { callFeature } from './features.js';

const TRIPPED_LINE_MS = 3400;
const EXIT_LINE_MS = 2800;

/** The line after a trip: a new record, or the score beside the best. */
export function trippedLine(score, best, isRecord) {
  if (isRecord) {
    return { text: '厉害！刷新历史最高纪录 {score} 下！', values: { score }, ms: TRIPPED_LINE_MS, force: true };
  }
  return {
    text: '本局跳了 {score} 下，历史最高 {best} 下，再来一局？',
    values: { score, best },
    ms: TRIPPED_LINE_MS,
    force: true,
  };
}

/** The line when the exit button ends the game. */
export const exitLine = (best) => ({
  text: '跳绳结束，历史最高 {best} 下。',
  values: { best },
  ms: EXIT_LINE_MS,
  force: true,
});

const isSpace = (e) => e.code === 'Space' || e.keyCode === 32;
const isUp = (e) => e.key === 'ArrowUp' || e.code === 'ArrowUp';

export class JumpRopeBar {
  /** @param {object} app the shell's shared context */
  constructor(app) {
    this.app = app;
    // The best that stood when the running game's countdown began: a record must pass it.
    this.bestAtStart = 0;
  }

  el(id) {
    return this.app.doc.getElementById(id);
  }

  get best() {
    return Number(this.app.state.jrBest) || 0;
  }

  /** Registers the engine callback, shows the stored best and binds the controls. */
  build() {
    const { app } = this;
    app.features.handleJumpRopeUI = (score, state) => this.update(score, state);
    this.setText('jr-best', this.best);
    this.bindButton('jr-start', () => this.start());
    this.bindButton('jr-retry', () => this.start());
    this.bindButton('jr-exit', () => this.exit());
    app.win.addEventListener('keydown', (e) => this.onKeyDown(e));
    const canvas = this.el('tafu-canvas');
    if (canvas) canvas.addEventListener('pointerdown', (e) => this.onCanvasPress(e));
  }

  // A press on a button goes no further: no drag, no menu closing, no canvas press beneath.
  bindButton(id, perform) {
    const button = this.el(id);
    if (!button) return;
    for (const type of ['pointerdown', 'mousedown']) button.addEventListener(type, (e) => e.stopPropagation());
    button.addEventListener('click', (e) => {
      e.stopPropagation();
      // The keyboard belongs to the game: Space must jump, not press this button again.
      if (typeof button.blur === 'function') button.blur();
      perform();
    });
  }

  setText(id, value) {
    const el = this.el(id);
    if (el) el.textContent = String(value);
  }

  show(id, shown) {
    const el = this.el(id);
    if (el) el.classList.toggle('hidden', !shown);
  }

  get jr() {
    const pet = this.app.pet;
    return (pet && pet.jr) || { active: false, state: 'idle' };
  }

  start() {
    const pet = this.app.pet;
    if (pet && typeof pet.startJumpRope === 'function') pet.startJumpRope();
  }

  exit() {
    const pet = this.app.pet;
    if (!this.jr.active || !pet || typeof pet.stopJumpRope !== 'function') return;
    pet.stopJumpRope();
    this.app.sayLine(exitLine(this.best));
  }

  onKeyDown(e) {
    const jr = this.jr;
    if (!jr.active) return;
    const pet = this.app.pet;
    if (isSpace(e) || isUp(e)) {
      e.preventDefault();
      if (jr.state === 'ready' || jr.state === 'tripped') pet.startJumpRope();
      else if (jr.state === 'playing') pet.jumpInRope();
    } else if (e.key === 'Escape') {
      pet.stopJumpRope();
    }
  }

  onCanvasPress(e) {
    const jr = this.jr;
    if (!jr.active || e.button !== 0) return;
    if (jr.state === 'ready') this.app.pet.startJumpRope();
    else if (jr.state === 'playing') this.app.pet.jumpInRope();
  }

  /** `handleJumpRopeUI(score, state)`: the engine's report of every change of the game. */
  update(score, state) {
    const { app } = this;
    this.setText('jr-score', score);
    if (score > this.best) {
      app.state.jrBest = score;
      this.setText('jr-best', score);
      app.saveState();
    }
    const dock = this.el('dock-bar');
    switch (state) {
      case 'ready':
        this.showBar({ start: true, retry: false, hint: '点开始或按空格开跳' });
        break;
      case 'countdown':
        this.bestAtStart = this.best;
        this.showBar({ start: false, retry: false, hint: '准备 3 · 2 · 1' });
        break;
      case 'playing':
        this.showBar({ start: false, retry: false, hint: '空格 / 点击起跳' });
        break;
      case 'tripped': {
        const isRecord = score > this.bestAtStart;
        this.show('jr-start', false);
        this.show('jr-retry', true);
        this.setText('jr-hint', isRecord ? `新纪录 ${score} 下` : `本局结束 · ${score} 下`);
        app.sayLine(trippedLine(score, this.best, isRecord));
        break;
      }
      default:
        this.show('jumprope-hud', false);
        this.releaseInput();
        callFeature(app.features, 'keysForGameEnded');
        if (typeof app.updateDockVisibility === 'function') app.updateDockVisibility();
        return;
    }
    if (dock) dock.classList.remove('visible');
    this.takeInput(state);
  }

  showBar({ start, retry, hint }) {
    this.show('jumprope-hud', true);
    this.show('jr-start', start);
    this.show('jr-retry', retry);
    this.setText('jr-hint', hint);
  }

  // The whole window takes input; on entering it also asks for the keyboard, so Space reaches the game.
  takeInput(state) {
    const { desktop, bridge, features } = this.app;
    if (desktop) desktop.setIgnore(false);
    if (state !== 'ready') return;
    callFeature(features, 'keysForGameStarted');
    if (bridge && typeof bridge.focusWindow === 'function') bridge.focusWindow();
  }

  // Clicks pass through again at once, except over what the page shows under the pointer. Decided
  // after the current task, so a panel whose opening ended the game already counts.
  releaseInput() {
    const { desktop } = this.app;
    if (!desktop) return;
    const decide = () => {
      if (this.jr.active) return;
      const pet = this.app.pet;
      const x = pet ? pet.mouseX : NaN;
      const y = pet ? pet.mouseY : NaN;
      const known = Number.isFinite(x) && Number.isFinite(y);
      desktop.setIgnore(!(known && desktop.isInteractive(x, y)));
    };
    Promise.resolve().then(decide);
  }
}
