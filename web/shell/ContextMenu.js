import { icon } from './icons.js';
import { POSES, syncPinUI } from './actions.js';
import { placeContextMenu, placeFlyout } from './menu-placement.js';
import { windowSize } from './paint-area.js';
import { petBoxes } from './clear-place.js';
import { FIXED_IDS, fixedBoxes } from './floating-boxes.js';

const DIVIDER = { divider: true };

/** The context menu, top to bottom. Rows name actions of the shared table; submenus hold more rows. */
export const MENU = [
  { title: '塔芙', elementId: 'ctx-title' },
  { action: 'toggle-pin', elementId: 'ctx-pin-btn', icon: 'pin' },
  {
    submenu: '姿态动作',
    icon: 'figure',
    elementId: 'ctx-pose-wrap',
    listId: 'ctx-pose-submenu',
    rows: POSES.map((pose) => (pose ? { action: pose.id, elementId: pose.elementId } : DIVIDER)),
  },
  {
    submenu: '玩个游戏',
    icon: 'gamepad',
    rows: [
      { action: 'start-jumprope' },
      { action: 'open-wordguess' },
      { action: 'open-oracle' },
      { action: 'open-fortune' },
    ],
  },
  {
    submenu: '放松一下',
    icon: 'smile',
    rows: [{ action: 'start-breath' }, { action: 'start-eyerest' }, { action: 'open-ambient' }],
  },
  { action: 'start-birthday', elementId: 'ctx-birthday-btn', icon: 'cake', hidden: true },
  { action: 'open-update', elementId: 'ctx-update-btn', icon: 'download', hidden: true },
  { action: 'open-chat', icon: 'chat' },
  { action: 'toggle-voice', icon: 'mic' },
  DIVIDER,
  { action: 'toggle-wardrobe', icon: 'shirt' },
  { action: 'toggle-assistant', icon: 'clock' },
  { action: 'toggle-settings', icon: 'sliders' },
  DIVIDER,
  { action: 'quit-app', icon: 'exit' },
];

const POSE_FLYOUT_CLOSE_MS = 240;

/** The right-click menu on the pet with its flyout submenus. */
export class ContextMenu {
  constructor(app) {
    this.app = app;
    this.el = app.doc.getElementById('context-menu');
    this.poseWrap = null;
    this.poseList = null;
    this.poseCloseTimer = null;
    this.swallowNextClick = false;
  }

  get isOpen() {
    return !!this.el && !this.el.classList.contains('hidden');
  }

  /** Builds the rows from the table and wires clicks, flyouts and the ways the menu closes. */
  build() {
    if (!this.el) return;
    this.el.replaceChildren(...MENU.map((row) => this.buildRow(row)));
    this.poseWrap = this.app.doc.getElementById('ctx-pose-wrap');
    this.poseList = this.app.doc.getElementById('ctx-pose-submenu');
    if (this.poseWrap) {
      this.poseWrap.addEventListener('pointerenter', () => {
        this.app.clock.clearTimeout(this.poseCloseTimer);
        this.poseWrap.classList.add('open');
      });
      this.poseWrap.addEventListener('pointerleave', () => {
        this.app.clock.clearTimeout(this.poseCloseTimer);
        this.poseCloseTimer = this.app.clock.setTimeout(
          () => this.poseWrap.classList.remove('open'),
          POSE_FLYOUT_CLOSE_MS,
        );
      });
    }
    this.el.addEventListener('click', (e) => this.onClick(e));
    this.el.addEventListener('contextmenu', (e) => e.preventDefault());
    this.bindClosers();
  }

  buildRow(row) {
    const { doc } = this.app;
    if (row.divider) {
      const div = doc.createElement('div');
      div.className = 'menu-divider';
      return div;
    }
    if (row.title) {
      const title = doc.createElement('div');
      title.id = row.elementId;
      title.className = 'menu-title';
      title.textContent = row.title;
      return title;
    }
    const el = doc.createElement('div');
    el.className = 'menu-row';
    if (row.elementId) el.id = row.elementId;
    const action = row.action ? this.app.actions.get(row.action) : null;
    if (row.hidden || (action && action.off)) el.classList.add('hidden');
    if (row.icon) el.appendChild(icon(row.icon));
    const label = doc.createElement('span');
    label.className = 'menu-label';
    if (row.submenu) {
      label.textContent = row.submenu;
      el.classList.add('has-submenu');
      el.append(label, icon('chevron', 'menu-chevron'));
      const list = doc.createElement('div');
      list.className = 'submenu';
      if (row.listId) list.id = row.listId;
      list.append(...row.rows.map((r) => this.buildRow(r)));
      el.appendChild(list);
      return el;
    }
    el.dataset.action = row.action;
    label.textContent = action ? action.label : row.action;
    el.appendChild(label);
    return el;
  }

  onClick(e) {
    const target = e.target instanceof Element ? e.target : null;
    if (!target) return;
    const item = target.closest('[data-action]');
    if (item && this.el.contains(item)) {
      this.close();
      this.app.perform(item.dataset.action);
      return;
    }
    // A submenu's heading row closes the menu and does nothing else.
    if (target.closest('.has-submenu')) this.close();
  }

  bindClosers() {
    const { app } = this;
    const { win } = app;
    // Listened to in the capture phase, before any other handler: a press outside only closes the
    // menu, is tested again for click-through at its point, and does nothing else.
    win.addEventListener(
      'pointerdown',
      (e) => {
        this.swallowNextClick = false;
        if (!this.isOpen || this.el.contains(e.target)) return;
        this.close();
        if (typeof win.__tafuWinHitTest === 'function') {
          const { viewport } = app;
          win.__tafuWinHitTest(viewport ? viewport.pageX(e) : e.clientX, viewport ? viewport.pageY(e) : e.clientY);
        }
        this.swallowNextClick = true;
        e.stopPropagation();
        e.preventDefault();
      },
      true,
    );
    win.addEventListener(
      'click',
      (e) => {
        if (!this.swallowNextClick) return;
        this.swallowNextClick = false;
        e.stopPropagation();
        e.preventDefault();
      },
      true,
    );
    // While the menu is open the pet takes no hover: the pointer on its head beside the menu is no pat.
    win.addEventListener(
      'pointermove',
      (e) => {
        if (this.isOpen && this.app.pet && e.target === this.app.pet.canvas) e.stopPropagation();
      },
      true,
    );
    win.addEventListener('blur', () => this.close());
    win.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') this.close();
    });
  }

  /** Opens the menu at a page point (the engine's right click on the pet). */
  open(x, y) {
    const { app } = this;
    if (!this.el) return;
    const { win, pet } = app;
    syncPinUI(app);
    const zen = app.doc.getElementById('ctx-zen-btn');
    if (zen) zen.classList.toggle('hidden', !(pet.accessories && pet.accessories.monkRobe));
    if (this.poseWrap) this.poseWrap.classList.remove('open');

    this.el.classList.remove('hidden');
    const { W, H } = windowSize(app.viewport, win);
    const at = placeContextMenu({
      x,
      y,
      W,
      H,
      mw: this.el.offsetWidth,
      mh: this.el.offsetHeight,
      sw: this.poseList ? this.poseList.offsetWidth : 0,
      sh: this.poseList ? this.poseList.offsetHeight : 0,
      rowTop: this.poseWrap ? this.poseWrap.offsetTop : 0,
      boxes: petBoxes(pet),
      avoid: this.othersShown(),
    });
    this.el.style.left = `${Math.round(at.left)}px`;
    this.el.style.top = `${Math.round(at.top)}px`;
    if (this.poseList) this.placeList(this.poseList, at);
    // The other flyouts follow the same rules, so none opens past the window's edge.
    for (const row of this.el.querySelectorAll(':scope > .has-submenu')) {
      const list = row.querySelector(':scope > .submenu');
      if (!list || list === this.poseList) continue;
      const place = placeFlyout({
        left: at.left,
        top: at.top,
        mw: this.el.offsetWidth || 192,
        W,
        H,
        sw: list.offsetWidth,
        sh: list.offsetHeight,
        rowTop: row.offsetTop,
      });
      this.placeList(list, place);
    }
    app.syncUiPause();
    if (typeof win.__tafuSetIgnore === 'function') win.__tafuSetIgnore(false);
  }

  // The panels, cards and dock that show: the menu opens clear of them.
  othersShown() {
    const { app } = this;
    const others = fixedBoxes(
      FIXED_IDS.map((id) => app.doc.getElementById(id)),
      this.el,
    );
    const dock = app.doc.getElementById('dock-bar');
    if (dock && dock.classList.contains('visible') && app.panels) {
      const box = app.panels.dockBoxNow(others);
      if (box) others.push(box);
    }
    return others;
  }

  placeList(list, { flipLeft, flyoutOffset }) {
    list.classList.toggle('flip-left', flipLeft);
    list.style.top = `${Math.round(flyoutOffset)}px`;
  }

  close() {
    if (!this.isOpen) return;
    this.el.classList.add('hidden');
    for (const el of this.el.querySelectorAll('.open')) el.classList.remove('open');
    this.app.syncUiPause();
  }
}
