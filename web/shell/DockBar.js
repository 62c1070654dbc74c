import { icon } from './icons.js';
import { LINES } from './lines.js';
import { PIN_TOOLTIP, syncPinUI } from './actions.js';

/** Dock buttons in their fixed on-screen order. */
export const DOCK_BUTTONS = [
  { elementId: 'btn-pin', dockId: 'pin', tooltip: PIN_TOOLTIP, icon: 'pin', action: 'toggle-pin' },
  { elementId: 'btn-dock-chat', dockId: 'chat', tooltip: '和塔芙聊聊', icon: 'chat', action: 'open-chat' },
  { elementId: 'btn-dock-voice', dockId: 'voice', tooltip: '语音对话', icon: 'mic', action: 'toggle-voice' },
  { elementId: 'btn-dock-fortune', dockId: 'fortune', tooltip: '塔芙占卜', icon: 'star', action: 'open-fortune' },
  { elementId: 'btn-dock-relax', dockId: 'relax', tooltip: '呼吸引导与护眼', icon: 'wind', action: 'start-breath' },
  { elementId: 'btn-dock-noise', dockId: 'noise', tooltip: '氛围白噪音', icon: 'headphones', action: 'open-ambient' },
  { elementId: 'btn-wardrobe', dockId: 'wardrobe', tooltip: '换装衣橱', icon: 'shirt', action: 'toggle-wardrobe' },
  { elementId: 'btn-assistant', dockId: 'assistant', tooltip: '工作助手', icon: 'clock', action: 'toggle-assistant' },
  { elementId: 'btn-dock-birthday', dockId: null, tooltip: '打开生日惊喜', icon: 'cake', action: 'start-birthday' },
  { elementId: 'btn-settings', dockId: 'settings', tooltip: '设置', icon: 'sliders', action: 'toggle-settings' },
];

/** Chips of the dock icon picker, in order. */
export const DOCK_PICKS = [
  ['chat', '聊天'],
  ['voice', '语音'],
  ['pin', '固定'],
  ['wardrobe', '衣橱'],
  ['assistant', '助手'],
  ['fortune', '占卜'],
  ['relax', '放松'],
  ['noise', '音乐'],
  ['settings', '设置'],
];

/**
 * Adds `id` to the dock list or removes it. The last id cannot be removed: answers false and leaves the
 * list alone. Answers true when the list changed.
 */
export function toggleDockId(list, id) {
  const at = list.indexOf(id);
  if (at < 0) {
    list.push(id);
    return true;
  }
  if (list.length <= 1) return false;
  list.splice(at, 1);
  return true;
}

/** The icon dock below the pet and its picker in the settings panel. */
export class DockBar {
  constructor(app) {
    this.app = app;
    this.el = app.doc.getElementById('dock-bar');
  }

  /** Builds the buttons from the table and wires them to their actions. */
  build() {
    const { doc } = this.app;
    if (!this.el) return;
    for (const spec of DOCK_BUTTONS) {
      const button = doc.createElement('button');
      button.type = 'button';
      button.id = spec.elementId;
      button.className = 'dock-btn';
      if (spec.dockId) button.dataset.dock = spec.dockId;
      else button.classList.add('hidden');
      button.title = spec.tooltip;
      button.setAttribute('aria-label', spec.tooltip);
      button.appendChild(icon(spec.icon));
      button.addEventListener('click', () => this.app.perform(spec.action));
      this.el.appendChild(button);
    }
    this.el.addEventListener('pointerenter', () => this.setPointerOver(true));
    this.el.addEventListener('pointerleave', () => this.setPointerOver(false));
    doc.addEventListener('click', (e) => {
      const chip = e.target instanceof Element ? e.target.closest('[data-pick-dock]') : null;
      if (chip) this.pick(chip.dataset.pickDock);
    });
    this.syncDockIconsUI();
    syncPinUI(this.app);
  }

  setPointerOver(over) {
    this.app.dockVisibility.pointerOverDock = over;
    this.app.updateDockVisibility();
  }

  /** Fills a picker container with its chips (the settings panel calls this for `dock-icon-picker`). */
  renderPicker(container) {
    if (!container) return;
    const { doc } = this.app;
    container.replaceChildren();
    for (const [id, label] of DOCK_PICKS) {
      const chip = doc.createElement('button');
      chip.type = 'button';
      chip.className = 'chip';
      chip.dataset.pickDock = id;
      chip.textContent = label;
      container.appendChild(chip);
    }
    this.syncDockIconsUI();
  }

  /** A picker click: add or remove the id, refusing to remove the last one. */
  pick(id) {
    const { state } = this.app;
    if (!Array.isArray(state.dockIcons)) state.dockIcons = [];
    if (!toggleDockId(state.dockIcons, id)) {
      this.app.sayLine(LINES.keepOneDockIcon);
      return;
    }
    this.syncDockIconsUI();
    this.app.saveState();
  }

  /** Shows the buttons whose ids are in the list and lights the matching chips. */
  syncDockIconsUI() {
    const { state, doc } = this.app;
    const list = Array.isArray(state.dockIcons) ? state.dockIcons : [];
    for (const spec of DOCK_BUTTONS) {
      if (!spec.dockId) continue;
      const button = doc.getElementById(spec.elementId);
      if (button) button.classList.toggle('hidden', !list.includes(spec.dockId));
    }
    for (const chip of doc.querySelectorAll('[data-pick-dock]')) {
      chip.classList.toggle('active', list.includes(chip.dataset.pickDock));
    }
  }
}
