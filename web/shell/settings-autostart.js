// The "start with the desktop" switch. The host keeps the entry in the user's autostart folder and
// answers every command with the entry's real state, {enabled, error}; the switch shows that state.
// Without a host (browser preview) the switch is off and cannot be used.

export const AUTOSTART_FAILED_LINE = '开机自启动没设置成功：{reason}';
const LINE_MS = 4200;

// The host's raw command channel: the bridge object has no member for these two commands.
function hostChannel(app) {
  if (!app.bridge) return null;
  const raw = app.win && app.win.__TAFU_BRIDGE__;
  return raw && typeof raw.invoke === 'function' ? raw : null;
}

// The host's answer as {enabled, error}; anything else (a refusal, an old host) reads as off.
function readAnswer(answer) {
  if (!answer || typeof answer !== 'object') return { enabled: false, error: '' };
  return { enabled: answer.enabled === true, error: typeof answer.error === 'string' ? answer.error : '' };
}

export class Autostart {
  constructor(app) {
    this.app = app;
    this.box = null;
    this.note = null;
    this.channel = null;
  }

  /** Wires the switch and asks the host for the entry's state. */
  build(box, note) {
    this.box = box;
    this.note = note;
    if (!box) return;
    this.channel = hostChannel(this.app);
    box.checked = false;
    if (!this.channel) {
      box.disabled = true;
      box.title = '浏览器预览里不能设置开机自启动';
      return;
    }
    box.addEventListener('change', () => this.set(box.checked));
    return this.ask('get_autostart', {});
  }

  set(enabled) {
    return this.ask('set_autostart', { enabled }, true);
  }

  ask(command, args, userAsked = false) {
    const box = this.box;
    box.disabled = true;
    let answer;
    try {
      answer = Promise.resolve(this.channel.invoke(command, args));
    } catch (e) {
      answer = Promise.reject(e);
    }
    return answer
      .then(readAnswer, (e) => ({ enabled: false, error: String(e && e.message ? e.message : e) }))
      .then(({ enabled, error }) => {
        box.disabled = false;
        box.checked = enabled;
        this.showNote(error);
        if (error && userAsked)
          this.app.say(AUTOSTART_FAILED_LINE, LINE_MS, { force: true, values: { reason: error } });
      });
  }

  showNote(text) {
    if (!this.note) return;
    this.note.textContent = text;
    this.note.classList.toggle('hidden', !text);
  }
}
