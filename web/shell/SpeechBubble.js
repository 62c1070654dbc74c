import { fillName } from './templates.js';
import { dropBidiControls } from '../assistant/outside-text.js';

const DEFAULT_MS = 3800;

/**
 * The speech bubble above the pet's head. An unforced line never cuts a showing one; a forced line
 * replaces it and restarts the display time. Text goes in as text, never as markup.
 */
export class SpeechBubble {
  /**
   * @param {{bubble: HTMLElement, text: HTMLElement, state: object, getPet: () => object, clock?: object}} parts
   * `clock` offers now(), setTimeout() and clearTimeout() (the window by default).
   */
  constructor({ bubble, text, state, getPet, clock }) {
    this.bubble = bubble;
    this.text = text;
    this.state = state;
    this.getPet = getPet;
    this.clock = clock || {
      now: () => Date.now(),
      setTimeout: (f, ms) => setTimeout(f, ms),
      clearTimeout: (id) => clearTimeout(id),
    };
    // Wall-clock time until which a voice reply holds the bubble against ordinary lines.
    this.voiceReplyLockUntil = 0;
    this.hideTimer = null;
  }

  get isShowing() {
    return !!this.bubble && !this.bubble.classList.contains('hidden');
  }

  /**
   * Shows one line. `options.force` replaces a showing line; `options.kind` is "chat", "reminder" or
   * "voice"; `options.values` fills the template's own placeholders other than the name.
   */
  say(template, durationMs = DEFAULT_MS, options = {}) {
    const { force = false, kind = 'chat', values = null } = options || {};
    // A missing line (an empty table, an unknown key) shows nothing rather than an empty bubble.
    if (template === undefined || template === null || template === '') return;
    const pet = this.getPet() || {};
    if (this.clock.now() < this.voiceReplyLockUntil && kind !== 'voice' && kind !== 'reminder') return;
    if (!force && pet.isTalking) return;
    const ms = Number.isFinite(durationMs) ? durationMs : DEFAULT_MS;
    const maid = !!(pet.accessories && pet.accessories.maidOutfit);
    // Lines carry outside text (AI replies, titles): bidirectional controls would reorder what is read.
    if (this.text) this.text.textContent = dropBidiControls(fillName(template, this.state, maid, values));
    if (this.bubble) {
      this.bubble.classList.toggle('is-reminder', kind === 'reminder');
      this.bubble.classList.remove('hidden');
    }
    pet.isTalking = true;
    if (this.hideTimer !== null) this.clock.clearTimeout(this.hideTimer);
    this.hideTimer = this.clock.setTimeout(() => {
      this.hideTimer = null;
      if (this.bubble) {
        this.bubble.classList.add('hidden');
        this.bubble.classList.remove('is-reminder');
      }
      const current = this.getPet();
      if (current) current.isTalking = false;
    }, ms);
  }
}
