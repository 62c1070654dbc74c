// The AI engine: OpenAI-compatible chat completions with the user's provider and the free line.
// A stored key goes only to the provider it was saved for (a custom key only to the address it was
// saved for, as the address rule normalises it); the free line carries the built-in key
// alone; a user's own (custom) endpoint never falls back, so its conversation stays where they put it,
// and neither does a model on this machine (`local`), which never gets a key. Without any key, the
// free line's chat goes to a model on this machine when one answers.
import { tafuHttpRequest } from './http.js';
import { buildSetting } from './build-settings.js';
import { checkAddress } from './address-rule.js';
import { findLocalModels, pickLocalModel, isLocalAddress, localChatEndpoint, CHAT_TIMEOUT_MS } from './local-model.js';

const ZHIPU_CHAT_PATH = '/api/paas/v4/chat/completions';

/**
 * The providers by id: the label on the settings card's chip, and for the built-in ones the base
 * setting, the path and the model. `free` and `zhipu` are the same service (a key saved for one serves
 * the other); only `free` may use the built-in key.
 */
export const AI_PRESETS = {
  free: { label: '默认内置', base: 'ZHIPU_API_BASE', path: ZHIPU_CHAT_PATH, model: 'glm-4-flash', builtinKey: true },
  zhipu: { label: '智谱', base: 'ZHIPU_API_BASE', path: ZHIPU_CHAT_PATH, model: 'glm-4-flash' },
  siliconflow: {
    label: '硅基流动',
    base: 'SILICONFLOW_API_BASE',
    path: '/v1/chat/completions',
    model: 'Qwen/Qwen2.5-7B-Instruct',
  },
  deepseek: { label: 'DeepSeek', base: 'DEEPSEEK_API_BASE', path: '/chat/completions', model: 'deepseek-chat' },
  custom: { label: '自定义' },
  // A server on this machine (local-model.js): no key, and no fallback: what is said there stays there.
  local: { label: '本地模型' },
};

const ZHIPU_FAMILY = ['free', 'zhipu'];

function presetEndpoint(preset) {
  const base = String(buildSetting(preset.base) || '').replace(/\/+$/, '');
  return base ? base + preset.path : '';
}

const builtinKey = () => String(buildSetting('BUILTIN_ZHIPU_KEY') || '').trim();

/** The provider the stored key was saved for; a key stored before that was recorded went with the provider saved beside it. */
function keyOwner(state) {
  return String(state.aiKeyProvider || '') || String(state.aiProvider || '');
}

/** An address as it is stored and sent: normalised when the address rule allows it, else as typed. */
export function normalisedAddress(text) {
  const checked = checkAddress(text);
  return checked.ok ? checked.href : String(text ?? '').trim();
}

/**
 * The custom address a custom key was saved for; a key saved before that was recorded went with the
 * address saved beside it (the settings card records that before the address changes).
 */
export function keyAddress(state) {
  return String(state.aiKeyAddress || '') || normalisedAddress(state.aiBaseUrl);
}

/**
 * The user's stored key when it was saved for `provider` (or its twin on the same service), else "".
 * A custom key goes only to the address it was saved for: `address` (by default the stored one).
 */
function userKeyFor(state, provider, address = state.aiBaseUrl) {
  const key = String(state.aiApiKey || '').trim();
  if (!key) return '';
  const owner = keyOwner(state);
  if (owner === 'custom' || provider === 'custom') {
    return owner === provider && keyAddress(state) === normalisedAddress(address) ? key : '';
  }
  if (owner === provider) return key;
  return ZHIPU_FAMILY.includes(owner) && ZHIPU_FAMILY.includes(provider) ? key : '';
}

/** Whether a key is stored that `provider` would send (for `custom`, to `address`). */
export const hasKeyFor = (state, provider, address) => userKeyFor(state, provider, address) !== '';

/** The key for a request to the Zhipu service: the user's Zhipu key, else the built-in one, else "". */
export function zhipuKey(app) {
  return userKeyFor(app.state, 'zhipu') || builtinKey();
}

function isPollinations(url) {
  const marker = String(buildSetting('POLLINATIONS_HOST') || '');
  return marker !== '' && url.includes(marker);
}

/**
 * One request to one endpoint; resolves with {text, status, error}. `env` is where the HTTP helper
 * finds the host's relay or fetch (the page's window).
 */
export async function callTafuAIEndpoint(
  url,
  model,
  apiKey,
  messages,
  maxTokens,
  temperature,
  timeoutMs = 9500,
  env = globalThis,
  hostTimeoutMs = undefined,
) {
  const headers = { 'Content-Type': 'application/json' };
  if (apiKey) headers.Authorization = 'Bearer ' + apiKey;
  const payload = isPollinations(url) ? { model, messages } : { model, messages, max_tokens: maxTokens, temperature };
  const request = { method: 'POST', headers, body: JSON.stringify(payload), timeoutMs, hostTimeoutMs };
  const result = await tafuHttpRequest(url, request, env);
  if (!result.ok || !result.text) {
    return { text: null, status: result.status || 0, error: result.error || 'network' };
  }
  const status = result.status || 200;
  let reply;
  try {
    reply = JSON.parse(result.text);
  } catch {
    return { text: null, status, error: 'parse' };
  }
  const content = reply?.choices?.[0]?.message?.content;
  if (content === undefined || content === null) return { text: null, status, error: result.error || '' };
  return { text: String(content).trim(), status, error: '' };
}

/** Where the HTTP helper of this page looks for the relay and fetch. */
export const httpEnvOf = (app) => app.win || globalThis;

/**
 * Sends `messages` ({role, content} records) to the chosen provider, falling back to the free line.
 * options: {maxTokens = 220, temperature = 0.85, returnMeta = false, timeoutMs = 9500}; resolves with
 * the trimmed reply text or null, or with {text, status, error, fellBack, local} when `returnMeta` is
 * true (`local`, only for a model on this machine: its name).
 */
export async function callTafuAI(app, messages, options = {}) {
  const { maxTokens = 220, temperature = 0.85, returnMeta = false, timeoutMs = 9500 } = options;
  const env = httpEnvOf(app);
  const state = app.state;
  const send = (url, model, key) =>
    callTafuAIEndpoint(url, model, key, messages, maxTokens, temperature, timeoutMs, env);
  const finish = (result, fellBack, local = '') => {
    const meta = { text: result.text || null, status: result.status || 0, error: result.error || '', fellBack };
    if (local) meta.local = local;
    return returnMeta ? meta : meta.text;
  };
  // A model on this machine: never a key, its own time limit.
  const sendLocal = async ({ base, model }) =>
    finish(
      await callTafuAIEndpoint(
        localChatEndpoint(base),
        model,
        '',
        messages,
        maxTokens,
        temperature,
        CHAT_TIMEOUT_MS,
        env,
        CHAT_TIMEOUT_MS,
      ),
      false,
      model,
    );

  const provider = String(state.aiProvider || '') || 'free';
  const free = AI_PRESETS.free;
  const freeKey = builtinKey();
  const freeLine = async () => finish(await send(presetEndpoint(free), free.model, freeKey), true);

  if (provider === 'local') {
    const base = String(state.localModelBase || '');
    const model = String(state.localModel || '');
    if (!base || !model) return finish({ status: 0, error: 'no_config' }, false);
    if (!isLocalAddress(base)) return finish({ status: 0, error: 'bad_url' }, false);
    return sendLocal({ base, model });
  }

  if (provider === 'custom') {
    const url = String(state.aiBaseUrl || '').trim();
    const model = String(state.aiModel || '').trim();
    if (!url || !model) return finish({ status: 0, error: 'no_config' }, false);
    const address = checkAddress(url);
    if (!address.ok) return finish({ status: 0, error: 'bad_url' }, false);
    // Local servers need no key; the answer stands as it is, whatever it is.
    return finish(await send(address.href, model, userKeyFor(state, 'custom')), false);
  }

  // An id without a preset goes to the free line's service under the free line's key rule.
  const preset = AI_PRESETS[provider] && provider !== 'custom' ? AI_PRESETS[provider] : free;
  const keyRule = AI_PRESETS[provider] ? provider : 'free';
  const key = userKeyFor(state, keyRule) || (preset.builtinKey ? freeKey : '');
  const url = presetEndpoint(preset);
  if (!url) return finish({ status: 0, error: 'no_config' }, false);

  if (!key) {
    if (provider === 'free') {
      // No key at all (a build without one): a model on this machine, when one answers, chats instead.
      const local = pickLocalModel(state, await findLocalModels(app));
      if (local) return sendLocal(local);
    }
    if (provider === 'free' || !freeKey) return finish({ status: 0, error: 'no_key' }, false);
    return freeLine();
  }
  const first = await send(url, preset.model, key);
  if (first.text) return finish(first, false);
  if (provider === 'free' || !freeKey) return finish(first, false);
  return freeLine();
}
