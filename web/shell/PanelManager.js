import { callFeature } from './features.js';
import { bindHeaderDrag } from './panel-drag.js';
import { panelBesidePet, clampIntoWindow, cardBesidePet } from './panel-placement.js';
import { placeDock } from './anchoring.js';
import { windowSize } from './paint-area.js';
import { boxesMeet, insideArea, petBoxes, GAP, JUMP_REACH } from './clear-place.js';
import { FIXED_IDS, fixedBoxes, layoutBox } from './floating-boxes.js';

/** The six panels, in order, with the dock button lit while each is open. */
export const PANELS = [
  { id: 'panel-wardrobe', title: '衣橱', dockButton: 'btn-wardrobe' },
  { id: 'panel-assistant', title: '工作助手', dockButton: 'btn-assistant' },
  { id: 'panel-settings', title: '设置', dockButton: 'btn-settings' },
  { id: 'panel-fortune', title: '塔芙占卜', dockButton: null },
  { id: 'panel-chat', title: '和塔芙聊聊', dockButton: null },
  { id: 'panel-wordguess', title: '猜词挑战', dockButton: null },
];

/** The small cards placed beside the pet when shown (breathing, birthday, invitation, update, voice pill). */
export const CARDS = ['breath-hud', 'birthday-hud', 'birthday-invite-hud', 'update-hud', 'voice-hud'];

const isShown = (el) => !!el && !el.classList.contains('hidden');

/**
 * Panels and cards: at most one panel open at a time, each placed beside the pet, kept inside the
 * window (also when the window changes size) and draggable by its header.
 */
export class PanelManager {
  /** @param {object} app the shell's shared context (doc, win, pet, state, features, clock) */
  constructor(app) {
    this.app = app;
    this.doc = app.doc;
    this.win = app.win;
    this.resizeObserver = null;
    // Panels the user has dragged since they opened: where the user put them, they stay.
    this.moved = new WeakSet();
  }

  get pet() {
    return this.app.pet;
  }

  el(id) {
    return this.doc.getElementById(id);
  }

  /** Wires close buttons, header dragging and size watching of every panel, and the window's resizes. */
  bind() {
    this.win.addEventListener('resize', () => this.clampAllIntoViewport());
    if (typeof this.win.ResizeObserver === 'function') {
      this.resizeObserver = new this.win.ResizeObserver((entries) => {
        for (const entry of entries) {
          if (CARDS.includes(entry.target.id)) this.keepCardClear(entry.target);
          else this.keepPanelClear(entry.target);
        }
      });
    }
    // A card's text is filled after it is placed, and changes while it shows: it is watched too.
    for (const id of CARDS) {
      const card = this.el(id);
      if (card && this.resizeObserver) this.resizeObserver.observe(card);
    }
    for (const { id } of PANELS) {
      const panel = this.el(id);
      if (!panel) continue;
      for (const button of panel.querySelectorAll('.panel-close[data-close]')) {
        button.addEventListener('click', () => this.closePanel(button.dataset.close));
      }
      const header = panel.querySelector('.panel-header');
      // The view may follow the panel while it is dragged: the work area places the pointer, and the
      // whole of it takes input until the drag ends.
      if (header)
        bindHeaderDrag(panel, header, this.win, this.app.viewport, (on) => {
          this.app.panelDragging = on;
          if (on) this.moved.add(panel);
        });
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
        // A panel is another overlay: the relax guide and the party end without a word.
        if (open) this.stopCardFeatures();
        this.setDockLit(panel, open);
      } else {
        el.classList.add('hidden');
        this.applyCloseEffects(panel.id);
        this.setDockLit(panel, false);
      }
    }
    this.app.updateDockVisibility();
  }

  stopCardFeatures() {
    callFeature(this.app.features, 'stopRelaxGuide', true);
    callFeature(this.app.features, 'stopBirthdayParty', true);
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
    this.app.updateDockVisibility();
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
    // The question's own line ends with its bar; a line said since then stays.
    if (keepId !== 'quick-reply-hud') callFeature(features, 'closeQuickReply', true);
    if (keepId !== 'breath-hud') callFeature(features, 'stopRelaxGuide', true);
    if (keepId !== 'voice-hud') callFeature(features, 'stopVoiceSession', true);
    if (keepId !== 'birthday-hud') callFeature(features, 'stopBirthdayParty', true);
    for (const card of ['birthday-invite-hud', 'update-hud']) {
      const el = this.el(card);
      if (keepId !== card && el) el.classList.add('hidden');
    }
    this.stopJumpRopeIfOn();
    this.app.updateDockVisibility();
  }

  viewport() {
    return windowSize(this.app.viewport, this.win);
  }

  // What a panel or card placed now keeps clear of, besides the pet: the other panels, cards and the
  // menu that show, and the dock where the loop will put it beside them.
  avoidFor(el) {
    const others = fixedBoxes(
      FIXED_IDS.map((id) => this.el(id)),
      el,
    );
    const dock = this.dockBoxNow(others);
    return dock ? [...others, dock] : others;
  }

  // The dock's box where the loop will put it for the pet's current place, or null without one.
  dockBoxNow(others = []) {
    const dock = this.el('dock-bar');
    const pet = this.pet;
    if (!dock || !pet) return null;
    const length = Math.max(dock.offsetWidth, dock.offsetHeight);
    const breadth = Math.min(dock.offsetWidth, dock.offsetHeight);
    if (!length) return null;
    const { W, H } = this.viewport();
    const boxes = petBoxes(pet);
    const p = { petX: pet.x, petY: pet.y, S: pet.SCALE || 1, W, H, clingSide: pet.clingSide, length, breadth, boxes };
    const at = placeDock(p, [...boxes, ...others]);
    return { left: at.left, top: at.top, right: at.right, bottom: at.bottom };
  }

  /**
   * Places a panel beside the pet (its right side, or its left when there is no room), inside the work
   * area and clear of the pet, the dock and the cards; it opens scrolled to the top.
   */
  positionPanelBesidePet(el) {
    if (!el || !this.pet) return;
    this.placePanel(el);
    const body = el.querySelector('.panel-body');
    if (body) body.scrollTop = 0;
    this.win.requestAnimationFrame(() => this.keepPanelClear(el));
  }

  placePanel(el) {
    const pet = this.pet;
    const { W, H } = this.viewport();
    const at = panelBesidePet({
      petX: pet.x,
      petY: pet.y,
      S: pet.SCALE || 1,
      W,
      H,
      width: el.offsetWidth,
      height: el.offsetHeight,
      boxes: petBoxes(pet, [], JUMP_REACH),
      avoid: this.avoidFor(el),
    });
    el.style.left = `${at.left}px`;
    el.style.top = `${at.top}px`;
    this.moved.delete(el);
  }

  // A panel whose content grew onto the pet, the dock or a card is placed anew, unless the user has
  // put it somewhere; past the work area's edge it is moved back inside.
  keepPanelClear(el) {
    const box = layoutBox(el);
    if (!box || !this.pet) return;
    if (!this.moved.has(el)) {
      const avoid = [...petBoxes(this.pet, [], JUMP_REACH), ...this.avoidFor(el)];
      if (avoid.some((b) => boxesMeet(box, b, 0))) {
        this.placePanel(el);
        return;
      }
    }
    this.clampPanelIntoViewport(el);
  }

  /** After the pet moved on its own (a recall): every shown panel or card over it goes beside it again. */
  replaceOverPet() {
    const boxes = petBoxes(this.pet, [], JUMP_REACH);
    for (const { id } of PANELS) {
      const box = layoutBox(this.el(id));
      if (box && boxes.some((b) => boxesMeet(box, b, GAP))) this.positionPanelBesidePet(this.el(id));
    }
    for (const id of CARDS) {
      const box = layoutBox(this.el(id));
      if (box && boxes.some((b) => boxesMeet(box, b, GAP))) this.positionSmallHudBesidePet(this.el(id));
    }
  }

  // A card that grew past the work area's edge, or onto the pet or another box, is placed anew.
  keepCardClear(el) {
    const box = layoutBox(el);
    if (!box || !this.pet) return;
    const { W, H } = this.viewport();
    const avoid = [...petBoxes(this.pet, [], JUMP_REACH), ...this.avoidFor(el)];
    if (!insideArea(box, W, H) || avoid.some((b) => boxesMeet(box, b, 0))) this.positionSmallHudBesidePet(el);
  }

  /** Moves a shown panel or card back inside the window (16 px from each edge) when it sticks out. */
  clampPanelIntoViewport(el) {
    if (!isShown(el)) return;
    // Layout boxes, not the transformed one: the pop-in animation must not skew the measurement.
    const width = el.offsetWidth;
    const height = el.offsetHeight;
    if (!width || !height) return;
    const { W, H } = this.viewport();
    const oldLeft = el.offsetLeft;
    const oldTop = el.offsetTop;
    const { left, top } = clampIntoWindow({ left: oldLeft, top: oldTop, width, height, W, H });
    if (Math.abs(top - oldTop) > 1) el.style.top = `${Math.round(top)}px`;
    if (Math.abs(left - oldLeft) > 1) el.style.left = `${Math.round(left)}px`;
  }

  /** Every shown panel and card back inside the window: after the window changed size or screen. */
  clampAllIntoViewport() {
    for (const { id } of PANELS) this.clampPanelIntoViewport(this.el(id));
    for (const id of CARDS) this.clampPanelIntoViewport(this.el(id));
  }

  /** Places a small card beside the pet once, when it is shown, by the same rule as panels. */
  positionSmallHudBesidePet(el) {
    const pet = this.pet;
    if (!el || !pet) return;
    const { W, H } = this.viewport();
    const at = cardBesidePet({
      petX: pet.x,
      petY: pet.y,
      S: pet.SCALE || 1,
      W,
      H,
      width: el.offsetWidth,
      height: el.offsetHeight,
      clingSide: pet.clingSide,
      boxes: petBoxes(pet, [], JUMP_REACH),
      avoid: this.avoidFor(el),
    });
    el.style.left = `${at.left}px`;
    el.style.top = `${at.top}px`;
  }
}
