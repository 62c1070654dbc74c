// The update checker: shortly after start and then every hour the page reads the version manifest
// (the product site first, the mirror only when the site gave nothing usable); a newer version is
// offered in a card beside the pet and in the context menu, and "立即更新" hands the installer's
// address for this platform to the host's self-update. Where the host says it cannot update itself
// (a system package, a build tree, no key built in) the card says how to update instead and offers
// no button the host would refuse; after a refusal a retry is offered only where it may help.
import { tafuHttpRequest } from './http.js';
import { buildSetting } from './build-settings.js';

const FIRST_CHECK_MS = 10000;
const CHECK_EVERY_MS = 60 * 60000;
const SNOOZE_MS = 60 * 60000;
const MANIFEST_TIMEOUT_MS = 7000;

const LINE_UPDATING = '收到！塔芙这就去换新装，更新完马上回来找你～';
const LINE_SNOOZED = '好嘞，一小时后我再问你；期间右键随时也能点「更新」哦～';
const NOTES_DOWNLOADING = '正在下载最新版安装包，请稍候…';
const NOTES_EMPTY_FAILURE = '更新失败，请稍后重试～';
const LINE_EMPTY_FAILURE = '更新失败，可以稍后重试或去官网下载～';
const SYSTEM_UPDATES = '请通过系统的软件更新升级塔芙～';

function versionParts(text) {
  return String(text ?? '')
    .trim()
    .replace(/^[vV]/, '')
    .split('.')
    .map((part) => {
      const digits = /^\d+/.exec(part);
      return digits ? Number(digits[0]) : 0;
    });
}

/** 1 when `a` is the newer version, -1 when older, 0 when equal (1.3 equals 1.3.0; a leading "v" is dropped). */
export function compareSemver(a, b) {
  const pa = versionParts(a);
  const pb = versionParts(b);
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const x = pa[i] || 0;
    const y = pb[i] || 0;
    if (x !== y) return x > y ? 1 : -1;
  }
  return 0;
}

/** The version as shown after "v": one leading "v" or "V" dropped. */
export function displayVersion(version) {
  return String(version ?? '')
    .trim()
    .replace(/^[vV]/, '');
}

/** The manifest in `text`, or null when it is not JSON or names no version. */
export function parseManifest(text) {
  if (typeof text !== 'string' || !text.trim()) return null;
  let manifest;
  try {
    manifest = JSON.parse(text);
  } catch {
    return null;
  }
  if (!manifest || typeof manifest !== 'object' || Array.isArray(manifest)) return null;
  if (typeof manifest.version !== 'string' || !manifest.version.trim()) return null;
  return manifest;
}

/** The installer address the manifest names for `platform` ("linux" or "windows"), or "". */
export function installerUrlFor(manifest, platform) {
  const section = manifest && manifest[platform === 'linux' ? 'linux' : 'windows'];
  const url = section && typeof section === 'object' ? section.installerUrl : '';
  return typeof url === 'string' ? url.trim() : '';
}

/**
 * The checker's page-lifetime values and operations for `app`. `deps`: `request` (the HTTP helper),
 * `setting` (the build settings).
 */
export function createUpdater(app, { request = tafuHttpRequest, setting = buildSetting } = {}) {
  const { clock } = app;
  const el = (id) => (app.doc ? app.doc.getElementById(id) : null);
  const u = { available: null, snoozeUntil: 0, snoozeTimer: null, inProgress: false, checkSeq: 0 };
  // What the host says about updating itself ({able, how, reason, retryHelps}; null: it cannot say),
  // asked once before the first offer and again after a refusal.
  u.support = null;
  let supportAsked = null;
  // What "立即更新"'s place does now: 'update', 'site' (the download page) or nothing (hidden).
  u.nowAction = 'update';

  const snoozed = () => clock.now() < u.snoozeUntil;
  const setText = (id, text) => {
    const node = el(id);
    if (node) node.textContent = text;
  };
  const setButton = (id, enabled, label) => {
    const node = el(id);
    if (!node) return;
    node.disabled = !enabled;
    if (label !== undefined) node.textContent = label;
  };
  const setShown = (id, shown) => {
    const node = el(id);
    if (node) node.classList.toggle('hidden', !shown);
  };
  const isShown = (id) => {
    const node = el(id);
    return !!node && !node.classList.contains('hidden');
  };
  const syncPause = () => {
    if (typeof app.syncUiPause === 'function') app.syncUiPause();
  };
  const hideCard = () => {
    const card = el('update-hud');
    if (card) card.classList.add('hidden');
    syncPause();
  };

  function syncUpdateMenuUI() {
    const row = el('ctx-update-btn');
    if (!row) return;
    row.classList.toggle('hidden', !u.available);
    const label = typeof row.querySelector === 'function' ? row.querySelector('.menu-label') : null;
    if (label && u.available) label.textContent = '更新到 v' + displayVersion(u.available.version);
  }

  // Automatic offers wait while the user is busy with the pet.
  function busy() {
    const pet = app.pet;
    const chatOpen = !!app.panels && typeof app.panels.isOpen === 'function' && app.panels.isOpen('panel-chat');
    return chatOpen || isShown('voice-hud') || !!(pet && pet.jr && pet.jr.active);
  }

  function askSupport() {
    const bridge = app.bridge;
    if (!bridge || typeof bridge.selfUpdateSupport !== 'function') return Promise.resolve(null);
    supportAsked = Promise.resolve(bridge.selfUpdateSupport()).then(
      (answer) => (u.support = answer && typeof answer === 'object' ? answer : null),
      () => (u.support = null),
    );
    return supportAsked;
  }
  const knowSupport = () => supportAsked || askSupport();
  const cannotUpdate = () => !!u.support && u.support.able === false;

  // The buttons for `action`: updating, the download page, or none but closing the card.
  function offer(action, nowLabel) {
    u.nowAction = action;
    setShown('btn-update-now', action !== null);
    setButton('btn-update-now', action !== null, nowLabel);
    setButton('btn-update-later', true, action === null ? '知道了' : '稍后再说');
  }
  const offerWhereTheHostCannot = () =>
    u.support && u.support.how === 'system' ? offer(null) : offer('site', '去官网下载');

  function openUpdatePrompt(manual = false) {
    if (!u.available) return;
    if (!manual && (snoozed() || busy())) return;
    const version = displayVersion(u.available.version);
    let text = '塔芙升级到 v' + version + ' 啦，需要现在更新吗？';
    if (cannotUpdate()) {
      const reason = typeof u.support.reason === 'string' && u.support.reason ? u.support.reason : SYSTEM_UPDATES;
      text = '塔芙 v' + version + ' 发布啦！' + reason;
    }
    if (typeof app.closeAllOverlaysExcept === 'function') app.closeAllOverlaysExcept('update-hud');
    setText('update-hud-title', '塔芙 v' + version);
    setText('update-hud-text', text);
    setText('update-hud-notes', typeof u.available.notes === 'string' ? u.available.notes : '');
    if (cannotUpdate()) offerWhereTheHostCannot();
    else offer('update', '立即更新');
    const card = el('update-hud');
    if (card) {
      card.classList.remove('hidden');
      if (typeof app.positionSmallHudBesidePet === 'function') app.positionSmallHudBesidePet(card);
    }
    syncPause();
    if (!manual) {
      if (app.pet && typeof app.pet.jiggle === 'function') app.pet.jiggle(0.14);
      app.say(text, 5000, { force: true, kind: 'reminder' });
    }
  }

  async function checkForTafuUpdate() {
    if (u.inProgress) return;
    const seq = ++u.checkSeq;
    const current = setting('TAFU_VERSION');
    for (const address of setting('UPDATE_MANIFEST_URLS')) {
      if (!address) continue;
      const answer = await request(address + '?t=' + clock.now(), { method: 'GET', timeoutMs: MANIFEST_TIMEOUT_MS });
      if (seq !== u.checkSeq) return; // a later check has started
      const manifest = answer && answer.ok ? parseManifest(answer.text) : null;
      if (!manifest) continue;
      if (compareSemver(manifest.version, current) > 0) {
        u.available = manifest;
        syncUpdateMenuUI();
        await knowSupport();
        if (seq !== u.checkSeq) return;
        if (!u.inProgress) openUpdatePrompt(false);
      } else {
        u.available = null;
        syncUpdateMenuUI();
      }
      return;
    }
  }

  function snoozeUpdateForOneHour() {
    hideCard();
    u.snoozeUntil = clock.now() + SNOOZE_MS;
    if (u.snoozeTimer !== null) clock.clearTimeout(u.snoozeTimer);
    u.snoozeTimer = clock.setTimeout(() => {
      u.snoozeTimer = null;
      if (u.available && !u.inProgress) openUpdatePrompt(false);
    }, SNOOZE_MS);
    // "知道了" on a card that offers nothing to do closes it without a promise to ask again.
    if (u.nowAction !== null) app.say(LINE_SNOOZED, 3600, { force: true });
  }

  // The host's reason stays in the card; a retry is offered only where the host says it may help.
  async function fail(text, spoken = text) {
    setText('update-hud-notes', text);
    app.say(spoken, 4800, { force: true });
    await askSupport();
    u.inProgress = false;
    if (cannotUpdate()) offerWhereTheHostCannot();
    else if (u.support && u.support.retryHelps === false) offer('site', '去官网下载');
    else offer('update', '重试更新');
  }

  function openSite() {
    const site = setting('PRODUCT_SITE_URL');
    if (site && app.win && typeof app.win.open === 'function') app.win.open(site, '_blank');
    hideCard();
  }

  async function triggerSelfUpdateNow() {
    if (!u.available || u.inProgress || u.nowAction === null) return;
    const bridge = app.bridge;
    const address = installerUrlFor(u.available, bridge && bridge.platform);
    if (u.nowAction === 'site' || !bridge || typeof bridge.performSelfUpdate !== 'function' || !address) {
      openSite();
      return;
    }
    u.inProgress = true;
    setButton('btn-update-now', false, '正在更新…');
    setButton('btn-update-later', false);
    setText('update-hud-notes', NOTES_DOWNLOADING);
    app.say(LINE_UPDATING, 4200, { force: true });
    let result;
    try {
      result = await bridge.performSelfUpdate(address);
    } catch (e) {
      const message = typeof e === 'string' ? e : e && typeof e.message === 'string' ? e.message : '';
      await fail(message || '下载失败，请检查网络或访问 ' + setting('PRODUCT_SITE_URL') + '～');
      return;
    }
    if (result === 'ok') return; // the host ends the program; the installer takes over
    const text = typeof result === 'string' ? result : '';
    if (text) await fail(text);
    else await fail(NOTES_EMPTY_FAILURE, LINE_EMPTY_FAILURE);
  }

  return {
    state: u,
    checkForTafuUpdate,
    openUpdatePrompt,
    triggerSelfUpdateNow,
    snoozeUpdateForOneHour,
    syncUpdateMenuUI,
  };
}

/** Binds the card's buttons, registers the entry points and schedules the checks. */
export function startUpdateChecker(app, deps) {
  const updater = createUpdater(app, deps);
  const { clock } = app;
  const button = (id, action) => {
    const node = app.doc ? app.doc.getElementById(id) : null;
    if (node) node.addEventListener('click', action);
  };
  button('btn-update-now', () => updater.triggerSelfUpdateNow());
  button('btn-update-later', () => updater.snoozeUpdateForOneHour());
  Object.assign(app.features, {
    checkForTafuUpdate: () => updater.checkForTafuUpdate(),
    openUpdatePrompt: (manual) => updater.openUpdatePrompt(manual),
    triggerSelfUpdateNow: () => updater.triggerSelfUpdateNow(),
    snoozeUpdateForOneHour: () => updater.snoozeUpdateForOneHour(),
    syncUpdateMenuUI: () => updater.syncUpdateMenuUI(),
  });
  clock.setTimeout(() => {
    updater.checkForTafuUpdate();
    clock.setInterval(() => updater.checkForTafuUpdate(), CHECK_EVERY_MS);
  }, FIRST_CHECK_MS);
  updater.syncUpdateMenuUI();
  return updater;
}
