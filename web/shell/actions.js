// The one table of actions shared by the context menu, the dock, the tray, and later chat commands.
// Each action is {id, label, perform, ...}; labels are the context menu's. `tray` names the tray item
// that runs the action. `off: true` switches an action off: it then does nothing, whoever asks for it,
// and its menu row is hidden.
import { callFeature, hasFeature } from './features.js';
import { LINES, jumpRopeReady } from './lines.js';

/** The pose submenu: each row sets the engine mode of the same name and speaks its `poses` line. */
export const POSES = [
  { id: 'pose-walk', label: '边缘巡游', mode: 'walk', unpinFirst: true, ms: 2800 },
  { id: 'pose-dance', label: '六脚扭扭舞', mode: 'dance', unpinFirst: false, ms: 3600 },
  { id: 'pose-typing', label: '掏电脑打字', mode: 'typing', unpinFirst: false, ms: 3400 },
  { id: 'pose-zen', label: '喝茶开悟', mode: 'zen', unpinFirst: false, ms: 4200, elementId: 'ctx-zen-btn' },
  { id: 'pose-cocktail', label: '举杯时刻', mode: 'cocktail', unpinFirst: false, ms: 3400 },
  { id: 'pose-wangzai', label: '旺仔牛奶', mode: 'wangzai', unpinFirst: false, ms: 3600 },
  { id: 'pose-blep', label: '吐舌使坏', mode: 'blep', unpinFirst: false, ms: 3400 },
  { id: 'pose-heart', label: '举脚比心', mode: 'heart', unpinFirst: false, ms: 3800 },
  { id: 'pose-offwork', label: '下班美哉', mode: 'offwork', unpinFirst: false, ms: 4200 },
  null,
  { id: 'pose-lie', label: '搞怪躺平', mode: 'lie', unpinFirst: true, ms: 3400 },
  { id: 'pose-box', label: '藏进盒子', mode: 'box', unpinFirst: true, ms: 3400 },
  { id: 'pose-skeptical', label: '抱臂怀疑', mode: 'skeptical', unpinFirst: false, ms: 3600 },
  { id: 'pose-cry', label: '瀑布大哭', mode: 'cry', unpinFirst: false, ms: 4000 },
  { id: 'pose-sleep', label: '打盹', mode: 'sleep', unpinFirst: false, ms: 3200 },
];

export const PIN_LABEL = '固定双脚（可拉长）';
export const UNPIN_LABEL = '取消固定';
export const PIN_TOOLTIP = '固定双脚（可无限拉长）';
export const PINNED_TOOLTIP = '已固定（点击取消）';

/** Sets the pin's menu label and lit state and the dock button's tooltip from the engine. */
export function syncPinUI(app) {
  const pinned = !!(app.pet && app.pet.isPinned);
  const row = app.doc.getElementById('ctx-pin-btn');
  if (row) {
    const label = row.querySelector('.menu-label');
    if (label) label.textContent = pinned ? UNPIN_LABEL : PIN_LABEL;
    row.classList.toggle('lit', pinned);
  }
  const button = app.doc.getElementById('btn-pin');
  if (button) {
    button.classList.toggle('active', pinned);
    button.title = pinned ? PINNED_TOOLTIP : PIN_TOOLTIP;
    button.setAttribute('aria-label', button.title);
  }
}

/** Toggles the feet pin and says so. */
export function handleTogglePin(app) {
  const pinned = app.pet.togglePin();
  syncPinUI(app);
  const lines = app.dialogues();
  if (pinned) app.say(lines.pinOn, 4200);
  else app.say(lines.pinOff, 2800);
}

function performPose(app, pose) {
  const pet = app.pet;
  if (pose.unpinFirst && pet.isPinned) handleTogglePin(app);
  pet.setMode(pose.mode);
  const poses = app.dialogues().poses || {};
  app.say(poses[pose.mode], pose.ms);
}

// Opens a panel through its feature when that feature is present, else just the empty panel.
function openThrough(app, feature, panelId, ...args) {
  if (hasFeature(app.features, feature)) callFeature(app.features, feature, ...args);
  else app.panels.openPanel(panelId);
}

function openOracle(app) {
  const { pet, panels, doc } = app;
  panels.closeAllOverlaysExcept('oracle-hud');
  const bar = doc.getElementById('oracle-hud');
  if (bar) bar.classList.remove('hidden');
  pet.mysticAura = true;
  app.syncUiPause();
  pet.setExpression('smug', 2.0);
  app.sayLine(LINES.oracleOpen);
  const field = doc.getElementById('oracle-num');
  if (field) {
    field.focus();
    field.select();
  }
}

// "收起" or Escape: the book is put away, the aura ends and the pet may roam again.
function closeOracle(app) {
  const bar = app.doc.getElementById('oracle-hud');
  if (!bar || bar.classList.contains('hidden')) return;
  bar.classList.add('hidden');
  app.pet.mysticAura = false;
  app.syncUiPause();
  app.sayLine(LINES.oracleClosed);
}

function startJumpRope(app) {
  app.panels.closeAllOverlaysExcept(null);
  app.pet.enterJumpRope();
  app.sayLine(jumpRopeReady(app.state.jrBest || 0));
}

function quitApp(app) {
  const bridge = app.bridge;
  if (bridge && typeof bridge.quitApp === 'function') bridge.quitApp();
  else app.sayLine(LINES.quitPreview);
}

/** The action that the tray item `item` runs, or undefined. */
export function trayAction(actions, item) {
  for (const action of actions.values()) if (action.tray === item) return action;
  return undefined;
}

/** Builds the action table for `app`; answers a Map from action id to action. */
export function createActions(app) {
  const f =
    (name, ...args) =>
    () =>
      callFeature(app.features, name, ...args);
  const list = [
    { id: 'toggle-pin', label: PIN_LABEL, perform: () => handleTogglePin(app) },
    ...POSES.filter(Boolean).map((pose) => ({ ...pose, perform: () => performPose(app, pose) })),
    { id: 'start-jumprope', label: '跳绳挑战', perform: () => startJumpRope(app) },
    {
      id: 'open-wordguess',
      label: '猜词挑战',
      perform: () => openThrough(app, 'openWordGuessPanel', 'panel-wordguess'),
    },
    { id: 'open-oracle', label: '答案之书', perform: () => openOracle(app) },
    { id: 'close-oracle', label: '收起', perform: () => closeOracle(app) },
    {
      id: 'open-fortune',
      label: '塔芙占卜',
      perform: () => openThrough(app, 'openFortunePanel', 'panel-fortune', { manual: true }),
    },
    { id: 'start-breath', label: '1 分钟呼吸引导', perform: f('startRelaxGuide', 'breath') },
    { id: 'start-eyerest', label: '护眼远眺', perform: f('startRelaxGuide', 'eye') },
    { id: 'open-ambient', label: '氛围白噪音', perform: f('openAmbientInAssistant') },
    { id: 'start-birthday', label: '打开生日惊喜', perform: f('startBirthdayParty') },
    { id: 'open-update', label: '更新到 v', perform: f('openUpdatePrompt', true) },
    { id: 'open-chat', label: '和塔芙说话', perform: () => openThrough(app, 'openChatPanel', 'panel-chat') },
    { id: 'toggle-voice', label: '语音对话', perform: f('toggleVoiceConversation') },
    {
      id: 'toggle-wardrobe',
      label: '衣橱换装',
      tray: 'open-wardrobe',
      perform: () => app.panels.togglePanel('panel-wardrobe'),
    },
    {
      id: 'toggle-assistant',
      label: '工作助手',
      tray: 'open-assistant',
      perform: () => app.panels.togglePanel('panel-assistant'),
    },
    {
      id: 'toggle-settings',
      label: '设置',
      tray: 'open-settings',
      perform: () => app.panels.togglePanel('panel-settings'),
    },
    { id: 'recall-pet', label: '召唤回底边中央', tray: 'reset-pos', perform: () => app.desktop.recallPet() },
    { id: 'quit-app', label: '退出塔芙', perform: () => quitApp(app) },
    { id: 'feed-files', label: '喂塔芙吃文件', perform: () => app.desktop.triggerFeedFiles() },
  ];
  return new Map(list.map((action) => [action.id, action.off ? { ...action, perform: () => {} } : action]));
}
