// The typing companion: the pet types along on its laptop when the user types, in other
// applications (one host report per keyboard poll) or in the page itself, and remarks on very fast
// typing. Both sources share one key history and one remark time, on one monotonic clock.

const HOST_WINDOW_MS = 4000;
const HOST_MIN_RATE = 2.5;
const HOST_TURBO_KEYS = 16;
const HOST_TURBO_GAP_MS = 15000;
const HOST_TURBO_LINE_MS = 3400;
const PAGE_WINDOW_MS = 1500;
const PAGE_TURBO_RATE = 5.2;
const PAGE_TURBO_GAP_MS = 6500;
const PAGE_TURBO_LINE_MS = 3000;

/** While one of these shows, typing is the user talking to the pet. */
export const CHAT_LIKE_PANELS = ['panel-chat', 'quick-reply-hud', 'panel-wordguess', 'panel-fortune'];
const IGNORED_PAGE_KEYS = new Set(['Shift', 'CapsLock', 'Tab', 'Escape']);

export class TypingCompanion {
  /**
   * @param {object} app the shell's shared context
   * @param {() => number} [now] the monotonic clock in milliseconds; counted from the epoch, so a
   *   remark may come in the first seconds after the page loaded
   */
  constructor(app, now = () => app.win.performance.timeOrigin + app.win.performance.now()) {
    this.app = app;
    this.now = now;
    this.keyTimestamps = [];
    this.lastTurboSay = 0;
  }

  build() {
    const { app } = this;
    app.features.onGlobalKey = () => this.triggerTypingReaction();
    app.features.triggerTypingReaction = () => this.triggerTypingReaction();
    app.features.isChatPanelOpen = () => this.isChatPanelOpen();
    app.win.addEventListener('keydown', (e) => this.onPageKey(e));
  }

  isChatPanelOpen() {
    const doc = this.app.doc;
    return CHAT_LIKE_PANELS.some((id) => {
      const el = doc.getElementById(id);
      return !!el && !el.classList.contains('hidden');
    });
  }

  gameOn() {
    const pet = this.app.pet;
    return !!(pet && pet.jr && pet.jr.active);
  }

  // Appends now to the history and drops entries older than `windowMs`; answers now.
  note(windowMs) {
    const t = this.now();
    const keys = this.keyTimestamps;
    keys.push(t);
    let old = 0;
    while (old < keys.length && t - keys[old] > windowMs) old++;
    if (old > 0) keys.splice(0, old);
    return t;
  }

  keystroke(rate) {
    const pet = this.app.pet;
    if (pet && typeof pet.triggerKeystroke === 'function') pet.triggerKeystroke(rate);
  }

  turboRemark(t, ms) {
    this.lastTurboSay = t;
    const lines = this.app.dialogues().turboTyping;
    if (Array.isArray(lines) && lines.length > 0) this.app.say(this.app.pick(lines), ms);
  }

  /** `__tafuOnGlobalKey()`: a key press in another application, at most one per host poll. */
  triggerTypingReaction() {
    if (!this.app.state.typingReact || this.gameOn() || this.isChatPanelOpen()) return;
    const t = this.note(HOST_WINDOW_MS);
    const rate = this.keyTimestamps.length / (HOST_WINDOW_MS / 1000);
    this.keystroke(Math.max(HOST_MIN_RATE, rate));
    if (this.keyTimestamps.length >= HOST_TURBO_KEYS && t - this.lastTurboSay > HOST_TURBO_GAP_MS) {
      this.turboRemark(t, HOST_TURBO_LINE_MS);
    }
  }

  /** A key press in the page itself. */
  onPageKey(e) {
    if (this.gameOn()) return;
    if (e.metaKey || e.ctrlKey || e.altKey || IGNORED_PAGE_KEYS.has(e.key)) return;
    if (this.isChatPanelOpen()) return;
    const t = this.note(PAGE_WINDOW_MS);
    const keysPerSec = this.keyTimestamps.length / (PAGE_WINDOW_MS / 1000);
    const pet = this.app.pet;
    if (pet && pet.typingReact) this.keystroke(keysPerSec);
    // The remark does not depend on the typing-reaction setting.
    if (keysPerSec > PAGE_TURBO_RATE && t - this.lastTurboSay > PAGE_TURBO_GAP_MS) {
      this.turboRemark(t, PAGE_TURBO_LINE_MS);
    }
  }
}
