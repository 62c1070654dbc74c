// The daily fortune on the real host: the birthday entered in the fortune panel, the request carried
// by the host's HTTP relay to a scripted Zhipu service on loopback, and the card shown from its answer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDesktop, startHost, waitFor } from './harness.mjs';
import { startScriptedServer, chatCompletion } from '../../support/scripted-server.mjs';

let desktop;
let server;
let data;

before(async () => {
  desktop = await startDesktop({ width: 1280, height: 800 });
  data = mkdtempSync(join(tmpdir(), 'tafu-fortune-'));
  server = await startScriptedServer([
    {
      method: 'POST',
      path: '/api/paas/v4/chat/completions',
      body: chatCompletion(
        '来啦 {"level":"今日上吉","color":"雾霾蓝","item":"热可可","text":"适合把难题拆小，一步一步来。"}',
      ),
    },
  ]);
});
after(async () => {
  await server?.close();
  await desktop?.stop();
  if (data) rmSync(data, { recursive: true, force: true });
});

test('a daily fortune through the relay: the birthday entered, one request, the card shown', async () => {
  const host = await startHost(desktop, { env: { XDG_DATA_HOME: data } });
  try {
    await host.evaluate(
      `window.__TAFU_TEST_SETTINGS__ = { ZHIPU_API_BASE: ${JSON.stringify(server.base)}, BUILTIN_ZHIPU_KEY: 'test-key' }; return null`,
    );
    await host.evaluate('document.querySelector(\'#context-menu [data-action="open-fortune"]\').click(); return null');
    await waitFor(
      () => host.evaluate("return !document.getElementById('panel-fortune').classList.contains('hidden')"),
      'the fortune panel',
    );
    await host.evaluate(`
      document.getElementById('fortune-month').value = '7';
      document.getElementById('fortune-day').value = '23';
      document.getElementById('btn-fortune-light').click();
      return null`);
    const card = await waitFor(
      () =>
        host.evaluate(`
          const t = (id) => document.getElementById(id).textContent;
          return t('fortune-level') === '今日上吉' && [t('fortune-zodiac'), t('fortune-color'), t('fortune-item'), t('fortune-text')];`),
      'the fortune card',
      20000,
    );
    assert.deepEqual(card, ['7月23日 · 狮子座', '雾霾蓝', '热可可', '适合把难题拆小，一步一步来。']);
    const asked = server.requests.filter((r) => r.path === '/api/paas/v4/chat/completions');
    assert.equal(asked.length, 1);
    assert.equal(asked[0].headers.authorization, 'Bearer test-key');
    assert.match(asked[0].json.messages.at(-1).content, /用户的生日是 7月23日（狮子座）/);
  } finally {
    await host.stop();
  }
});
