// Chat models served on this machine (Ollama, llama.cpp's server and the like), found by asking the
// addresses of the build setting LOCAL_MODEL_ADDRESSES for their OpenAI-style model list through the
// host's relay, with a short limit of its own. Asked when the settings card opens and at start, and
// when the chat needs one, at most once a minute; never on a timer of its own. Only those addresses
// are ever asked or chatted with, and never with a key.
import { tafuHttpRequest } from './http.js';
import { buildSetting } from './build-settings.js';
import { checkAddress } from './address-rule.js';

export const LOOK_EVERY_MS = 60000;
export const LIST_TIMEOUT_MS = 2000;
// A model on the processor may think for a long while before its whole answer comes.
export const CHAT_TIMEOUT_MS = 60000;
const MAX_MODELS = 20;
const MAX_MODEL_CHARS = 120;
const LOOPBACK = /^(localhost|127(?:\.\d{1,3}){3}|\[::1\])$/i;
// eslint-disable-next-line no-control-regex
const CONTROLS = /[\u0000-\u001f\u007f\u202a-\u202e\u2066-\u2069]/u;

/** The addresses of the build setting, as origins without a trailing slash; only ones on this machine. */
export function localAddresses() {
  const list = buildSetting('LOCAL_MODEL_ADDRESSES');
  const out = [];
  for (const text of Array.isArray(list) ? list : []) {
    const checked = checkAddress(text);
    if (!checked.ok) continue;
    const url = new URL(checked.href);
    if (!LOOPBACK.test(url.hostname)) continue;
    const base = checked.href.replace(/\/+$/, '');
    if (!out.includes(base)) out.push(base);
  }
  return out;
}

/** The chat's note, once, that a model on this machine answers. */
export const localModelNote = (model) => `正在用本机的 ${model} 模型聊天`;
/** The chat's line when the model on this machine did not answer (gone, or an answer not understood). */
export const LOCAL_FAILED_LINE = '本机的模型没有答上来：它可能刚关掉，或回了塔芙看不懂的内容。看看它还开着吗～';

export const isLocalAddress = (base) => localAddresses().includes(String(base || ''));
export const localChatEndpoint = (base) => base + '/v1/chat/completions';

/** The model ids of an OpenAI-style model list ({data: [{id}]}); [] for anything else. */
export function modelIds(text) {
  let list;
  try {
    list = JSON.parse(text);
  } catch {
    return [];
  }
  const data = list && Array.isArray(list.data) ? list.data : [];
  const ids = [];
  for (const entry of data) {
    const id = entry && typeof entry.id === 'string' ? entry.id.trim() : '';
    if (!id || id.length > MAX_MODEL_CHARS || CONTROLS.test(id) || ids.includes(id)) continue;
    ids.push(id);
    if (ids.length === MAX_MODELS) break;
  }
  return ids;
}

function localOf(app) {
  if (!app.localModels) app.localModels = { lookedAt: null, servers: [], looking: null };
  return app.localModels;
}

/** The servers found at the last look: [{base, models}], in the setting's order. */
export const foundLocalServers = (app) => localOf(app).servers;

/**
 * Looks for local servers unless it looked less than a minute ago (or is looking now); resolves with
 * the servers found, [{base, models}].
 */
export function findLocalModels(app) {
  const local = localOf(app);
  if (local.looking) return local.looking;
  const now = app.clock ? app.clock.now() : Date.now();
  if (local.lookedAt !== null && now - local.lookedAt < LOOK_EVERY_MS) return Promise.resolve(local.servers);
  local.lookedAt = now;
  const env = app.win || globalThis;
  const ask = async (base) => {
    const options = { method: 'GET', headers: {}, timeoutMs: LIST_TIMEOUT_MS, hostTimeoutMs: LIST_TIMEOUT_MS };
    const answer = await tafuHttpRequest(base + '/v1/models', options, env);
    const models = answer.ok ? modelIds(answer.text) : [];
    return models.length > 0 ? { base, models } : null;
  };
  local.looking = Promise.all(localAddresses().map(ask)).then((found) => {
    local.servers = found.filter(Boolean);
    local.looking = null;
    return local.servers;
  });
  return local.looking;
}

/** The model the user chose, when its server is among `servers`; else the first one found; else null. */
export function pickLocalModel(state, servers) {
  const base = String(state.localModelBase || '');
  const model = String(state.localModel || '');
  const chosen = servers.find((s) => s.base === base && s.models.includes(model));
  if (chosen) return { base, model };
  return servers.length > 0 ? { base: servers[0].base, model: servers[0].models[0] } : null;
}
