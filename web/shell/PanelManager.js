import { callFeature } from './features.js';

/** The six panels, in order, with the dock button lit while each is open. */
export const PANELS = [
  { id: 'panel-wardrobe', title: '衣橱', dockButton: 'btn-wardrobe' },
  { id: 'panel-assistant', title: '工作助手', dockButton: 'btn-assistant' },
  { id: 'panel-settings', title: '设置', dockButton: 'btn-settings' },
  { id: 'panel-fortune', title: '塔芙占卜', dockButton: null },
  { id: 'panel-chat', title: '和塔芙聊聊', dockButton: null },
  { id: 'panel-wordguess', title: '猜词挑战', dockButton: null },
];

const PAD = 16;
const DRAG_PAD = 8;
const DOCK_HIDE_DELAY_MS = 360;

const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);
const isShown = (el) => !!el && !el.classList.contains('hidden');

/**
 * Panels, cards and the UI pause: at most one panel open at a time, each placed beside the pet, kept
 * inside the window and draggable by its header. Also decides when the dock shows.
 */
export class PanelManager {
  /** @param {object} app the shell's shared context (doc, win, pet, state, features, clock) */
  constructor(app) {
    this.app = app;
    this.doc = app.doc;
    this.win = app.win;
    this.pointerOverDock = false;
    this.dockHideTimer = null;
    this.resizeObserver = null;
  }

  get pet() {
    return this.app.pet;
  }

  el(id) {
    return this.doc.getElementById(id);
  }

  /** Wires close buttons, header dragging and size watching of every panel. */
  bind() {
    if (typeof this.win.ResizeObserver === 'function') {
      this.resizeObserver = new this.win.ResizeObserver((entries) => {
        for (const entry of entries) this.clampPanelIntoViewport(entry.target);
      });
    }
    for (const { id } of PANELS) {
      const panel = this.el(id);
      if (!panel) continue;
      for (const button of panel.querySelectorAll('.panel-close[data-close]')) {
        button.addEventListener('click', () => this.closePanel(button.dataset.close));
      }
      const header = panel.querySelector('.panel-header');
      if (header) this.bindHeaderDrag(panel, header);
      if (this.resizeObserver) this.resizeObserver.observe(panel);
    }
  }

  isOpen(id) {
    return isShown(this.el(id));
  }

  anyPanelOpen() {
    return PANELS.some(({ id }) => this.isOpen(id));
  }

  // Close effects, applied whenever a panel is closed by any path.
  applyCloseEffects(id) {
    const pet = this.pet;
    if (!pet) return;
    if (id === 'panel-fortune') {
      pet.mysticAura = false;
      pet.sticksMonkOverride = false;
      if (pet.mode === 'fortuneBox') pet.mode = 'walk';
    } else if (id === 'panel-chat') {
      pet.chatState = 'none';
    }
  }

  setDockLit(panel, lit) {
    const button = panel.dockButton && this.el(panel.dockButton);
    if (button) button.classList.toggle('active', lit);
  }

  stopJumpRopeIfOn() {
    const pet = this.pet;
    if (pet && pet.jr && pet.jr.active && typeof pet.stopJumpRope === 'function') pet.stopJumpRope();
  }

  hideOracleBar(keepAura) {
    const oracle = this.el('oracle-hud');
    if (!isShown(oracle)) return;
    oracle.classList.add('hidden');
    if (!keepAura && this.pet) this.pet.mysticAura = false;
  }

  /** Opens the named panel beside the pet, or closes it when open; every other panel closes. */
  togglePanel(panelId) {
    this.hideOracleBar(panelId === 'panel-fortune');
    this.stopJumpRopeIfOn();
    for (const panel of PANELS) {
      const el = this.el(panel.id);
      if (!el) continue;
      if (panel.id === panelId) {
        const open = !isShown(el);
        el.classList.toggle('hidden', !open);
        if (open) this.positionPanelBesidePet(el);
        else this.applyCloseEffects(panel.id);
        this.setDockLit(panel, open);
      } else {
        el.classList.add('hidden');
        this.applyCloseEffects(panel.id);
        this.setDockLit(panel, false);
      }
    }
    this.updateDockVisibility();
  }

  /** Opens a panel unless it is open already (the fallback of features that open their own panel). */
  openPanel(panelId) {
    if (!this.isOpen(panelId)) this.togglePanel(panelId);
  }

  /** The header's close button. */
  closePanel(panelId) {
    const panel = PANELS.find((p) => p.id === panelId);
    const el = this.el(panelId);
    if (!panel || !el) return;
    el.classList.add('hidden');
    this.setDockLit(panel, false);
    this.applyCloseEffects(panelId);
    this.updateDockVisibility();
  }

  /** Closes every panel, bar and card except `keepId` (a panel id, a card id or null). */
  closeAllOverlaysExcept(keepId) {
    const features = this.app.features;
    for (const panel of PANELS) {
      if (panel.id === keepId || !this.isOpen(panel.id)) continue;
      this.el(panel.id).classList.add('hidden');
      this.setDockLit(panel, false);
      this.applyCloseEffects(panel.id);
    }
    if (keepId !== 'oracle-hud') this.hideOracleBar(keepId === 'panel-fortune');
    if (keepId !== 'quick-reply-hud') callFeature(features, 'closeQuickReply', false);
    if (keepId !== 'breath-hud') callFeature(features, 'stopRelaxGuide', true);
    if (keepId !== 'voice-hud') callFeature(features, 'stopVoiceSession', true);
    if (keepId !== 'birthday-hud') callFeature(features, 'stopBirthdayParty', true);
    for (const card of ['birthday-invite-hud', 'update-hud']) {
      const el = this.el(card);
      if (keepId !== card && el) el.classList.add('hidden');
    }
    this.stopJumpRopeIfOn();
    this.updateDockVisibility();
  }

  viewport() {
    return { W: this.win.innerWidth, H: this.win.innerHeight };
  }

  /** Places a panel beside the pet (its right side, or its left when there is no room), inside the window. */
  positionPanelBesidePet(el) {
    const pet = this.pet;
    if (!el || !pet) return;
    const { W, H } = this.viewport();
    const S = pet.SCALE || 1;
    const pw = el.offsetWidth || 316;
    const ph = Math.min(el.offsetHeight || 420, H - 32);
    let left = pet.x + 72 * S + 18;
    if (left + pw > W - PAD) left = pet.x - 72 * S - pw - 18;
    left = clamp(left, PAD, W - pw - PAD);
    const top = clamp(pet.y - ph + 20, PAD, H - ph - PAD);
    el.style.left = `${Math.round(left)}px`;
    el.style.top = `${Math.round(top)}px`;
    this.win.requestAnimationFrame(() => this.clampPanelIntoViewport(el));
  }

  /** Moves a shown panel back inside the window (16 px from each edge) when it sticks out. */
  clampPanelIntoViewport(el) {
    if (!isShown(el)) return;
    // Layout boxes, not the transformed one: the pop-in animation must not skew the measurement.
    const width = el.offsetWidth;
    const height = el.offsetHeight;
    if (!width || !height) return;
    const { W, H } = this.viewport();
    const oldTop = el.offsetTop;
    const oldLeft = el.offsetLeft;
    let top = oldTop;
    let left = oldLeft;
    if (top + height > H - PAD) top = Math.max(PAD, H - height - PAD);
    top = Math.max(PAD, top);
    if (left + width > W - PAD) left = Math.max(PAD, W - width - PAD);
    left = Math.max(PAD, left);
    if (Math.abs(top - oldTop) > 1) el.style.top = `${Math.round(top)}px`;
    if (Math.abs(left - oldLeft) > 1) el.style.left = `${Math.round(left)}px`;
  }

  /** Places a small card beside the pet once, when it is shown. */
  positionSmallHudBesidePet(el) {
    const pet = this.pet;
    if (!el || !pet) return;
    const { W, H } = this.viewport();
    const S = pet.SCALE || 1;
    const w = el.offsetWidth || 260;
    const h = el.offsetHeight || 110;
    let left;
    if (pet.clingSide === 'left') left = Math.max(128 * S, pet.x + 86 * S);
    else if (pet.clingSide === 'right') left = Math.min(W - w - 128 * S, pet.x - 86 * S - w);
    else {
      left = pet.x + 76 * S;
      if (left + w > W - PAD) left = pet.x - 76 * S - w;
    }
    left = clamp(left, PAD, W - w - PAD);
    const top = clamp(pet.y - 125 * S, PAD, H - h - PAD);
    el.style.left = `${Math.round(left)}px`;
    el.style.top = `${Math.round(top)}px`;
  }

  /** While a panel, the context menu or the book-of-answers bar shows, the pet stops roaming. */
  syncUiPause() {
    const pet = this.pet;
    if (!pet) return;
    const paused = this.anyPanelOpen() || isShown(this.el('context-menu')) || isShown(this.el('oracle-hud'));
    pet.uiPaused = paused;
    if (paused) {
      pet.isWalking = false;
      pet.walkTargetX = null;
    }
  }

  /** Shows the dock while a panel is open, or (with the hover-dock setting) while the pointer is on the pet or the dock. */
  updateDockVisibility() {
    this.syncUiPause();
    const dock = this.el('dock-bar');
    if (!dock) return;
    const hoverShows = () => this.app.state.hoverMenu && (!!(this.pet && this.pet.isHovered) || this.pointerOverDock);
    const clock = this.app.clock;
    if (this.dockHideTimer !== null) {
      clock.clearTimeout(this.dockHideTimer);
      this.dockHideTimer = null;
    }
    if (this.anyPanelOpen() || hoverShows()) {
      dock.classList.add('visible');
      return;
    }
    this.dockHideTimer = clock.setTimeout(() => {
      this.dockHideTimer = null;
      if (!(this.pet && this.pet.isHovered) && !this.pointerOverDock) dock.classList.remove('visible');
    }, DOCK_HIDE_DELAY_MS);
  }

  // Dragging by the header: the pointer is captured, the panel follows it inside the window.
  bindHeaderDrag(panel, header) {
    let grab = null;
    header.addEventListener('pointerdown', (e) => {
      if (e.button !== 0 || e.target.closest('.panel-close')) return;
      grab = { dx: e.clientX - panel.offsetLeft, dy: e.clientY - panel.offsetTop, pointerId: e.pointerId };
      header.setPointerCapture?.(e.pointerId);
      header.classList.add('dragging');
      e.preventDefault();
    });
    header.addEventListener('pointermove', (e) => {
      if (!grab || e.pointerId !== grab.pointerId) return;
      const { W, H } = this.viewport();
      const w = panel.offsetWidth || 316;
      const h = panel.offsetHeight || 300;
      const left = clamp(e.clientX - grab.dx, DRAG_PAD, W - w - DRAG_PAD);
      const top = clamp(e.clientY - grab.dy, DRAG_PAD, H - Math.min(h, H - 40) - DRAG_PAD);
      panel.style.left = `${Math.round(left)}px`;
      panel.style.top = `${Math.round(top)}px`;
    });
    const end = (e) => {
      if (!grab || e.pointerId !== grab.pointerId) return;
      grab = null;
      header.classList.remove('dragging');
      if (header.hasPointerCapture?.(e.pointerId)) header.releasePointerCapture(e.pointerId);
    };
    header.addEventListener('pointerup', end);
    header.addEventListener('pointercancel', end);
  }
}
