// The shell's start-up: one shared context `app`, built once at page load in the order the page needs.
// Later features receive it and use: `state` and `saveState()` (`store.secretsReady` settles once the
// two secrets are read); `pet`; `say(template, ms, options)` and `sayLine(line)` for a line record,
// `pick(list)`, `pickIdleChat()` and `speech.voiceReplyLockUntil`; `dialogues()` (the line tables);
// `bridge` (the bridge object or null); the panel and menu operations by name (`togglePanel`,
// `closeAllOverlaysExcept`, `openContextMenu`, ...); `perform(actionId)` and `actions`, the one table
// of actions; and `features`, where each feature registers the entry points others call by name.
import { StateStore, secretUnsavedLine, secretUnreadLine } from './StateStore.js';
import { SpeechBubble } from './SpeechBubble.js';
import { LineBag } from './LineBag.js';
import { FrameLoop } from './FrameLoop.js';
import { PanelManager } from './PanelManager.js';
import { DockVisibility } from './DockVisibility.js';
import { syncUiPause } from './ui-pause.js';
import { DockBar } from './DockBar.js';
import { ContextMenu } from './ContextMenu.js';
import { DesktopLink } from './DesktopLink.js';
import { watchTrayUnseen } from './tray-unseen.js';
import { createPaintArea } from './paint-area.js';
import { FIXED_IDS } from './floating-boxes.js';
import { createActions, handleTogglePin, syncPinUI } from './actions.js';
import { buildDesktopBridge } from './desktop-bridge.js';
import { pick, fillFirst } from './templates.js';
import { LINES } from './lines.js';
import { callFeature } from './features.js';
import { WardrobePanel } from './WardrobePanel.js';
import { JumpRopeBar } from './JumpRopeBar.js';
import { TypingCompanion } from './TypingCompanion.js';
import { SettingsPanel } from './SettingsPanel.js';
import { startDayRhythm } from './day-rhythm.js';
import { startAssistant } from '../assistant/assistant.js';
import { DesktopNotices } from './desktop-notify.js';

const RECORD_TRIMMED_LINE = '塔芙的小本本快写满啦，最早的几条待办或提醒被挪走了，才能把新的存下来～';
const SAVE_FAILED_LINE = '塔芙没能把刚才的改动存下来（本地存储写不进去），重启前记得留意一下哦～';
const IDLE_CHAT_EVERY_MS = 120000;
const IDLE_CHAT_CHANCE = 0.25;
const GREETING_DELAY_MS = 950;
const BOX_DELAY_MS = 450;
const SETTINGS_AFTER_UNBOX_MS = 450;

/**
 * Starts the shell in `win` with the engine class `TafuPet`. Answers the shared context.
 * @param {{win: Window, TafuPet: Function, storage?: Storage|null, random?: () => number}} env
 */
export function startShell({ win, TafuPet, storage = null, random = Math.random }) {
  const doc = win.document;
  const clock = {
    now: () => win.Date.now(),
    setTimeout: (fn, ms) => win.setTimeout(fn, ms),
    clearTimeout: (id) => win.clearTimeout(id),
    setInterval: (fn, ms) => win.setInterval(fn, ms),
    clearInterval: (id) => win.clearInterval(id),
  };

  const app = {
    win,
    doc,
    clock,
    random,
    features: {},
    bridge: null,
    pet: null,
    dialogues: () => win.TAFU_DIALOGUES || {},
    pick: (list) => pick(list, random),
  };

  // The bridge object is only a wrapper; the secrets need it before anything else runs.
  if (!win.tafuDesktop) {
    const bridge = buildDesktopBridge(win.__TAFU_BRIDGE__);
    if (bridge) win.tafuDesktop = bridge;
  }
  app.bridge = win.tafuDesktop || null;

  // 1. The state record.
  const store = new StateStore(storage, () => app.bridge, {
    onTrimmed: () => app.say && app.say(RECORD_TRIMMED_LINE, 6000, { force: true }),
    onSaveFailed: () => app.say && app.say(SAVE_FAILED_LINE, 6000, { force: true }),
    // Called with a secret's name when the host could not store it: the value lasts only this run.
    onSecretUnsaved: (name, failure) => app.say && app.say(secretUnsavedLine(name, failure), 9000, { force: true }),
    onSecretUnread: (names) => app.say && app.say(secretUnreadLine(names), 9000, { force: true }),
  });
  app.store = store;
  app.state = store.state;
  app.saveState = () => store.save();
  store.loadSecrets();

  app.speech = new SpeechBubble({
    bubble: doc.getElementById('speech-bubble'),
    text: doc.getElementById('speech-text'),
    state: app.state,
    getPet: () => app.pet,
    clock,
  });
  app.say = (template, ms, options) => app.speech.say(template, ms, options);
  app.sayLine = (line) => app.speech.say(line.text, line.ms, { force: line.force, values: line.values });
  app.notices = new DesktopNotices(app);
  const idleBag = new LineBag(() => app.dialogues().idleChat, random);
  app.pickIdleChat = () => idleBag.next();

  app.panels = new PanelManager(app);
  app.dockVisibility = new DockVisibility(app);
  app.actions = createActions(app);
  app.perform = (id) => {
    const action = app.actions.get(id);
    if (action) action.perform();
  };
  app.menu = new ContextMenu(app);
  app.dock = new DockBar(app);
  app.desktop = new DesktopLink(app);
  nameOperations(app);
  app.desktop.subscribeFilesEaten();

  // 2. The one pet, with the shell's callbacks, and the stored settings applied. The web view may
  // cover only the part of the window around the pet; the stage is shifted to match before anything
  // else hears of a resize.
  app.viewport = createPaintArea({
    win,
    stage: doc.getElementById('desktop-stage'),
    send: app.bridge && typeof app.bridge.setPaintArea === 'function' ? (area) => app.bridge.setPaintArea(area) : null,
  });
  win.addEventListener('resize', () => app.viewport.sync());
  const canvas = doc.getElementById('tafu-canvas');
  const pet = new TafuPet(canvas, petCallbacks(app));
  // The canvas covers only what the pet paints: the overlay repaints a small area, not the window.
  pet.fitCanvas = true;
  pet.viewport = app.viewport;
  // The engine measured the view when it was made; its world is the work area.
  pet.resize();
  app.pet = pet;
  applyStoredSettings(app);

  // 3. The loop.
  app.loop = new FrameLoop({
    pet,
    hud: {
      bubble: doc.getElementById('speech-bubble'),
      jumpRope: doc.getElementById('jumprope-hud'),
      oracle: doc.getElementById('oracle-hud'),
      quickReply: doc.getElementById('quick-reply-hud'),
      dock: doc.getElementById('dock-bar'),
      fixed: FIXED_IDS.map((id) => doc.getElementById(id)).filter(Boolean),
    },
    raf: (cb) => win.requestAnimationFrame(cb),
    now: () => win.performance.now(),
    viewport: (out) => {
      app.viewport.sync();
      return app.viewport.size(out);
    },
    // The window's input region and the web view's area follow the pet and the controls just placed.
    afterFrame: () => {
      app.desktop.updateInputRegion();
      app.desktop.updatePaintArea();
    },
  });
  app.loop.start();
  // The pointer over the pet or a control ends a calm pause at once: a hover or a press shows without delay.
  for (const type of ['pointermove', 'pointerdown'])
    win.addEventListener(type, () => app.loop.wake(), { capture: true, passive: true });
  win.requestAnimationFrame(() => win.performance.mark('tafu-first-frame'));

  // 4 and 5. The sky drop and greeting, or on a first launch the box.
  if (app.state.hasUnboxed) {
    pet.triggerSkyDrop();
    clock.setTimeout(() => app.say(app.pick(app.dialogues().greeting), 5000), GREETING_DELAY_MS);
  } else {
    clock.setTimeout(() => {
      pet.mode = 'box';
      pet.poseAutoReturnTimer = 0;
      app.sayLine(LINES.boxWaiting);
    }, BOX_DELAY_MS);
  }

  // 6. Controls and timers.
  app.panels.bind();
  app.menu.build();
  app.dock.build();
  const picker = doc.getElementById('dock-icon-picker');
  if (picker && picker.children.length === 0) app.dock.renderPicker(picker);
  app.wardrobe = new WardrobePanel(app);
  app.wardrobe.build();
  app.wardrobe.start();
  app.settings = new SettingsPanel(app);
  app.settings.build();
  app.day = startDayRhythm(app);
  startAssistant(app);
  app.jumpRope = new JumpRopeBar(app);
  app.jumpRope.build();
  app.typing = new TypingCompanion(app);
  app.typing.build();
  clock.setInterval(() => idleChatTick(app), IDLE_CHAT_EVERY_MS);

  // Last: the hooks the host calls and the event subscriptions.
  app.desktop.install();
  app.notices.install();
  watchTrayUnseen(app);
  return app;
}

// The shell's operations under the names the rest of the page calls them by.
function nameOperations(app) {
  const { panels, menu, dock, desktop } = app;
  Object.assign(app, {
    togglePanel: (id) => panels.togglePanel(id),
    closeAllOverlaysExcept: (keepId) => panels.closeAllOverlaysExcept(keepId),
    positionPanelBesidePet: (el) => panels.positionPanelBesidePet(el),
    clampPanelIntoViewport: (el) => panels.clampPanelIntoViewport(el),
    positionSmallHudBesidePet: (el) => panels.positionSmallHudBesidePet(el),
    updateDockVisibility: () => app.dockVisibility.update(),
    syncUiPause: () => syncUiPause(app),
    openContextMenu: (x, y) => menu.open(x, y),
    closeContextMenu: () => menu.close(),
    syncPinUI: () => syncPinUI(app),
    handleTogglePin: () => handleTogglePin(app),
    syncDockIconsUI: () => dock.syncDockIconsUI(),
    triggerFeedFiles: () => desktop.triggerFeedFiles(),
  });
}

function applyStoredSettings(app) {
  const { pet, state, store } = app;
  // The record keeps a stored value of the wrong kind as it is; the engine gets a usable size.
  const scale = Number(state.scale);
  pet.setScale(Number.isFinite(scale) ? Math.min(Math.max(scale, 0.45), 1.3) : 0.68);
  pet.setPatrolMode(state.patrolMode);
  pet.typingReact = !!state.typingReact;
  if (pet.sound) pet.sound.enabled = !!state.soundEnabled;
  if (!pet.accessories || typeof pet.accessories !== 'object') pet.accessories = {};
  if (state.accessories && typeof state.accessories === 'object') Object.assign(pet.accessories, state.accessories);
  store.liveAccessories = pet.accessories;
}

function petCallbacks(app) {
  const table = (key) => app.dialogues()[key];
  const say = (text, ms, force = false) => app.say(text, ms, { force });
  return {
    onClickPet: () => {
      if (!app.state.hasUnboxed && app.pet.mode === 'box') unbox(app);
      else say(app.pick(table('click')), 3200);
    },
    onRapidPoke: () => say(app.pick(table('rapidPoke')), 3600),
    onFling: () => say(app.pick(table('fling')), 3200),
    onStretchFar: () => say(app.pick(table('stretchFar')), 3400),
    onSnapBack: (cm) => say(fillFirst(app.pick(table('snapBack')), 'cm', cm), 3400),
    onClingEdge: () => app.sayLine(LINES.clingEdge),
    onHeadPat: () => app.sayLine(LINES.headPat),
    onWakeUp: () => app.sayLine(LINES.wakeUp),
    onInkSplash: () => app.sayLine(LINES.inkSplash),
    onContextMenu: (x, y) => app.openContextMenu(x, y),
    onHoverChange: () => app.updateDockVisibility(),
    onJumpRopeUpdate: (score, jrState) => callFeature(app.features, 'handleJumpRopeUI', score, jrState),
  };
}

/** The first-launch unboxing: remembered, the pet pops out, introduces itself and asks for a name. */
function unbox(app) {
  const { pet, state, doc } = app;
  state.hasUnboxed = true;
  app.saveState();
  pet.mode = 'walk';
  pet.poseAutoReturnTimer = 0;
  pet.triggerJump();
  if (pet.sound && typeof pet.sound.playBoing === 'function') pet.sound.playBoing(0.9);
  app.sayLine(LINES.unboxed);
  app.clock.setTimeout(() => {
    app.panels.togglePanel('panel-settings');
    const field = doc.getElementById('user-name-input');
    if (field) {
      field.focus();
      field.select();
    }
  }, SETTINGS_AFTER_UNBOX_MS);
}

// Every 120 s: a calm, idle pet with nothing open now and then says an idle line.
function idleChatTick(app) {
  const { pet, state } = app;
  if (!state.autoChat) return;
  if (pet.mode === 'sleep' || pet.mode === 'fortuneBox' || pet.isDragging) return;
  if (app.panels.anyPanelOpen() || app.speech.isShowing) return;
  if (app.random() >= IDLE_CHAT_CHANCE) return;
  app.say(app.pickIdleChat(), 4200);
}
