// A chat model on this machine, found by itself, on the real host: scripted OpenAI-compatible servers
// on loopback at the addresses of the build setting, one answering its model list and chats, one too
// slow for the look's own limit, one answering garbage; the settings card's choice, the keyless free
// line chatting with the local model, and a model that answers garbage or goes away mid-chat.
// TAFU_SCREENSHOTS=dir writes a picture of the card.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDesktop, startHost, sleep, waitFor, STAGE_RECT_SCRIPT } from './harness.mjs';
import { getTodayStr } from '../../../web/assistant/dates.js';
import { startScriptedServer, chatCompletion } from '../../support/scripted-server.mjs';
import { LOCAL_FOUND } from '../../../web/assistant/ai-settings-card.js';
import { LOCAL_FAILED_LINE, localModelNote } from '../../../web/assistant/local-model.js';

const models = (...ids) => ({ object: 'list', data: ids.map((id) => ({ id, object: 'model' })) });
let desktop, host, data, good, slow, garbage, cloud;
let chatAnswer = (req) => ({ body: chatCompletion(`我是${req.json?.model}`) });

before(async () => {
  desktop = await startDesktop({ width: 1280, height: 800 });
  good = await startScriptedServer([
    { method: 'GET', path: '/v1/models', body: models('qwen2.5:7b', 'llama3') },
    { method: 'POST', path: '/v1/chat/completions', body: (req) => chatAnswer(req) },
  ]);
  // Its list would come, but long after the look's own two seconds.
  slow = await startScriptedServer([{ method: 'GET', path: '/v1/models', body: models('late'), delayMs: 8000 }]);
  garbage = await startScriptedServer([
    { method: 'GET', path: '/v1/models', headers: { 'Content-Type': 'text/html' }, body: '<html>It works!</html>' },
  ]);
  cloud = await startScriptedServer([]);
  data = mkdtempSync(join(tmpdir(), 'tafu-local-model-'));
  host = await startHost(desktop, { env: { XDG_DATA_HOME: data } });
  // The default build: no key for the free line. A keyring left by other tests holds no chat key either.
  await host.invoke('write_secret', { name: 'aiApiKey', value: '' });
  const settings = {
    ZHIPU_API_BASE: cloud.base,
    WEATHER_SERVICE_BASE: cloud.base,
    BUILTIN_ZHIPU_KEY: '',
    LOCAL_MODEL_ADDRESSES: [good.base, slow.base, garbage.base],
  };
  await host.addStartScript(`window.__TAFU_TEST_SETTINGS__ = ${JSON.stringify(settings)};`);
  const stored = { hasUnboxed: true, fortuneLastDate: getTodayStr(), patrolMode: 'stay', autoChat: false };
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', ${JSON.stringify(JSON.stringify(stored))});
    location.reload();`);
  await sleep(500);
  await waitFor(
    () => host.evaluate("return document.readyState === 'complete' && !!document.getElementById('chat-input')", 2000),
    'the page to load again',
    30000,
  );
});

after(async () => {
  await host?.stop();
  for (const s of [good, slow, garbage, cloud]) await s?.close();
  await desktop?.stop();
  if (data) rmSync(data, { recursive: true, force: true });
});

const value = (expr) => host.evaluate(`return ${expr}`);
const chats = () => good.requests.filter((r) => r.path === '/v1/chat/completions');
const send = async (text) => {
  const before = await value("document.querySelectorAll('#chat-messages .chat-msg').length");
  await host.evaluate(`document.getElementById('chat-input').value = ${JSON.stringify(text)};
    document.getElementById('btn-chat-send').click(); return null`);
  await waitFor(
    async () =>
      (await value("document.querySelectorAll('#chat-messages .chat-msg').length")) > before &&
      !(await value("document.querySelector('#chat-messages .thinking')")),
    'the turn to end',
    30000,
  );
};
const bubbles = () => value("[...document.querySelectorAll('#chat-messages .chat-msg')].map((b) => b.textContent)");

test('the card: the server found at start shows with its models; the slow and the garbage one do not', async () => {
  const started = Date.now();
  await waitFor(() => good.requests.some((r) => r.path === '/v1/models'), 'the look at start', 15000);
  assert.ok(slow.requests.length === 1 && garbage.requests.length === 1, 'each address asked once');
  await host.evaluate(`if (document.getElementById('panel-settings').classList.contains('hidden'))
      window.__TAFU_BRIDGE__.deliver('tafu:tray-action', 'open-settings');
    document.getElementById('profile-details').open = true;
    document.getElementById('ai-advanced').open = true;
    document.querySelector('#ai-provider-chips [data-provider="local"]').click(); return null`);
  await waitFor(
    async () => (await value("document.getElementById('ai-local-status').textContent")) === LOCAL_FOUND,
    'the models found',
    6000,
  );
  assert.ok(Date.now() - started < 6000, 'the slow server held the look for its two seconds only');
  const shown = await value(
    "[...document.querySelectorAll('#ai-local-models .local-server')].map((g) => [g.firstChild.textContent, [...g.querySelectorAll('.chip')].map((c) => c.textContent)])",
  );
  assert.deepEqual(shown, [[`本机 ${new URL(good.base).host}`, ['qwen2.5:7b', 'llama3']]]);
  assert.equal(await value("!document.getElementById('ai-key-row').closest('.hidden')"), false, 'no key field');
  await sleep(500);
  assert.equal(
    slow.requests.length + garbage.requests.length,
    2,
    'opening the card within the minute asks nobody again',
  );

  await host.evaluate(`document.querySelector('#ai-local-models [data-local-model="llama3"]').click(); return null`);
  const shots = process.env.TAFU_SCREENSHOTS;
  if (shots) {
    await host.evaluate("document.getElementById('ai-advanced').scrollIntoView({ block: 'start' }); return null");
    await sleep(600);
    const [x, y, w, h] = await host.evaluate(`${STAGE_RECT_SCRIPT}
      const r = stageRect(document.getElementById('panel-settings'));
      return [r.left, r.top, r.width, r.height].map(Math.round);`);
    writeFileSync(
      join(shots, 'ai-card-local-model.png'),
      await desktop.x('import', '-window', 'root', '-crop', `${w}x${h}+${x}+${y}`, 'png:-'),
    );
  }
  // Not saved yet: the chat below is the keyless free line's.
});

test('the keyless free line chats with the local model, says so once, and sends nothing to the cloud', async () => {
  await host.evaluate("document.getElementById('btn-dock-chat').click(); return null");
  await waitFor(() => value("!document.getElementById('panel-chat').classList.contains('hidden')"), 'the chat panel');
  await send('你好');
  await send('再来一句');
  const said = await bubbles();
  assert.equal(said.filter((t) => t === localModelNote('qwen2.5:7b')).length, 1, `said once: ${said}`);
  assert.ok(said.includes('我是qwen2.5:7b'), `the local reply: ${said}`);
  assert.equal(chats().length, 2);
  for (const r of chats()) {
    assert.equal(r.headers.authorization, undefined, 'no key goes to a local server');
    assert.equal(r.json.model, 'qwen2.5:7b');
  }
  assert.deepEqual(
    cloud.requests.filter((r) => /chat\/completions/.test(r.path)),
    [],
    'nothing to the cloud',
  );
});

test('provider local with the picked model; garbage and a server gone mid-chat have their own line, no fallback', async () => {
  await host.evaluate(`if (document.getElementById('panel-settings').classList.contains('hidden'))
      window.__TAFU_BRIDGE__.deliver('tafu:tray-action', 'open-settings');
    document.getElementById('profile-details').open = true;
    document.getElementById('ai-advanced').open = true;
    document.querySelector('#ai-provider-chips [data-provider="local"]').click();
    document.querySelector('#ai-local-models [data-local-model="llama3"]').click();
    document.getElementById('btn-profile-save').click(); return null`);
  const stored = JSON.parse(await value("localStorage.getItem('tafu_pet_state_v3')"));
  assert.deepEqual([stored.aiProvider, stored.localModelBase, stored.localModel], ['local', good.base, 'llama3']);
  await host.evaluate("document.getElementById('btn-dock-chat').click(); return null");
  await waitFor(() => value("!document.getElementById('panel-chat').classList.contains('hidden')"), 'the chat panel');
  await send('换个模型');
  assert.equal(chats().at(-1).json.model, 'llama3');
  assert.ok((await bubbles()).includes(localModelNote('llama3')));

  const line = () => value("document.getElementById('speech-text').textContent");
  chatAnswer = () => ({ headers: { 'Content-Type': 'text/html' }, body: '<html>502 Bad Gateway</html>' });
  await send('乱码呢');
  await waitFor(async () => (await line()) === LOCAL_FAILED_LINE, 'the local line for garbage');

  // The server goes away while the question is on its way.
  chatAnswer = () => ({ body: chatCompletion('太迟了'), delayMs: 3000 });
  const asked = chats().length;
  const pending = send('你还在吗');
  await waitFor(() => chats().length > asked, 'the question to reach the server');
  await good.close();
  await pending;
  await waitFor(async () => (await line()) === LOCAL_FAILED_LINE, 'the local line for a server gone');
  assert.ok(!(await bubbles()).includes('太迟了'));
  assert.deepEqual(
    cloud.requests.filter((r) => /chat\/completions/.test(r.path)),
    [],
    'never a fallback',
  );
});
