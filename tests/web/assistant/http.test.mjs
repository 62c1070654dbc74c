import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { tafuHttpRequest } from '../../../web/assistant/http.js';
import { buildSetting } from '../../../web/assistant/build-settings.js';

test('through the relay: the answer normalised, a status of 0 read as 200, a throw as a failure', async () => {
  const cases = [
    [
      'a good answer',
      { ok: true, status: 200, text: 'hi', error: '' },
      { ok: true, status: 200, text: 'hi', error: '' },
    ],
    [
      'a failed exchange with status 0',
      { ok: false, status: 0, text: '', error: 'http_err' },
      { ok: false, status: 200, text: '', error: 'http_err' },
    ],
    [
      'a refusal with its status',
      { ok: false, status: 429, error: 'http_err' },
      { ok: false, status: 429, text: '', error: 'http_err' },
    ],
    ['nothing at all', undefined, { ok: false, status: 200, text: '', error: '' }],
  ];
  for (const [name, answer, expected] of cases) {
    const sent = [];
    const env = { tafuDesktop: { httpRequest: async (request) => (sent.push(request), answer) } };
    const result = await tafuHttpRequest('https://example.test/x', { method: 'POST', body: '{}' }, env);
    assert.deepEqual(result, expected, name);
    assert.deepEqual(sent, [{ url: 'https://example.test/x', method: 'POST', headers: {}, body: '{}' }], name);
  }
  const env = {
    tafuDesktop: {
      httpRequest: async () => {
        throw new Error('bridge refused');
      },
    },
  };
  assert.deepEqual(await tafuHttpRequest('https://example.test/', {}, env), {
    ok: false,
    status: 0,
    text: '',
    error: 'bridge refused',
  });
});

test('in a browser preview: fetch with its status and body, a time limit, and no rejection', async () => {
  const server = createServer((req, res) => {
    if (req.url === '/slow') return setTimeout(() => res.end('late'), 2000);
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      res.writeHead(req.url === '/busy' ? 429 : 200, { 'Content-Type': 'text/plain' });
      res.end(`${req.method} ${body}`);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const env = { fetch: globalThis.fetch };
  try {
    assert.deepEqual(await tafuHttpRequest(`${base}/`, { method: 'POST', body: 'x' }, env), {
      ok: true,
      status: 200,
      text: 'POST x',
      error: '',
    });
    assert.deepEqual(await tafuHttpRequest(`${base}/busy`, {}, env), {
      ok: false,
      status: 429,
      text: 'GET ',
      error: 'http_err',
    });
    assert.deepEqual(await tafuHttpRequest(`${base}/slow`, { timeoutMs: 100 }, env), {
      ok: false,
      status: 0,
      text: '',
      error: 'timeout',
    });
    const refused = await tafuHttpRequest('http://127.0.0.1:1/', {}, env);
    assert.equal(refused.ok, false);
    assert.equal(refused.status, 0);
    assert.ok(refused.error, 'a network failure says why');
  } finally {
    server.closeAllConnections();
    server.close();
  }
});

test('build settings: a test may replace a known setting with a value of its type, nothing else', () => {
  assert.equal(buildSetting('ZHIPU_API_BASE'), '', 'unbundled sources have no addresses');
  globalThis.__TAFU_TEST_SETTINGS__ = { ZHIPU_API_BASE: 'http://127.0.0.1:9', UPDATE_MANIFEST_URLS: 'not a list' };
  try {
    assert.equal(buildSetting('ZHIPU_API_BASE'), 'http://127.0.0.1:9');
    assert.deepEqual(buildSetting('UPDATE_MANIFEST_URLS'), [], 'a value of another type is ignored');
    assert.throws(() => buildSetting('NOPE'), /unknown build setting/);
  } finally {
    delete globalThis.__TAFU_TEST_SETTINGS__;
  }
});
