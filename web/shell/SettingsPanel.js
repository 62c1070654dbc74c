// The settings panel: the name, where the pet roams, its size, the behaviour switches and the recall
// button. Every control acts at once and saves at once, except the window perch, which is never kept.
import { Autostart } from './settings-autostart.js';
import { showPlatformNote } from './platform-note.js';
import { bindNotifySwitch } from './desktop-notify.js';

const SAVED_FEEDBACK_MS = 1500;
const PATROL_LINE_MS = 2800;
const PATROL_LINES = { bottom: 'patrolBottom', edges: 'patrolEdges', stay: 'patrolStay' };

export const CREATOR_LINE = '{typed}？！那不是创造我的 Lirae 妈妈的名字吗～你认识她吗，还是说……？';
export const PERCH_ON_LINE = '开启窗口贴贴！我会趴在当前窗口上方探头陪你，拖走就能把我带出来。';
export const PERCH_OFF_LINE = '已回到屏幕底边巡游。';

/** Whether `name` is the pet's creator: "Lirae" or "Lirae Vesk", any case, any or no space between. */
export function isCreatorName(name) {
  return /^lirae(\s*vesk)?$/i.test(String(name).trim());
}

/** Whether a key event is an Enter that should act: not while an input method is composing. */
export function isPlainEnter(event) {
  return event.key === 'Enter' && !event.isComposing && event.keyCode !== 229;
}

// The switches that only store a field (and tell the engine or the dock).
const SWITCHES = [
  { id: 'chk-hover-menu', field: 'hoverMenu', apply: (app) => app.updateDockVisibility() },
  { id: 'chk-auto-chat', field: 'autoChat' },
  { id: 'chk-typing-react', field: 'typingReact', apply: (app, on) => (app.pet.typingReact = on) },
  {
    id: 'chk-sound',
    field: 'soundEnabled',
    apply: (app, on) => {
      if (app.pet.sound) app.pet.sound.enabled = on;
    },
  },
];

export class SettingsPanel {
  /** @param {object} app the shell's shared context */
  constructor(app) {
    this.app = app;
    this.doc = app.doc;
    this.savedTimer = null;
    this.autostart = new Autostart(app);
  }

  el(id) {
    return this.doc.getElementById(id);
  }

  /** Fills the controls from the record and wires them. */
  build() {
    const { state } = this.app;
    const name = this.el('user-name-input');
    if (name) {
      name.value = state.userName;
      name.addEventListener('keydown', (event) => {
        if (isPlainEnter(event)) this.saveUserName();
      });
    }
    const save = this.el('save-name-btn');
    if (save) save.addEventListener('click', () => this.saveUserName());

    const patrol = this.el('patrol-segmented');
    if (patrol) {
      patrol.addEventListener('click', (event) => {
        const button = event.target instanceof Element ? event.target.closest('[data-patrol]') : null;
        if (button) this.setPatrolMode(button.dataset.patrol);
      });
    }
    this.syncPatrolUI();

    const slider = this.el('pet-scale-slider');
    if (slider) {
      slider.value = String(Math.round(Number(state.scale) * 100) || 68);
      this.showScale(Number(slider.value));
      slider.addEventListener('input', () => this.setScalePercent(parseInt(slider.value, 10)));
    }

    const perch = this.el('chk-window-perch');
    if (perch) {
      perch.checked = false;
      perch.addEventListener('change', () => this.setWindowPerch(perch.checked));
    }
    for (const spec of SWITCHES) {
      const box = this.el(spec.id);
      if (!box) continue;
      box.checked = !!state[spec.field];
      box.addEventListener('change', () => this.setSwitch(spec, box.checked));
    }

    const recall = this.el('btn-reset-pos');
    if (recall) recall.addEventListener('click', () => this.recall());

    this.autostart.build(this.el('chk-autostart'), this.el('autostart-note'));
    bindNotifySwitch(this.app, this.el('chk-desktop-notify'));
    const { bridge } = this.app;
    if (bridge && typeof bridge.platformInfo === 'function') {
      bridge.platformInfo().then(
        (info) => showPlatformNote(this.doc, info),
        () => {},
      );
    }
    Object.assign(this.app.features, {
      saveUserName: () => this.saveUserName(),
      syncPatrolUI: () => this.syncPatrolUI(),
    });
  }

  /** Stores the name from the field (a blank one changes nothing) and answers with a line. */
  saveUserName() {
    const { app } = this;
    const { state, pet } = app;
    const field = this.el('user-name-input');
    const v = field ? String(field.value).trim() : '';
    if (!v) return;
    state.userName = v;
    const creator = isCreatorName(v);
    if (!creator) state.isLiraeMama = false;
    app.saveState();
    this.showSaved();
    if (creator && !state.isLiraeMama) {
      pet.triggerJump();
      app.say(CREATOR_LINE, 5200, { force: true, values: { typed: v } });
    } else {
      app.say((app.dialogues().settings || {}).nameSaved, 3800, { force: true });
    }
  }

  showSaved() {
    const button = this.el('save-name-btn');
    if (!button) return;
    const { clock } = this.app;
    button.textContent = '已保存';
    button.disabled = true;
    button.style.opacity = '0.55';
    if (this.savedTimer !== null) clock.clearTimeout(this.savedTimer);
    this.savedTimer = clock.setTimeout(() => {
      this.savedTimer = null;
      button.textContent = '保存';
      button.disabled = false;
      button.style.opacity = '';
    }, SAVED_FEEDBACK_MS);
  }

  setPatrolMode(mode) {
    if (!PATROL_LINES[mode]) return;
    const { app } = this;
    app.state.patrolMode = mode;
    app.pet.setPatrolMode(mode);
    this.syncPatrolUI();
    app.saveState();
    app.say((app.dialogues().settings || {})[PATROL_LINES[mode]], PATROL_LINE_MS);
  }

  /** Lights the patrol button of the stored mode. */
  syncPatrolUI() {
    const patrol = this.el('patrol-segmented');
    if (!patrol) return;
    for (const button of patrol.querySelectorAll('[data-patrol]')) {
      button.classList.toggle('lit', button.dataset.patrol === this.app.state.patrolMode);
    }
  }

  showScale(pct) {
    const label = this.el('scale-val');
    if (label) label.textContent = `${pct}%`;
  }

  /** Every step of the slider: the pet changes size and the record is saved. */
  setScalePercent(pct) {
    if (!Number.isFinite(pct)) return;
    const { app } = this;
    this.showScale(pct);
    app.state.scale = pct / 100;
    app.pet.setScale(app.state.scale);
    app.saveState();
  }

  /** The window perch: told to the engine and the host, never saved. */
  setWindowPerch(on) {
    const { app } = this;
    const { pet, bridge } = app;
    pet.windowPerch = on;
    pet.perchAttached = on;
    pet.clingSide = null;
    if (bridge && typeof bridge.setWindowPerch === 'function') bridge.setWindowPerch(on);
    if (on) {
      app.say(PERCH_ON_LINE, 4000, { force: true });
    } else {
      pet.perchBounds = null;
      pet.snapToEdge('bottom');
      app.say(PERCH_OFF_LINE, 2600, { force: true });
    }
  }

  setSwitch(spec, on) {
    const { app } = this;
    app.state[spec.field] = on;
    if (spec.apply) spec.apply(app, on);
    app.saveState();
  }

  /** Back to the middle of the bottom edge, walking, head at rest. */
  recall() {
    const { app } = this;
    app.pet.mode = 'walk';
    if (app.desktop && typeof app.desktop.recallToBottom === 'function') app.desktop.recallToBottom();
    app.say((app.dialogues().settings || {}).resetPos, 2600);
  }
}
