import { callFeature } from './features.js';
import { LINES, eatenLabel, filesEaten, filesTastedInPreview } from './lines.js';
import { trayAction } from './actions.js';
import { createInputRegionSync, wantsWholeWindow } from './input-region.js';
import { TIGHT, LOOSE, windowSize } from './paint-area.js';
import { createKeyboardWanted } from './keyboard-wanted.js';
import { createStalePointer } from './stale-pointer.js';
const MOVED_TO_SCREEN_DELAY_MS = 40;

const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

/** Pixels around a shown control in the paint area: its shadow's nearest part, and rounding. */
export const CONTROL_MARGIN = 4;

/**
 * How the page fits its paint area to the host's window: a window that follows the area covers what
 * shows, all of it, and on a desktop that routes the pointer by window rectangles alone (XWayland)
 * tightly; a window over the whole work area, whose input shape decides what takes clicks, saves
 * painting only while the pet shows alone.
 */
export function fitForPlatform(info) {
  const follows = !!info && info.windowFollows === true;
  return { fit: follows && info.path === 'xwayland' ? TIGHT : LOOSE, follows };
}

// Grows `box` ({left, top, right, bottom}) to hold the rectangle.
function growBox(box, left, top, right, bottom) {
  if (left < box.left) box.left = left;
  if (top < box.top) box.top = top;
  if (right > box.right) box.right = right;
  if (bottom > box.bottom) box.bottom = bottom;
}

// Whether a floating element shows anything now: fading out it still does.
const shows = (el, style) =>
  !el.classList.contains('hidden') &&
  style.display !== 'none' &&
  style.visibility !== 'hidden' &&
  Number(style.opacity) > 0;

/**
 * The page's half of the desktop: the window's input region (what takes clicks, decided by the page,
 * applied by the host), the hooks the host calls, and the reactions to the host's events. Without a
 * bridge (browser preview) nothing is click-through and only the hooks that need no host are defined.
 */
export class DesktopLink {
  constructor(app) {
    this.app = app;
    // The window takes input only inside the region the page keeps; it starts with none.
    this.regionIn = { pet: null, menuOpen: false, W: 0, H: 0, ox: 0, oy: 0, controls: [] };
    // What shows this frame, in work-area pixels: the paint area is fitted to it.
    this.shown = { left: 0, top: 0, right: 0, bottom: 0 };
    this.shownPlace = { left: 0, top: 0, width: 0, height: 0 };
    // Set from the host's platform info: its window is moved and sized to the paint area.
    this.windowFollows = false;
    // Under XWayland the X server keeps a pointer that went over a native window where it last was.
    this.pointerGoesStale = false;
    // The page's wishes for the keyboard are followed once the host says it is a layer surface.
    this.keyboardBound = false;
    this.stalePointer = createStalePointer({
      stale: () => this.pointerGoesStale,
      inside: (x, y) => this.insideView(x, y),
    });
    this.region = createInputRegionSync({
      read: () => this.readRegionParts(),
      send: (rects) => {
        const bridge = this.bridge;
        if (bridge && typeof bridge.setInputRegion === 'function') bridge.setInputRegion(rects);
      },
    });
  }

  get pet() {
    return this.app.pet;
  }

  get bridge() {
    return this.app.bridge;
  }

  /** Whether the page point belongs to something the page draws (a control or the pet). */
  isInteractive(x, y) {
    const { pet, doc } = this.app;
    if (pet.isDragging || (pet.jr && pet.jr.active) || this.app.menu.isOpen) return true;
    // The view's own place of the point: the view may cover only part of the window.
    const { viewport } = this.app;
    if (viewport) viewport.sync();
    const el = viewport
      ? doc.elementFromPoint(x - viewport.origin.x, y - viewport.origin.y)
      : doc.elementFromPoint(x, y);
    if (
      el &&
      el !== pet.canvas &&
      el.id !== 'tafu-canvas' &&
      el !== doc.body &&
      el !== doc.documentElement &&
      el.id !== 'desktop-stage'
    ) {
      return true;
    }
    return !!pet.hitTest(x, y);
  }

  /** `__tafuHitTest`: feeds the cursor to the engine, updates hover, answers the decision. */
  hitTest(x, y) {
    const pet = this.pet;
    const { viewport } = this.app;
    if (viewport && typeof viewport.noteCursor === 'function') viewport.noteCursor(x, y);
    if (Math.abs(x - pet.mouseX) > 1 || Math.abs(y - pet.mouseY) > 1 || !Number.isFinite(pet.mouseX)) {
      pet.mouseX = x;
      pet.mouseY = y;
    }
    // The open menu owns the pointer: moving over the head beneath it is no pat.
    if (!this.app.menu.isOpen && typeof pet.processHoverPoint === 'function') pet.processHoverPoint(x, y);
    const interactive = this.isInteractive(x, y);
    if (!interactive && pet.isHovered) {
      pet.isHovered = false;
      this.app.updateDockVisibility();
    }
    return interactive;
  }

  /**
   * `__tafuSetIgnore`: the page's moments that must take input at once (the menu opens, the game
   * starts or ends) bring the input region up to date now instead of at the next frame; the region
   * itself decides.
   */
  setIgnore() {
    this.updateInputRegion();
  }

  /**
   * `__tafuWinHitTest`: the desktop cursor, for the eyes, hover and head pats; not a stale one (see
   * stale-pointer.js).
   */
  winHitTest(x, y) {
    if (this.stalePointer.dropsLook(x, y)) return;
    this.hitTest(x, y);
  }

  insideView(x, y) {
    const { viewport, win } = this.app;
    if (!viewport) return false;
    const { x: ox, y: oy } = viewport.origin;
    return x >= ox && y >= oy && x < ox + (win.innerWidth || 0) && y < oy + (win.innerHeight || 0);
  }

  /** Once per frame, and at the moments above: sends the input region when it changed. */
  updateInputRegion() {
    if (!this.bridge || !this.pet) return;
    this.region.update();
  }

  /**
   * Once per frame, after the region: while the pet stands, walks or sleeps on the ground the web view
   * covers what shows (the pet's paint box and, where the window follows, every shown control; else
   * only a pet that shows alone); otherwise the whole work area.
   */
  updatePaintArea() {
    const { viewport, menu } = this.app;
    const pet = this.pet;
    if (!viewport || !pet || !this.bridge || typeof this.bridge.setPaintArea !== 'function') return;
    const allowed =
      !!pet.fitCanvas && !pet.isAirborne && !this.app.panelDragging && !wantsWholeWindow(pet, !!(menu && menu.isOpen));
    if (this.windowFollows) {
      viewport.update(allowed ? this.shownPlaceNow() : null, allowed);
      return;
    }
    const controls = this.controls();
    // A plain loop: this runs every frame, all day, and allocates nothing.
    let alone = allowed;
    for (let i = 0; alone && i < controls.length; i++) if (shows(controls[i].el, controls[i].style)) alone = false;
    viewport.update(pet.canvasPlace, alone);
  }

  // The box around everything shown now. A plain loop into scratch objects: it runs every frame.
  shownPlaceNow() {
    const pet = this.pet;
    const box = this.shown;
    const paint = pet.paintBox && !pet.paintBox.whole ? pet.paintBox : null;
    const canvas = pet.canvasPlace;
    if (paint) {
      box.left = paint.left;
      box.top = paint.top;
      box.right = paint.right;
      box.bottom = paint.bottom;
    } else if (canvas) {
      box.left = canvas.left;
      box.top = canvas.top;
      box.right = canvas.left + canvas.width;
      box.bottom = canvas.top + canvas.height;
    } else {
      return null;
    }
    const { viewport } = this.app;
    const ox = viewport.origin.x;
    const oy = viewport.origin.y;
    const controls = this.controls();
    for (let i = 0; i < controls.length; i++) {
      const { el, style } = controls[i];
      if (!shows(el, style)) continue;
      const r = el.getBoundingClientRect();
      if (!(r.right > r.left && r.bottom > r.top)) continue;
      growBox(
        box,
        r.left + ox - CONTROL_MARGIN,
        r.top + oy - CONTROL_MARGIN,
        r.right + ox + CONTROL_MARGIN,
        r.bottom + oy + CONTROL_MARGIN,
      );
    }
    const place = this.shownPlace;
    place.left = Math.floor(box.left);
    place.top = Math.floor(box.top);
    place.width = Math.ceil(box.right) - place.left;
    place.height = Math.ceil(box.bottom) - place.top;
    return place;
  }

  /**
   * `__tafuWorkArea(x, y, width, height)`: the work area the page lays out in (where it lies on the
   * screen the page does not need). A new size places the pet, the panels and the cards in it again.
   */
  setWorkArea(width, height) {
    const { viewport, pet } = this.app;
    if (!viewport || !viewport.setWorkArea(width, height)) return;
    if (pet && typeof pet.resize === 'function') pet.resize();
    if (this.app.panels && typeof this.app.panels.clampAllIntoViewport === 'function')
      this.app.panels.clampAllIntoViewport();
  }

  /** The host's platform info: how tight the paint area is, and the work area. */
  applyPlatformInfo(info) {
    const { viewport } = this.app;
    if (!info || typeof info !== 'object' || !viewport) return;
    const { fit, follows } = fitForPlatform(info);
    this.windowFollows = follows;
    this.pointerGoesStale = info.path === 'xwayland';
    viewport.setFit(fit, follows);
    // Only a layer surface takes keys when asked; elsewhere the window manager gives them on a click.
    if (info.path === 'layer-shell') this.bindKeyboardWanted();
    const a = info.workArea;
    if (a && typeof a === 'object') this.setWorkArea(a.width, a.height);
  }

  // The parts the region is made of, filled in place: the loop runs all day.
  readRegionParts() {
    const { win, menu, viewport } = this.app;
    const into = this.regionIn;
    into.pet = this.pet;
    into.menuOpen = !!(menu && menu.isOpen);
    windowSize(viewport, win, into);
    into.ox = viewport ? viewport.origin.x : 0;
    into.oy = viewport ? viewport.origin.y : 0;
    this.controls();
    return into;
  }

  // The stage's floating elements besides the canvas: the dock, the bars, the cards and the panels.
  // Their computed styles are live, so they are looked up once.
  controls() {
    const out = this.regionIn.controls;
    if (out.length === 0) this.findControls(this.app.doc, this.app.win, out);
    return out;
  }

  findControls(doc, win, out) {
    const stage = doc.getElementById('desktop-stage');
    if (!stage || typeof win.getComputedStyle !== 'function') return;
    for (const el of stage.children) {
      if (el === this.pet.canvas || el.id === 'tafu-canvas') continue;
      out.push({ el, style: win.getComputedStyle(el) });
    }
  }

  /** Defines the hooks and subscribes to the host's events; once, at the end of start-up. */
  install() {
    const { win } = this.app;
    const bridge = this.bridge;
    win.__tafuOnGlobalKey = () => callFeature(this.app.features, 'onGlobalKey');
    win.__tafuOnFilesEaten = (count, firstName) => this.onFilesEaten(count, firstName, { movedToTrash: true });
    win.__tafuOnFileDragHover = (hovering) => this.onFileDragHover(hovering);
    this.bindPreviewPicker();
    this.bindTextFieldFocus();
    if (!bridge) return;

    win.__tafuHitTest = (x, y) => this.hitTest(x, y);
    win.__tafuSetIgnore = (ignore) => this.setIgnore(ignore);
    win.__tafuWinHitTest = (x, y) => this.winHitTest(x, y);
    win.__tafuMovedToScreen = (x, y) => this.movedToScreen(x, y);
    win.__tafuWorkArea = (_x, _y, width, height) => this.setWorkArea(width, height);
    if (typeof bridge.platformInfo === 'function') bridge.platformInfo().then((info) => this.applyPlatformInfo(info));

    // The cursor left every part of the window: the pet is no longer hovered, whatever the host's last
    // look said (under XWayland the host sees no cursor over native windows).
    const root = this.app.doc.documentElement;
    if (root && typeof root.addEventListener === 'function')
      root.addEventListener('mouseleave', () => {
        this.stalePointer.left();
        const pet = this.pet;
        if (!pet || !pet.isHovered) return;
        pet.isHovered = false;
        this.app.updateDockVisibility();
      });
    // A stale pointer's moves reach nothing of the page's (see stale-pointer.js).
    win.addEventListener(
      'pointermove',
      (e) => {
        if (this.stalePointer.holdsMove(e.screenX, e.screenY)) e.stopImmediatePropagation();
      },
      { capture: true },
    );
    win.addEventListener('pointerdown', () => this.stalePointer.pressed(), { capture: true, passive: true });
    if (typeof bridge.onActiveWindow === 'function') bridge.onActiveWindow((payload) => this.onActiveWindow(payload));
    if (typeof bridge.onTrayAction === 'function') bridge.onTrayAction((payload) => this.onTrayAction(payload));
  }

  /** Subscribes to eaten files right after the bridge object is built. */
  subscribeFilesEaten() {
    const bridge = this.bridge;
    if (!bridge || typeof bridge.onFilesEaten !== 'function') return;
    bridge.onFilesEaten((payload) => {
      if (payload && typeof this.app.win.__tafuOnFilesEaten === 'function') {
        this.app.win.__tafuOnFilesEaten(payload.count, payload.firstName);
      }
    });
  }

  onActiveWindow(payload) {
    if (!payload || typeof payload !== 'object') return;
    const { x, y, width, height, appName } = payload;
    this.pet.perchBounds = { x, y, width, height, appName };
    this.app.loop.noteActiveWindow();
  }

  /** A tray choice: a tray item runs its action from the one table; "single-screen" is the host's notice. */
  onTrayAction(payload) {
    if (payload === 'single-screen') {
      this.app.sayLine(LINES.singleScreen);
      return;
    }
    const action = trayAction(this.app.actions, payload);
    if (!action) return;
    // The host has made the whole window take input before handing over a tray item: the region is
    // sent again, so an opened panel can be used at once and the rest of the window gives input back.
    this.region.invalidate();
    action.perform();
    this.updateInputRegion();
  }

  /** The tray's recall: back to the middle of the bottom edge, and say so. */
  recallPet() {
    this.recallToBottom();
    const line = (this.app.dialogues().settings || {}).resetPos;
    this.app.say(line, 2600, { force: true });
  }

  // Middle of the bottom edge, head at rest; the mode stays as it is.
  recallToBottom() {
    const pet = this.pet;
    pet.clingSide = null;
    pet.x = windowSize(this.app.viewport, this.app.win).W / 2;
    pet.snapToEdge('bottom');
    pet.headOffX = 0;
    pet.headOffY = -(pet.REST_NECK ?? 66);
    // The panel the recall was chosen in must not hide the pet where it lands.
    const { panels } = this.app;
    if (panels && typeof panels.replaceOverPet === 'function') panels.replaceOverPet();
  }

  /** `__tafuMovedToScreen(x, y)`: re-places the pet after the window moved to another screen. */
  movedToScreen(x, y) {
    this.app.clock.setTimeout(() => {
      const { pet, win, viewport } = this.app;
      if (viewport) viewport.sync();
      pet.resize();
      this.app.panels.clampAllIntoViewport();
      const { W, H } = windowSize(viewport, win);
      pet.clingSide = null;
      if (x >= 0 && y >= 0) {
        pet.x = clamp(x, 60, W - 60);
        pet.y = clamp(y, 90, H - 16);
        return;
      }
      pet.x = W / 2;
      pet.snapToEdge('bottom');
      this.app.sayLine(LINES.movedToScreen);
    }, MOVED_TO_SCREEN_DELAY_MS);
  }

  /**
   * Counts and celebrates eaten files. `movedToTrash` is false for the browser-preview picker, which
   * moves nothing: the pet must not claim otherwise.
   */
  onFilesEaten(count, firstName, { movedToTrash }) {
    const { state, doc } = this.app;
    let n = Number(count);
    if (!Number.isFinite(n) || n === 0) n = 1;
    n = Math.max(1, n);
    state.eatenCount = (Number(state.eatenCount) || 0) + n;
    this.app.saveState();
    const label = doc.getElementById('eaten-count');
    if (label) label.textContent = `已吃 ${state.eatenCount} 个`;
    if (typeof this.pet.triggerEatReaction === 'function') this.pet.triggerEatReaction();
    const name = typeof firstName === 'string' ? firstName : '';
    this.app.sayLine((movedToTrash ? filesEaten : filesTastedInPreview)(eatenLabel(n, name)));
  }

  onFileDragHover(hovering) {
    this.pet.fileDragHover = !!hovering;
    if (hovering) this.app.sayLine(LINES.fileDragHover);
  }

  /** Feeding: the host's file dialog when there is one, else the page's own picker (which moves nothing). */
  triggerFeedFiles() {
    const bridge = this.bridge;
    if (bridge && typeof bridge.pickFilesToEat === 'function') {
      bridge.pickFilesToEat();
      return;
    }
    const picker = this.app.doc.getElementById('feed-file-fallback');
    if (!picker) return;
    picker.value = '';
    picker.click();
  }

  bindPreviewPicker() {
    const picker = this.app.doc.getElementById('feed-file-fallback');
    if (!picker) return;
    picker.addEventListener('change', () => {
      const files = picker.files;
      if (!files || files.length === 0) return;
      this.onFilesEaten(files.length, files[0].name, { movedToTrash: false });
    });
  }

  // The host hears when the page wants the keyboard; a game says when it starts and ends.
  bindKeyboardWanted() {
    const { app, bridge } = this;
    if (this.keyboardBound || typeof bridge.setKeyboardWanted !== 'function') return;
    this.keyboardBound = true;
    const keyboard = createKeyboardWanted({
      doc: app.doc,
      win: app.win,
      stage: app.doc.getElementById('desktop-stage'),
      send: (wanted) => bridge.setKeyboardWanted(wanted),
    });
    app.features.keysForGameStarted = () => keyboard.gameStarted();
    app.features.keysForGameEnded = () => keyboard.gameEnded();
  }

  // A press into a text field asks a host that can focus the window to do so.
  bindTextFieldFocus() {
    const { win } = this.app;
    win.addEventListener(
      'pointerdown',
      (e) => {
        const bridge = this.bridge;
        if (!bridge || typeof bridge.focusWindow !== 'function') return;
        const target = e.target instanceof Element ? e.target : null;
        if (target && target.closest('input, textarea, [contenteditable="true"]')) bridge.focusWindow();
      },
      true,
    );
  }
}
