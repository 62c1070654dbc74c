// The one-minute relax guide in its card beside the pet: breathing in a 12-second cycle (the pet's body
// swells and settles with it) or an eye rest with three hints. Any other overlay ends it silently.

export const RELAX_SECONDS = 60;
const TICK_MS = 1000;
const BREATH_CYCLE = 12;

/** The breathing phase at second `elapsed`: its name, the body's target scale and the card's text. */
export function breathPhase(elapsed) {
  const at = elapsed % BREATH_CYCLE;
  if (at < 4) return { phase: 'inhale', scale: 1.13, text: '跟着塔芙，慢慢吸气...' };
  if (at < 6) return { phase: 'hold', scale: 1.13, text: '轻轻屏息两秒...' };
  return { phase: 'exhale', scale: 0.94, text: '缓缓呼气，肩膀放松...' };
}

/** The eye rest's hint with `rem` seconds left. */
export function eyeRestText(rem) {
  if (rem > 40) return '把视线移开屏幕，看看 6 米外的远方...';
  if (rem > 20) return '慢慢眨几下眼睛，放松眼周肌肉...';
  return '最后 20 秒，顺便活动一下脖子～';
}

const two = (n) => String(n).padStart(2, '0');

export class RelaxGuide {
  constructor(app) {
    this.app = app;
    this.mode = 'breath';
    this.elapsed = 0;
    this.phase = null;
    this.timer = null;
  }

  el(id) {
    return this.app.doc.getElementById(id);
  }

  get running() {
    return this.timer !== null;
  }

  build() {
    const seg = this.el('breath-mode-seg');
    if (seg) {
      seg.addEventListener('click', (event) => {
        const button = event.target instanceof Element ? event.target.closest('[data-mode]') : null;
        if (button) this.start(button.dataset.mode);
      });
    }
    const stop = this.el('btn-breath-stop');
    if (stop) stop.addEventListener('click', () => this.stop(false));
    const breath = this.el('btn-assist-breath');
    if (breath) breath.addEventListener('click', () => this.start('breath'));
    const eye = this.el('btn-assist-eye');
    if (eye) eye.addEventListener('click', () => this.start('eye'));
    Object.assign(this.app.features, {
      startRelaxGuide: (mode) => this.start(mode),
      stopRelaxGuide: (silent) => this.stop(silent),
    });
  }

  /** Starts the guide in `mode` ("eye", else breathing), ending whatever else is open. */
  start(mode) {
    const { app } = this;
    const { pet } = app;
    app.closeAllOverlaysExcept('breath-hud');
    this.clearTimer();
    this.mode = mode === 'eye' ? 'eye' : 'breath';
    this.elapsed = 0;
    this.phase = null;
    const seg = this.el('breath-mode-seg');
    if (seg)
      for (const b of seg.querySelectorAll('[data-mode]')) b.classList.toggle('lit', b.dataset.mode === this.mode);
    const card = this.el('breath-hud');
    if (card) {
      card.classList.remove('hidden');
      app.positionSmallHudBesidePet(card);
    }
    pet.breathActive = this.mode === 'breath';
    pet.breathTargetScale = 1.0;
    if (this.mode === 'breath') pet.setExpression('happy', RELAX_SECONDS);
    app.syncUiPause();
    this.timer = app.clock.setInterval(() => this.tick(), TICK_MS);
    this.tick();
  }

  tick() {
    const { pet } = this.app;
    const rem = Math.max(0, RELAX_SECONDS - this.elapsed);
    const timer = this.el('breath-timer');
    if (timer) timer.textContent = `${two(Math.floor(rem / 60))}:${two(rem % 60)}`;
    const fill = this.el('breath-bar-fill');
    if (fill) fill.style.width = `${Math.min(100, (this.elapsed / RELAX_SECONDS) * 100)}%`;
    const text = this.el('breath-phase-text');
    if (this.mode === 'breath') {
      const step = breathPhase(this.elapsed);
      pet.breathTargetScale = step.scale;
      if (text) text.textContent = step.text;
      if (step.phase !== this.phase) {
        this.phase = step.phase;
        this.chime(step.phase);
      }
    } else {
      pet.breathActive = false;
      if (text) text.textContent = eyeRestText(rem);
    }
    if (this.elapsed >= RELAX_SECONDS) {
      this.chime('inhale');
      this.stop(false);
      return;
    }
    this.elapsed += 1;
  }

  chime(phase) {
    const sound = this.app.pet.sound;
    if (sound && typeof sound.playBreathChime === 'function') sound.playBreathChime(phase);
  }

  clearTimer() {
    if (this.timer !== null) this.app.clock.clearInterval(this.timer);
    this.timer = null;
  }

  /** Ends the guide; unless `silent`, the pet says how it went. Does nothing when no guide runs. */
  stop(silent) {
    if (!this.running) return;
    const { app } = this;
    const { pet } = app;
    this.clearTimer();
    pet.breathActive = false;
    pet.breathTargetScale = 1.0;
    const card = this.el('breath-hud');
    if (card) card.classList.add('hidden');
    if (!silent) {
      const line =
        this.mode === 'eye' ? '眼睛放松完啦，视野是不是清爽多了？' : '呼——深呼吸结束，感觉整个人轻松多了吧～';
      app.say(line, 3200, { force: true });
    }
    app.syncUiPause();
  }
}
