import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startScriptedServer, chatCompletion } from '../support/scripted-server.mjs';

test('the scripted server answers by its rules, records requests and answers CORS preflight', async () => {
  const server = await startScriptedServer([
    { method: 'POST', path: '/v1/chat/completions', body: (req) => ({ body: chatCompletion(`got ${req.json.n}`) }) },
    { path: /^\/busy/, status: 429, body: 'slow down' },
  ]);
  try {
    const answer = await fetch(`${server.base}/v1/chat/completions`, { method: 'POST', body: '{"n":3}' });
    assert.equal((await answer.json()).choices[0].message.content, 'got 3');
    assert.equal((await fetch(`${server.base}/busy?x=1`)).status, 429);
    assert.equal((await fetch(`${server.base}/other`)).status, 404);
    const preflight = await fetch(`${server.base}/v1/chat/completions`, {
      method: 'OPTIONS',
      headers: { Origin: 'http://127.0.0.1:5', 'Access-Control-Request-Headers': 'authorization,content-type' },
    });
    assert.equal(preflight.headers.get('access-control-allow-origin'), 'http://127.0.0.1:5');
    assert.equal(preflight.headers.get('access-control-allow-headers'), 'authorization,content-type');
    assert.deepEqual(
      server.requests.map((r) => `${r.method} ${r.path}`),
      ['POST /v1/chat/completions', 'GET /busy?x=1', 'GET /other'],
      'preflights are not recorded as requests',
    );
  } finally {
    await server.close();
  }
});
