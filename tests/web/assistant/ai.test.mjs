import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { callTafuAI, callTafuAIEndpoint, zhipuKey } from '../../../web/assistant/ai.js';
import { fakeApp } from './fakes.mjs';

const ZHIPU = 'https://zhipu.test/api/paas/v4/chat/completions';
const SILICON = 'https://silicon.test/v1/chat/completions';
const DEEPSEEK = 'https://deepseek.test/chat/completions';
const SETTINGS = {
  ZHIPU_API_BASE: 'https://zhipu.test',
  SILICONFLOW_API_BASE: 'https://silicon.test/',
  DEEPSEEK_API_BASE: 'https://deepseek.test',
  POLLINATIONS_HOST: 'text.pollinations.test',
  BUILTIN_ZHIPU_KEY: 'builtin-key',
};

beforeEach(() => {
  globalThis.__TAFU_TEST_SETTINGS__ = { ...SETTINGS };
});
after(() => {
  delete globalThis.__TAFU_TEST_SETTINGS__;
});

const reply = (content) => ({
  ok: true,
  status: 200,
  text: JSON.stringify({ choices: [{ message: { role: 'assistant', content } }] }) + '\n',
  error: '',
});
const refused = (status) => ({ ok: false, status, text: '', error: 'http_err' });

/** A relay like the host's: records each request and answers by address (a refusal when unlisted). */
function fakeRelay(answers = {}) {
  const sent = [];
  const env = {
    tafuDesktop: {
      httpRequest: async (request) => {
        sent.push({ ...request, json: JSON.parse(request.body) });
        return answers[request.url] || refused(0);
      },
    },
  };
  return { env, sent };
}

function appWith(state, relay) {
  const app = fakeApp({ now: Date.UTC(2026, 11, 2, 9), state });
  app.win = relay.env;
  return app;
}

const auth = (r) => r.headers.Authorization ?? '(none)';

test('provider, key and fallback: where each request goes, with which key, and what the caller gets', async () => {
  const cases = [
    {
      name: 'deepseek without a key: one request, to the free line with the built-in key',
      state: { aiProvider: 'deepseek' },
      answers: { [ZHIPU]: reply('free says hi') },
      sent: [[ZHIPU, 'Bearer builtin-key']],
      meta: { text: 'free says hi', status: 200, error: '', fellBack: true },
    },
    {
      name: 'siliconflow with its key failing: then the free line with the built-in key, its answer returned',
      state: { aiProvider: 'siliconflow', aiApiKey: ' sf-key ', aiKeyProvider: 'siliconflow' },
      answers: { [SILICON]: refused(500), [ZHIPU]: reply('rescued') },
      sent: [
        [SILICON, 'Bearer sf-key'],
        [ZHIPU, 'Bearer builtin-key'],
      ],
      meta: { text: 'rescued', status: 200, error: '', fellBack: true },
    },
    {
      name: 'free failing: no second request',
      state: { aiProvider: 'free' },
      answers: { [ZHIPU]: refused(429) },
      sent: [[ZHIPU, 'Bearer builtin-key']],
      meta: { text: null, status: 429, error: 'http_err', fellBack: false },
    },
    {
      name: 'free with a key saved for zhipu: the free request carries the user key',
      state: { aiProvider: 'free', aiApiKey: 'zp-key', aiKeyProvider: 'zhipu' },
      answers: { [ZHIPU]: reply('ok') },
      sent: [[ZHIPU, 'Bearer zp-key']],
      meta: { text: 'ok', status: 200, error: '', fellBack: false },
    },
    {
      name: 'free with a key saved for deepseek: that key stays home, the built-in one goes',
      state: { aiProvider: 'free', aiApiKey: 'ds-key', aiKeyProvider: 'deepseek' },
      answers: { [ZHIPU]: reply('ok') },
      sent: [[ZHIPU, 'Bearer builtin-key']],
      meta: { text: 'ok', status: 200, error: '', fellBack: false },
    },
    {
      name: 'deepseek with a key saved for zhipu: deepseek has no key, the fallback carries only the built-in one',
      state: { aiProvider: 'deepseek', aiApiKey: 'zp-key', aiKeyProvider: 'zhipu' },
      answers: { [ZHIPU]: reply('ok') },
      sent: [[ZHIPU, 'Bearer builtin-key']],
      meta: { text: 'ok', status: 200, error: '', fellBack: true },
    },
    {
      name: 'zhipu refusing with 429 and no built-in key: its status reaches the caller, no fallback',
      builtin: '',
      state: { aiProvider: 'zhipu', aiApiKey: 'zp-key', aiKeyProvider: 'zhipu' },
      answers: { [ZHIPU]: refused(429) },
      sent: [[ZHIPU, 'Bearer zp-key']],
      meta: { text: null, status: 429, error: 'http_err', fellBack: false },
    },
    {
      name: 'a key stored before its provider was recorded goes with the provider saved beside it',
      state: { aiProvider: 'deepseek', aiApiKey: 'old-key' },
      answers: { [DEEPSEEK]: reply('ds') },
      sent: [[DEEPSEEK, 'Bearer old-key']],
      meta: { text: 'ds', status: 200, error: '', fellBack: false },
    },
    {
      name: 'deepseek without a key and no built-in key: no_key, no request',
      builtin: '',
      state: { aiProvider: 'deepseek' },
      sent: [],
      meta: { text: null, status: 0, error: 'no_key', fellBack: false },
    },
    {
      name: 'free with neither a built-in nor a stored key: no_key, no request',
      builtin: '',
      state: { aiProvider: '' },
      sent: [],
      meta: { text: null, status: 0, error: 'no_key', fellBack: false },
    },
    {
      name: 'custom without a model: no_config, no request',
      state: { aiProvider: 'custom', aiBaseUrl: 'https://my.test/v1/chat/completions', aiModel: ' ' },
      sent: [],
      meta: { text: null, status: 0, error: 'no_config', fellBack: false },
    },
    {
      name: 'custom on plain http off this machine: bad_url, no request',
      state: { aiProvider: 'custom', aiBaseUrl: 'http://my.test/v1/chat/completions', aiModel: 'm' },
      sent: [],
      meta: { text: null, status: 0, error: 'bad_url', fellBack: false },
    },
    {
      name: 'custom whose address libcurl would read as user info: bad_url, no request',
      state: {
        aiProvider: 'custom',
        aiBaseUrl: 'http://127.0.0.1\\@evil.example/v1/chat/completions',
        aiModel: 'm',
        aiApiKey: 'c-key',
        aiKeyProvider: 'custom',
      },
      sent: [],
      meta: { text: null, status: 0, error: 'bad_url', fellBack: false },
    },
    {
      name: 'custom with a key saved for another address: sent without it',
      state: {
        aiProvider: 'custom',
        aiBaseUrl: 'https://other.test/v1/chat/completions',
        aiModel: 'm',
        aiApiKey: 'c-key',
        aiKeyProvider: 'custom',
        aiKeyAddress: 'https://my.test/v1/chat/completions',
      },
      answers: { 'https://other.test/v1/chat/completions': reply('other') },
      sent: [['https://other.test/v1/chat/completions', '(none)']],
      meta: { text: 'other', status: 200, error: '', fellBack: false },
    },
    {
      name: 'custom with a key saved for this address as typed: the normalised address, with the key',
      state: {
        aiProvider: 'custom',
        aiBaseUrl: 'HTTPS://My.test/v1/chat/completions',
        aiModel: 'm',
        aiApiKey: 'c-key',
        aiKeyProvider: 'custom',
        aiKeyAddress: 'https://my.test/v1/chat/completions',
      },
      answers: { 'https://my.test/v1/chat/completions': reply('mine') },
      sent: [['https://my.test/v1/chat/completions', 'Bearer c-key']],
      meta: { text: 'mine', status: 200, error: '', fellBack: false },
    },
    {
      name: 'custom on loopback without any key: sent bare; its failure is not taken to the free line',
      state: {
        aiProvider: 'custom',
        aiBaseUrl: ' http://127.0.0.1:8080/v1/chat/completions ',
        aiModel: ' qwen ',
        aiApiKey: 'zp-key',
        aiKeyProvider: 'zhipu',
      },
      sent: [['http://127.0.0.1:8080/v1/chat/completions', '(none)']],
      // The relay's failed exchange (status 0) reads as 200 through the HTTP helper.
      meta: { text: null, status: 200, error: 'http_err', fellBack: false },
    },
    {
      name: 'custom with a key saved for it',
      state: {
        aiProvider: 'custom',
        aiBaseUrl: 'https://my.test/v1/chat/completions',
        aiModel: 'm',
        aiApiKey: 'c-key',
        aiKeyProvider: 'custom',
      },
      answers: { 'https://my.test/v1/chat/completions': reply('mine') },
      sent: [['https://my.test/v1/chat/completions', 'Bearer c-key']],
      meta: { text: 'mine', status: 200, error: '', fellBack: false },
    },
  ];
  for (const c of cases) {
    globalThis.__TAFU_TEST_SETTINGS__.BUILTIN_ZHIPU_KEY = c.builtin ?? 'builtin-key';
    const relay = fakeRelay(c.answers);
    const app = appWith(c.state, relay);
    const meta = await callTafuAI(app, [{ role: 'user', content: 'hi' }], { returnMeta: true });
    assert.deepEqual(
      relay.sent.map((r) => [r.url, auth(r)]),
      c.sent,
      `${c.name}: requests`,
    );
    assert.deepEqual(meta, c.meta, `${c.name}: result`);
    const plain = await callTafuAI(appWith(c.state, fakeRelay(c.answers)), [{ role: 'user', content: 'hi' }]);
    assert.equal(plain, c.meta.text, `${c.name}: without returnMeta the text or null`);
  }
});

test('the request body: model, messages and the limits; a Pollinations address gets only model and messages', async () => {
  const messages = [
    { role: 'system', content: 'sys' },
    { role: 'user', content: '你好' },
  ];
  const relay = fakeRelay({ [ZHIPU]: reply('x') });
  await callTafuAI(appWith({ aiProvider: 'free' }, relay), messages, { maxTokens: 70, temperature: 0.25 });
  assert.deepEqual(relay.sent[0].json, { model: 'glm-4-flash', messages, max_tokens: 70, temperature: 0.25 });
  assert.equal(relay.sent[0].method, 'POST');
  assert.equal(relay.sent[0].headers['Content-Type'], 'application/json');

  const url = 'https://text.pollinations.test/openai';
  const pollinations = fakeRelay({ [url]: reply('x') });
  await callTafuAIEndpoint(url, 'openai', '', messages, 220, 0.85, 9500, pollinations.env);
  assert.deepEqual(pollinations.sent[0].json, { model: 'openai', messages });
  assert.equal(pollinations.sent[0].headers.Authorization, undefined, 'no key, no Authorization header');
});

test('reading one endpoint answer: trimmed content, non-JSON, no content, a failed exchange', async () => {
  const url = 'https://one.test/chat';
  const cases = [
    ['content with white space around it', reply('  嗨～ \n'), { text: '嗨～', status: 200, error: '' }],
    [
      'text that is not JSON',
      { ok: true, status: 200, text: '<html>', error: '' },
      { text: null, status: 200, error: 'parse' },
    ],
    [
      'JSON without choices',
      { ok: true, status: 200, text: '{"error":{}}', error: '' },
      { text: null, status: 200, error: '' },
    ],
    [
      'a success with an empty body',
      { ok: true, status: 200, text: '', error: '' },
      { text: null, status: 200, error: 'network' },
    ],
    ['a refusal', refused(402), { text: null, status: 402, error: 'http_err' }],
  ];
  for (const [name, answer, expected] of cases) {
    const relay = fakeRelay({ [url]: answer });
    assert.deepEqual(await callTafuAIEndpoint(url, 'm', 'k', [], 10, 0.5, 9500, relay.env), expected, name);
  }
});

test('the Zhipu key: the user key saved for zhipu or free, else the built-in one, else nothing', () => {
  const cases = [
    ['saved for zhipu', { aiApiKey: 'u', aiKeyProvider: 'zhipu' }, 'builtin-key', 'u'],
    ['saved for free', { aiApiKey: 'u', aiKeyProvider: 'free' }, 'builtin-key', 'u'],
    [
      'saved for deepseek',
      { aiApiKey: 'u', aiKeyProvider: 'deepseek', aiProvider: 'deepseek' },
      'builtin-key',
      'builtin-key',
    ],
    ['saved for custom, no built-in key', { aiApiKey: 'u', aiKeyProvider: 'custom' }, '', ''],
    ['none stored', {}, 'builtin-key', 'builtin-key'],
  ];
  for (const [name, state, builtin, expected] of cases) {
    globalThis.__TAFU_TEST_SETTINGS__.BUILTIN_ZHIPU_KEY = builtin;
    assert.equal(zhipuKey(fakeApp({ now: 0, state })), expected, name);
  }
});
