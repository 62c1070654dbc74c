// The AI engine inside the real host: callTafuAI in the host's page, through the bridge and the
// host's HTTP relay, against a scripted chat-completions server on loopback. A refusal (429, the
// shared line busy) reaches the page with its status.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { startDesktop, startHost } from './harness.mjs';
import { startScriptedServer, chatCompletion } from '../../support/scripted-server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const CHAT = '/api/paas/v4/chat/completions';

let desktop;
let host;
let server;
let engine;

before(async () => {
  // The engine module as it is, bundled on its own so that the test can call it in the host's page.
  const out = await build({
    entryPoints: [join(root, 'web', 'assistant', 'ai.js')],
    bundle: true,
    format: 'iife',
    globalName: '__aiUnderTest',
    target: 'es2020',
    write: false,
    logLevel: 'warning',
  });
  engine = out.outputFiles[0].text;
  server = await startScriptedServer([
    { method: 'POST', path: `/ok${CHAT}`, body: chatCompletion('  你好呀～ ') },
    { method: 'POST', path: `/busy${CHAT}`, status: 429, body: { error: { message: 'rate limited' } } },
    { method: 'POST', path: '/deepseek/chat/completions', status: 503, body: 'down' },
  ]);
  desktop = await startDesktop();
  host = await startHost(desktop);
});

after(async () => {
  if (host) await host.stop();
  if (desktop) await desktop.stop();
  if (server) await server.close();
});

/** callTafuAI in the host's page with these settings and this state record; resolves its meta result. */
function callInPage(settings, state) {
  return host.evaluate(
    `${engine}
     window.__TAFU_TEST_SETTINGS__ = ${JSON.stringify(settings)};
     const app = { state: ${JSON.stringify(state)}, win: window };
     return await __aiUnderTest.callTafuAI(app, [{ role: 'user', content: '在吗' }], { returnMeta: true });`,
    30000,
  );
}

test('through the relay: a reply, a 429 with its status, and the free line after a failing provider', async () => {
  const base = server.base;
  const cases = [
    {
      name: 'zhipu with its key answers',
      settings: { ZHIPU_API_BASE: `${base}/ok`, BUILTIN_ZHIPU_KEY: '' },
      state: { aiProvider: 'zhipu', aiApiKey: 'zp-key', aiKeyProvider: 'zhipu' },
      meta: { text: '你好呀～', status: 200, error: '', fellBack: false },
      sent: [[`/ok${CHAT}`, 'Bearer zp-key']],
    },
    {
      name: 'the free line busy: 429 reaches the page',
      settings: { ZHIPU_API_BASE: `${base}/busy`, BUILTIN_ZHIPU_KEY: 'built-in' },
      state: { aiProvider: 'free' },
      meta: { text: null, status: 429, error: 'http_err', fellBack: false },
      sent: [[`/busy${CHAT}`, 'Bearer built-in']],
    },
    {
      name: 'deepseek down: the free line with the built-in key',
      settings: { ZHIPU_API_BASE: `${base}/ok`, DEEPSEEK_API_BASE: `${base}/deepseek`, BUILTIN_ZHIPU_KEY: 'built-in' },
      state: { aiProvider: 'deepseek', aiApiKey: 'ds-key', aiKeyProvider: 'deepseek' },
      meta: { text: '你好呀～', status: 200, error: '', fellBack: true },
      sent: [
        ['/deepseek/chat/completions', 'Bearer ds-key'],
        [`/ok${CHAT}`, 'Bearer built-in'],
      ],
    },
  ];
  for (const c of cases) {
    server.requests.splice(0);
    assert.deepEqual(await callInPage(c.settings, c.state), c.meta, c.name);
    assert.deepEqual(
      server.requests.map((r) => [r.path, r.headers.authorization]),
      c.sent,
      `${c.name}: requests`,
    );
  }
  const body = server.requests.at(-1).json;
  assert.deepEqual(
    body,
    { model: 'glm-4-flash', messages: [{ role: 'user', content: '在吗' }], max_tokens: 220, temperature: 0.85 },
    'the body as the page wrote it',
  );
});

test('a custom address read two ways is refused in the page and in the relay: the key reaches no one', async () => {
  // A page's URL parser reads the backslash as a path separator and sees this machine; libcurl reads
  // "127.0.0.1:<port>\" as user info and would connect to the other server, key and all.
  const recorder = await startScriptedServer([
    { method: 'POST', path: '/v1/chat/completions', body: chatCompletion('x') },
  ]);
  try {
    const address = `${server.base}\\@127.0.0.1:${new URL(recorder.base).port}/v1/chat/completions`;
    const state = {
      aiProvider: 'custom',
      aiBaseUrl: address,
      aiModel: 'm',
      aiApiKey: 'secret',
      aiKeyProvider: 'custom',
    };
    assert.deepEqual(await callInPage({}, state), { text: null, status: 0, error: 'bad_url', fellBack: false });
    const relayed = await host.invoke('http_request', {
      url: address,
      method: 'POST',
      headers: { Authorization: 'Bearer secret' },
      body: '{}',
    });
    assert.deepEqual(relayed, { ok: true, value: { ok: false, status: 0, text: '', error: 'bad_url' } });
    assert.deepEqual(recorder.requests, [], 'nothing reached the server libcurl would have connected to');
  } finally {
    await recorder.close();
  }
});
