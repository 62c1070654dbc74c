// Reminders that reach the user while the pet is hidden: a reminder, a meeting alert, the focus
// countdown's end or the off-work countdown goes to the desktop's notifications when the tray has
// hidden the pet (and always, when "桌面通知" is on), and its line is said again once the pet shows.
// Clicking a notification shows the pet (the host does) and opens what it is about.
import { fillName } from './templates.js';

export const NOTICE_TITLES = {
  reminder: '塔芙提醒',
  meeting: '会议提醒',
  focus: '专注计时结束',
  offwork: '下班倒计时',
  settings: '桌面通知',
};
// What each notice opens: a section of the assistant panel, or the settings.
const SECTIONS = {
  reminder: 'rem-details',
  meeting: 'feishu-cal-details',
  focus: 'pomo-details',
  offwork: 'offwork-details',
};
// The host's bounds, kept on this side so that a long line is cut rather than refused.
export const MAX_TITLE_CHARS = 80;
export const MAX_BODY_CHARS = 400;
// Lines said while hidden that are said again once the pet shows: the latest few.
const HELD_MAX = 3;
const HELD_GAP_MS = 400;

export const NO_SERVICE_NOTE = '没有找到桌面通知服务：塔芙隐藏时的提醒，会等它再出现时说给你听。';
export const PREVIEW_NOTE = '浏览器预览里没有桌面通知。';
export const SAMPLE_BODY = '之后的提醒、会议和倒计时也会出现在这里～';

const cut = (text, max) => Array.from(String(text)).slice(0, max).join('');

export class DesktopNotices {
  constructor(app) {
    this.app = app;
    const bridge = app.bridge;
    this.bridge = bridge && typeof bridge.sendNotification === 'function' ? bridge : null;
    this.visible = true;
    this.held = [];
    // "unknown" until a notice was sent; "ok" once the desktop took one; "none" when it has no service.
    this.service = this.bridge ? 'unknown' : 'none';
  }

  /** Listens to the host: the pet hidden or shown, a notification clicked. */
  install() {
    const bridge = this.app.bridge;
    if (!bridge) return;
    if (typeof bridge.onVisibility === 'function')
      bridge.onVisibility((payload) => this.setVisible(!!(payload && payload.visible)));
    if (typeof bridge.onNotificationClick === 'function') bridge.onNotificationClick((about) => this.open(about));
  }

  /**
   * Says a reminder's line (the arguments of `say`), about `about` (a key of NOTICE_TITLES). While the
   * pet is hidden the line waits for it to show and goes to the desktop; otherwise it is said, and
   * goes to the desktop too when the user switched that on.
   */
  remind(about, template, ms, options = {}) {
    const { app } = this;
    if (template === undefined || template === null || template === '') return;
    if (this.visible) app.say(template, ms, options);
    else {
      this.held.push({ template, ms, options });
      if (this.held.length > HELD_MAX) this.held.shift();
    }
    if (!this.visible || app.state.desktopNotify) {
      const maid = !!(app.pet && app.pet.accessories && app.pet.accessories.maidOutfit);
      this.send(about, fillName(template, app.state, maid, options.values));
    }
  }

  /** Sends one notice; resolves {shown, error}. */
  send(about, body, title = NOTICE_TITLES[about] || NOTICE_TITLES.reminder) {
    if (!this.bridge) return Promise.resolve({ shown: false, error: 'no_service' });
    const notice = { title: cut(title, MAX_TITLE_CHARS), body: cut(body, MAX_BODY_CHARS), about };
    return Promise.resolve(this.bridge.sendNotification(notice)).then((answer) => {
      const result = answer && typeof answer === 'object' ? answer : { shown: false, error: '' };
      if (result.shown === true) this.setService('ok');
      else if (result.error === 'no_service') this.setService('none');
      return result;
    });
  }

  setService(service) {
    if (this.service === service) return;
    this.service = service;
    this.showNote();
  }

  /** The settings' note under the switch: said only when there is no service to send to. */
  showNote() {
    const note = this.app.doc.getElementById('desktop-notify-note');
    if (!note) return;
    const text = !this.bridge ? PREVIEW_NOTE : this.service === 'none' ? NO_SERVICE_NOTE : '';
    note.textContent = text;
    note.classList.toggle('hidden', !text);
  }

  /** The host hid or showed the pet; once it shows, the lines it missed are said, one after another. */
  setVisible(visible) {
    const shown = visible && !this.visible;
    this.visible = visible;
    if (!shown) return;
    const lines = this.held;
    this.held = [];
    let at = 0;
    for (const { template, ms, options } of lines) {
      const say = () => this.app.say(template, ms, { ...options, force: true });
      if (at === 0) say();
      else this.app.clock.setTimeout(say, at);
      at += (Number.isFinite(ms) ? ms : 3800) + HELD_GAP_MS;
    }
  }

  /** A clicked notice: opens its section of the assistant panel, or the settings. */
  open(about) {
    const { app } = this;
    const panels = app.panels;
    if (!panels || typeof panels.openPanel !== 'function') return;
    if (about === 'settings') {
      panels.openPanel('panel-settings');
      return;
    }
    const section = SECTIONS[about];
    if (!section) return;
    panels.openPanel('panel-assistant');
    const details = app.doc.getElementById(section);
    if (!details) return;
    details.open = true;
    if (typeof details.scrollIntoView === 'function') details.scrollIntoView({ block: 'start' });
  }
}

/** Says a reminder's line through the page's notices (see `remind` above), or only says it without them. */
export function remind(app, about, template, ms, options = {}) {
  if (app.notices) app.notices.remind(about, template, ms, options);
  else app.say(template, ms, options);
}

export const SAMPLE_TITLE = '桌面通知已打开';

/** The settings' "桌面通知" switch: kept in the record; switching it on sends a sample notice. */
export function bindNotifySwitch(app, box) {
  const notices = app.notices;
  if (notices) notices.showNote();
  if (!box) return;
  box.checked = !!app.state.desktopNotify;
  if (!notices || !notices.bridge) {
    box.disabled = true;
    return;
  }
  box.addEventListener('change', () => {
    app.state.desktopNotify = box.checked;
    app.saveState();
    if (box.checked) notices.send('settings', SAMPLE_BODY, SAMPLE_TITLE);
  });
}
