import { test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { callTafuAI } from '../../../web/assistant/ai.js';
import {
  findLocalModels,
  modelIds,
  localAddresses,
  localModelNote,
  LOCAL_FAILED_LINE,
  LOOK_EVERY_MS,
} from '../../../web/assistant/local-model.js';
import { sendChatMessage } from '../../../web/assistant/chat-panel.js';
import { fakeApp } from './fakes.mjs';
import { chatApp, bubbles } from './chat-fakes.mjs';

const OLLAMA = 'http://127.0.0.1:11434';
const LLAMA = 'http://127.0.0.1:8080';
const SETTINGS = {
  ZHIPU_API_BASE: 'https://zhipu.test',
  BUILTIN_ZHIPU_KEY: '',
  LOCAL_MODEL_ADDRESSES: [OLLAMA + '/', LLAMA, 'http://192.168.1.5:11434', 'https://models.example.com'],
};

beforeEach(() => {
  globalThis.__TAFU_TEST_SETTINGS__ = { ...SETTINGS };
});
after(() => {
  delete globalThis.__TAFU_TEST_SETTINGS__;
});

const list = (...ids) => ({
  ok: true,
  status: 200,
  text: JSON.stringify({ object: 'list', data: ids.map((id) => ({ id })) }),
  error: '',
});
const reply = (content) => ({
  ok: true,
  status: 200,
  text: JSON.stringify({ choices: [{ message: { role: 'assistant', content } }] }),
  error: '',
});
const down = { ok: false, status: 0, text: '', error: 'http_err' };

// A relay like the host's: records each request and answers by address.
function relay(answers) {
  const sent = [];
  return {
    sent,
    env: {
      tafuDesktop: {
        httpRequest: async (request) => {
          sent.push(request);
          const answer = answers[request.url];
          return typeof answer === 'function' ? answer(request) : (answer ?? down);
        },
      },
    },
  };
}

function appWith(state, answers) {
  const r = relay(answers);
  const app = fakeApp({ now: Date.UTC(2026, 11, 2, 9), state });
  app.win = r.env;
  return { app, sent: r.sent };
}

test('the addresses asked: the build setting, on this machine only', () => {
  assert.deepEqual(localAddresses(), [OLLAMA, LLAMA]);
});

test('model lists: an OpenAI-style list gives its ids; garbage and odd ids give nothing', () => {
  const cases = [
    ['{"data":[{"id":"qwen2.5:7b"},{"id":"llama3"}]}', ['qwen2.5:7b', 'llama3']],
    ['{"data":[{"id":" a "},{"id":"a"},{"id":""},{"id":7},{"id":"x\\u202ey"},{}]}', ['a']],
    ['<html>Not Found</html>', []],
    ['{"models":[{"name":"llama3"}]}', []],
    ['null', []],
    [
      JSON.stringify({ data: Array.from({ length: 50 }, (_, i) => ({ id: `m${i}` })) }),
      Array.from({ length: 20 }, (_, i) => `m${i}`),
    ],
  ];
  for (const [text, ids] of cases) assert.deepEqual(modelIds(text), ids, text.slice(0, 60));
});

test('a look asks each address once with a short limit of its own, and again only after a minute', async () => {
  const { app, sent } = appWith(
    {},
    { [OLLAMA + '/v1/models']: list('qwen2.5:7b'), [LLAMA + '/v1/models']: { ...down } },
  );
  assert.deepEqual(await findLocalModels(app), [{ base: OLLAMA, models: ['qwen2.5:7b'] }]);
  assert.deepEqual(
    sent.map((r) => [r.url, r.method, r.timeoutMs]),
    [
      [OLLAMA + '/v1/models', 'GET', 2000],
      [LLAMA + '/v1/models', 'GET', 2000],
    ],
  );
  await findLocalModels(app);
  app.clock.advance(LOOK_EVERY_MS - 1);
  await findLocalModels(app);
  assert.equal(sent.length, 2, 'at most once a minute');
  app.clock.advance(1);
  await findLocalModels(app);
  assert.equal(sent.length, 4);
});

test('provider local: its server only, no key ever, its own limit, no fallback', async () => {
  const endpoint = OLLAMA + '/v1/chat/completions';
  const state = {
    aiProvider: 'local',
    localModelBase: OLLAMA,
    localModel: 'qwen2.5:7b',
    aiApiKey: 'sk-cloud',
    aiKeyProvider: 'local',
  };
  const { app, sent } = appWith(state, { [endpoint]: reply(' 你好呀 ') });
  const meta = await callTafuAI(app, [{ role: 'user', content: 'hi' }], { returnMeta: true });
  assert.deepEqual(meta, { text: '你好呀', status: 200, error: '', fellBack: false, local: 'qwen2.5:7b' });
  assert.equal(sent.length, 1);
  assert.equal(sent[0].url, endpoint);
  assert.equal(sent[0].headers.Authorization, undefined, 'a stored cloud key never goes to a local server');
  assert.equal(sent[0].timeoutMs, 60000);
  assert.equal(JSON.parse(sent[0].body).model, 'qwen2.5:7b');

  const cases = [
    ['the server gone', { [endpoint]: down }, 'http_err'],
    ['garbage', { [endpoint]: { ok: true, status: 200, text: 'Internal <b>oops', error: '' } }, 'parse'],
  ];
  for (const [name, answers, error] of cases) {
    const failing = appWith(state, answers);
    const result = await callTafuAI(failing.app, [{ role: 'user', content: 'hi' }], { returnMeta: true });
    assert.equal(result.text, null, name);
    assert.equal(result.error, error, name);
    assert.equal(result.local, 'qwen2.5:7b', name);
    assert.equal(failing.sent.length, 1, `${name}: no fallback anywhere`);
  }
  const elsewhere = appWith({ ...state, localModelBase: 'http://127.0.0.1:9999' }, {});
  const refused = await callTafuAI(elsewhere.app, [], { returnMeta: true });
  assert.equal(refused.error, 'bad_url', 'only an address of the build setting');
  assert.equal(elsewhere.sent.length, 0);
});

test('the free line without any key chats with a model on this machine when one answers', async () => {
  const answers = {
    [OLLAMA + '/v1/models']: list('llama3', 'qwen2.5:7b'),
    [LLAMA + '/v1/models']: list('phi'),
    [OLLAMA + '/v1/chat/completions']: reply('本机回答'),
  };
  const { app, sent } = appWith({ aiProvider: 'free', localModelBase: OLLAMA, localModel: 'qwen2.5:7b' }, answers);
  const meta = await callTafuAI(app, [{ role: 'user', content: 'hi' }], { returnMeta: true });
  assert.equal(meta.text, '本机回答');
  assert.equal(meta.local, 'qwen2.5:7b', 'the model the user picked, when its server is there');
  assert.ok(!sent.some((r) => r.url.startsWith('https://zhipu.test')), 'nothing goes to the cloud without a key');

  const none = appWith({ aiProvider: 'free' }, {});
  assert.equal((await callTafuAI(none.app, [], { returnMeta: true })).error, 'no_key', 'no local server: no key line');

  globalThis.__TAFU_TEST_SETTINGS__.BUILTIN_ZHIPU_KEY = 'builtin';
  const keyed = appWith(
    { aiProvider: 'free' },
    { ...answers, 'https://zhipu.test/api/paas/v4/chat/completions': reply('云端') },
  );
  const cloud = await callTafuAI(keyed.app, [], { returnMeta: true });
  assert.equal(cloud.text, '云端', 'with a key the free line stays the free line');
  assert.equal(cloud.local, undefined);
});

test('the chat says once which local model answers, and a failed one has its own line', async () => {
  const { app, els } = chatApp();
  const answers = [
    { text: '好', status: 200, error: '', fellBack: false, local: 'qwen2.5:7b' },
    { text: '嗯', status: 200, error: '', fellBack: false, local: 'qwen2.5:7b' },
    { text: null, status: 0, error: 'network', fellBack: false, local: 'qwen2.5:7b' },
  ];
  const ai = {
    callAI: async () => answers.shift(),
    buildPrompt: () => 'PROMPT',
    weatherFor: () => null,
  };
  for (const text of ['一', '二', '三']) {
    app.doc.getElementById('chat-input').value = text;
    await sendChatMessage(app, ai);
  }
  assert.equal(bubbles(els).filter(([, t]) => t === localModelNote('qwen2.5:7b')).length, 1, 'said once');
  assert.equal(app.said.at(-1).text, LOCAL_FAILED_LINE);
});
