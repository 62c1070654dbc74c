// The settings card "生日、城市与灵感设置": birthday, city and the chat provider with its key. The key
// field never shows the stored key: it reads "已保存" while one is stored for the chosen provider, an
// empty field on save keeps it, and "清除" deletes it. A key is stored with the provider it was
// typed for, and goes to that provider only; a custom key also with its address: a new address asks
// for the key again. A custom address the address rule refuses is not saved at all.
import { AI_PRESETS, hasKeyFor, keyAddress } from './ai.js';
import { ADDRESS_RULE_LINE, checkAddress } from './address-rule.js';
import { clearWeatherCache } from './weather.js';
import { findLocalModels, foundLocalServers } from './local-model.js';

const SAVED_FEEDBACK_MS = 1500;
const SAVED_LINE = '塔芙记住啦！';
const KEY_PLACEHOLDER = '粘贴 API Key';
const KEY_STORED_PLACEHOLDER = '已保存';
const KEY_AGAIN_NOTE = '换了接口地址：请为新地址重新填写 API Key（原来的 Key 只发给原来的地址）。';
const KEY_CLEARED_NOTE = '已清除保存的 API Key。';
export const LOCAL_LOOKING = '正在查找本机的模型服务……';
export const LOCAL_NONE = '没有找到本机的模型服务。启动 Ollama、llama.cpp 等服务后，再打开这里看看。';
export const LOCAL_FOUND = '找到本机的模型，点一个来用：';
export const LOCAL_PICK_NOTE = '先在上面点选一个本机模型，再保存。';
// Providers without a key field: the free line carries the built-in key, a local model none.
const KEYLESS = ['free', 'local'];

export const PROVIDER_HINTS = {
  free: '默认即可直接和塔芙对话；如需更稳定的专属响应，可切换智谱 GLM-4-Flash 免费 Key。',
  zhipu: '智谱开放平台（https://open.bigmodel.cn）注册即可领免费 API Key，glm-4-flash 官方永久免费、国内直连极快。',
  siliconflow: '硅基流动（https://cloud.siliconflow.cn）国内直连，Qwen2.5-7B 等模型提供永久免费额度。',
  deepseek: '填入 DeepSeek 开放平台 API Key，默认使用 deepseek-chat。',
  custom: '支持任意 OpenAI 兼容 /chat/completions 接口与自定义模型名。',
  local: '用这台电脑上运行的模型服务聊天：不需要 Key，聊天内容不出本机。',
};

/** The card's page-lifetime data: the chip selected on screen. */
function cardOf(app) {
  if (!app.aiSettingsCard) app.aiSettingsCard = { selected: 'free', savedTimer: null, localPick: null };
  return app.aiSettingsCard;
}

const el = (app, id) => app.doc.getElementById(id);
const fieldValue = (app, id) => {
  const field = el(app, id);
  return field ? String(field.value ?? '').trim() : '';
};
const setField = (app, id, value) => {
  const field = el(app, id);
  if (field) field.value = value;
};
const show = (node, shown) => {
  if (node) node.classList.toggle('hidden', !shown);
};

function setNote(app, text) {
  const note = el(app, 'ai-settings-note');
  if (!note) return;
  note.textContent = text;
  show(note, text !== '');
}

/** Shows the selection: lit chip, the key row (not for `free`), the custom fields, the hint, the key's state. */
function renderSelection(app) {
  const { selected } = cardOf(app);
  const chips = el(app, 'ai-provider-chips');
  if (chips) {
    for (const chip of chips.querySelectorAll('[data-provider]')) {
      chip.classList.toggle('active', chip.dataset.provider === selected);
    }
  }
  show(el(app, 'ai-key-row'), !KEYLESS.includes(selected));
  show(el(app, 'ai-custom-fields'), selected === 'custom');
  show(el(app, 'ai-local-fields'), selected === 'local');
  renderLocalModels(app);
  const hint = el(app, 'ai-provider-hint');
  if (hint) hint.textContent = PROVIDER_HINTS[selected] || PROVIDER_HINTS.free;
  // A custom key counts only for the address in the field: typing another one asks for the key again.
  const stored = hasKeyFor(app.state, selected, fieldValue(app, 'ai-base-url-input'));
  const key = el(app, 'ai-key-input');
  if (key) key.placeholder = stored ? KEY_STORED_PLACEHOLDER : KEY_PLACEHOLDER;
  show(el(app, 'btn-ai-key-clear'), stored);
}

/** The models found on this machine, one chip each under its server, the picked one lit. */
function renderLocalModels(app) {
  const status = el(app, 'ai-local-status');
  const list = el(app, 'ai-local-models');
  const servers = foundLocalServers(app);
  const looking = !!(app.localModels && app.localModels.looking);
  if (status) status.textContent = servers.length > 0 ? LOCAL_FOUND : looking ? LOCAL_LOOKING : LOCAL_NONE;
  if (!list || typeof list.replaceChildren !== 'function') return;
  list.replaceChildren();
  const pick = cardOf(app).localPick;
  for (const server of servers) {
    const group = app.doc.createElement('div');
    group.className = 'local-server';
    const where = app.doc.createElement('div');
    where.className = 'secondary-text';
    where.textContent = '本机 ' + new URL(server.base).host;
    const chips = app.doc.createElement('div');
    chips.className = 'chip-row';
    for (const model of server.models) {
      const chip = app.doc.createElement('button');
      chip.type = 'button';
      chip.className = 'chip';
      chip.textContent = model;
      chip.dataset.localBase = server.base;
      chip.dataset.localModel = model;
      chip.classList.toggle('active', !!pick && pick.base === server.base && pick.model === model);
      chips.append(chip);
    }
    group.append(where, chips);
    list.append(group);
  }
}

/** Asks this machine for its models (at most once a minute) and shows what was found. */
export function lookForLocalModels(app) {
  const looked = findLocalModels(app);
  renderSelection(app);
  return looked.then(() => renderSelection(app));
}

/** A model chip: picked on screen; "保存" stores it. */
export function chooseLocalModel(app, base, model) {
  cardOf(app).localPick = { base, model };
  renderSelection(app);
}

/** Fills the card from the state record. */
export function syncAiSettingsUI(app) {
  const { state } = app;
  setField(app, 'birth-month-input', String(state.birthMonth || ''));
  setField(app, 'birth-day-input', String(state.birthDay || ''));
  setField(app, 'city-input', String(state.city || ''));
  setField(app, 'ai-base-url-input', String(state.aiBaseUrl || ''));
  setField(app, 'ai-model-input', String(state.aiModel || ''));
  setField(app, 'ai-key-input', '');
  const provider = String(state.aiProvider || '');
  cardOf(app).selected = provider in AI_PRESETS ? provider : 'free';
  cardOf(app).localPick = state.localModel
    ? { base: String(state.localModelBase), model: String(state.localModel) }
    : null;
  setNote(app, '');
  renderSelection(app);
}

export function selectProvider(app, provider) {
  cardOf(app).selected = provider in AI_PRESETS ? provider : 'free';
  renderSelection(app);
}

/**
 * "保存": stores everything the card shows; the weather is fetched again for a new city. A custom
 * address the rule refuses stops the whole save, with the rule's line; one it allows is stored in its
 * normalised form.
 */
export function saveAiSettings(app) {
  const { state } = app;
  const card = cardOf(app);
  const provider = card.selected || 'free';
  let address = fieldValue(app, 'ai-base-url-input');
  if (provider === 'custom' && address !== '') {
    const checked = checkAddress(address);
    if (!checked.ok) {
      setNote(app, ADDRESS_RULE_LINE);
      return;
    }
    address = checked.href;
  }
  const pick = card.localPick;
  if (provider === 'local' && !pick) {
    setNote(app, LOCAL_PICK_NOTE);
    return;
  }
  // A custom key saved before its address was recorded stays with the address it was used with.
  if (state.aiKeyProvider === 'custom' && !state.aiKeyAddress) state.aiKeyAddress = keyAddress(state);
  state.birthMonth = fieldValue(app, 'birth-month-input');
  state.birthDay = fieldValue(app, 'birth-day-input');
  state.city = fieldValue(app, 'city-input');
  state.aiProvider = provider;
  const key = fieldValue(app, 'ai-key-input');
  if (key) {
    state.aiApiKey = key;
    state.aiKeyProvider = provider;
    state.aiKeyAddress = provider === 'custom' ? address : '';
  }
  state.aiBaseUrl = address;
  state.aiModel = fieldValue(app, 'ai-model-input');
  if (provider === 'local') {
    state.localModelBase = pick.base;
    state.localModel = pick.model;
  }
  clearWeatherCache(app);
  app.saveState();

  setField(app, 'ai-key-input', '');
  setField(app, 'ai-base-url-input', address);
  renderSelection(app);
  const keyLeftBehind =
    provider === 'custom' && state.aiKeyProvider === 'custom' && state.aiApiKey && !hasKeyFor(state, 'custom');
  setNote(app, keyLeftBehind ? KEY_AGAIN_NOTE : '');
  showSaved(app);
  app.say(SAVED_LINE, 2600, { force: true });
  const { features } = app;
  if (typeof features.checkBirthdayEasterEgg === 'function') features.checkBirthdayEasterEgg();
}

/** "清除": forgets the stored key and whom it was for. */
export function clearAiKey(app) {
  app.state.aiApiKey = '';
  app.state.aiKeyProvider = '';
  app.state.aiKeyAddress = '';
  app.saveState();
  setField(app, 'ai-key-input', '');
  renderSelection(app);
  setNote(app, KEY_CLEARED_NOTE);
}

function showSaved(app) {
  const button = el(app, 'btn-profile-save');
  if (!button) return;
  const card = cardOf(app);
  if (card.savedTimer !== null) app.clock.clearTimeout(card.savedTimer);
  button.disabled = true;
  button.textContent = '已保存';
  card.savedTimer = app.clock.setTimeout(() => {
    card.savedTimer = null;
    button.disabled = false;
    button.textContent = '保存';
  }, SAVED_FEEDBACK_MS);
}

/** Wires the card and registers `syncAiSettingsUI`; fills it again once the stored key is read. */
export function startAiSettingsCard(app) {
  const click = (id, action) => {
    const b = el(app, id);
    if (b) b.addEventListener('click', action);
  };
  const chips = el(app, 'ai-provider-chips');
  if (chips) {
    chips.addEventListener('click', (event) => {
      const chip = event.target && event.target.closest ? event.target.closest('[data-provider]') : null;
      if (chip) selectProvider(app, chip.dataset.provider);
    });
  }
  const address = el(app, 'ai-base-url-input');
  if (address) address.addEventListener('input', () => renderSelection(app));
  const models = el(app, 'ai-local-models');
  if (models) {
    models.addEventListener('click', (event) => {
      const chip = event.target && event.target.closest ? event.target.closest('[data-local-model]') : null;
      if (chip) chooseLocalModel(app, chip.dataset.localBase, chip.dataset.localModel);
    });
  }
  // Opening the card, or its provider section, looks again (at most once a minute).
  for (const id of ['profile-details', 'ai-advanced']) {
    const details = el(app, id);
    if (details)
      details.addEventListener('toggle', () => {
        if (details.open) lookForLocalModels(app);
      });
  }
  click('btn-profile-save', () => saveAiSettings(app));
  click('btn-ai-key-clear', () => clearAiKey(app));
  click('btn-profile-fortune', () => {
    const open = app.features.openFortunePanel;
    if (typeof open === 'function') open({ manual: true });
  });
  app.features.syncAiSettingsUI = () => syncAiSettingsUI(app);
  syncAiSettingsUI(app);
  lookForLocalModels(app);
  // The key is read from protected storage after start; only its "已保存" state depends on it.
  const ready = app.store && app.store.secretsReady;
  if (ready && typeof ready.then === 'function') ready.then(() => renderSelection(app));
}
