import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  saveAiSettings,
  clearAiKey,
  selectProvider,
  syncAiSettingsUI,
} from '../../../web/assistant/ai-settings-card.js';
import { fetchTodayWeather, cachedWeather } from '../../../web/assistant/weather.js';
import { fakeApp, fakeElements } from './fakes.mjs';

before(() => {
  globalThis.__TAFU_TEST_SETTINGS__ = { WEATHER_SERVICE_BASE: 'https://weather.test' };
});
after(() => {
  delete globalThis.__TAFU_TEST_SETTINGS__;
});

const FIELDS = [
  'birth-month-input',
  'birth-day-input',
  'city-input',
  'ai-key-input',
  'ai-base-url-input',
  'ai-model-input',
];

function cardApp(state) {
  const elements = fakeElements([...FIELDS, 'btn-profile-save', 'ai-settings-note']);
  const app = fakeApp({ now: Date.UTC(2026, 11, 2, 1), state, elements });
  app.requests = [];
  app.win = {
    tafuDesktop: {
      httpRequest: async (request) => (app.requests.push(request.url), { ok: false, status: 0, text: '', error: 'x' }),
    },
  };
  const type = (id, value) => (elements.get(id).value = value);
  syncAiSettingsUI(app);
  return { app, type, field: (id) => elements.get(id) };
}

test('saving: an empty key field keeps the stored key and its provider; a typed key is stored for the chosen provider', async () => {
  const { app, type, field } = cardApp({ aiProvider: 'zhipu', aiApiKey: 'zp-key', aiKeyProvider: 'zhipu' });
  assert.equal(field('ai-key-input').value, '', 'the stored key is never put into the field');
  assert.equal(field('ai-key-input').placeholder, '已保存');

  selectProvider(app, 'deepseek');
  assert.equal(app.state.aiProvider, 'zhipu', 'a chip alone changes nothing stored');
  assert.equal(field('ai-key-input').placeholder, '粘贴 API Key', 'the zhipu key is not one deepseek would send');
  saveAiSettings(app);
  assert.deepEqual(
    [app.state.aiProvider, app.state.aiApiKey, app.state.aiKeyProvider],
    ['deepseek', 'zp-key', 'zhipu'],
    'the kept key stays with the provider it was saved for',
  );

  type('ai-key-input', '  ds-key ');
  saveAiSettings(app);
  assert.deepEqual([app.state.aiApiKey, app.state.aiKeyProvider], ['ds-key', 'deepseek']);
  assert.equal(field('ai-key-input').value, '', 'the field is emptied after saving');
  assert.equal(field('ai-key-input').placeholder, '已保存');
  assert.deepEqual(app.said.at(-1), { text: '塔芙记住啦！', ms: 2600, force: true });
  assert.equal(app.saves, 2);

  clearAiKey(app);
  assert.deepEqual([app.state.aiApiKey, app.state.aiKeyProvider], ['', '']);
  assert.equal(field('ai-key-input').placeholder, '粘贴 API Key');
  assert.equal(app.saves, 3);
});

test('saving stores the trimmed fields and drops the cached weather; an address the rule refuses stops the save', async () => {
  const { app, type, field } = cardApp({ city: '杭州' });
  await fetchTodayWeather(app);
  assert.equal(app.requests.length, 1);
  type('birth-month-input', ' 12 ');
  type('birth-day-input', '2');
  type('city-input', ' 北京 ');
  type('ai-base-url-input', ' HTTPS://Models.example.com/v1/chat/completions ');
  type('ai-model-input', ' qwen ');
  selectProvider(app, 'custom');
  saveAiSettings(app);
  const stored = () => {
    const { birthMonth, birthDay, city, aiProvider, aiBaseUrl, aiModel } = app.state;
    return { birthMonth, birthDay, city, aiProvider, aiBaseUrl, aiModel };
  };
  const saved = {
    birthMonth: '12',
    birthDay: '2',
    city: '北京',
    aiProvider: 'custom',
    aiBaseUrl: 'https://models.example.com/v1/chat/completions',
    aiModel: 'qwen',
  };
  assert.deepEqual(stored(), saved, 'the address in its normalised form');
  assert.equal(field('ai-base-url-input').value, saved.aiBaseUrl);
  assert.equal(field('ai-settings-note').hidden, true);
  assert.equal(cachedWeather(app), null, 'the weather of the old city is gone');
  assert.equal((await fetchTodayWeather(app)).summary, '北京 · 未知');
  assert.equal(app.requests.length, 2, 'the next call asks again, for the new city');
  assert.match(app.requests[1], /%E5%8C%97%E4%BA%AC/);

  for (const refused of [
    'http://127.0.0.1\\@evil.example/v1/chat/completions',
    'http://models.example.com/v1/chat/completions',
    'https://me@models.example.com/v1',
    'https://models.example.com/v1 /chat',
  ]) {
    const saves = app.saves;
    type('city-input', '上海');
    type('ai-base-url-input', refused);
    saveAiSettings(app);
    assert.deepEqual(stored(), saved, `${refused}: nothing is saved`);
    assert.equal(app.saves, saves, `${refused}: no save`);
    assert.match(field('ai-settings-note').textContent, /https:\/\/.*本机地址可用 http/, `${refused}: the rule's line`);
    assert.equal(field('ai-settings-note').hidden, false);
  }

  type('ai-base-url-input', 'http://127.0.0.1:11434/v1/chat/completions');
  saveAiSettings(app);
  assert.equal(app.state.aiBaseUrl, 'http://127.0.0.1:11434/v1/chat/completions', 'a loopback address is fine');
  assert.equal(field('ai-settings-note').hidden, true);
});

test('a custom key stays with the address it was saved for: a new address asks for the key again', () => {
  const A = 'https://a.example/v1/chat/completions';
  const B = 'https://b.example/v1/chat/completions';
  const { app, type, field } = cardApp({ aiProvider: 'custom', aiBaseUrl: A, aiModel: 'm' });
  type('ai-key-input', 'a-key');
  saveAiSettings(app);
  assert.deepEqual([app.state.aiApiKey, app.state.aiKeyProvider, app.state.aiKeyAddress], ['a-key', 'custom', A]);
  assert.equal(field('ai-key-input').placeholder, '已保存');

  type('ai-base-url-input', B);
  saveAiSettings(app);
  assert.equal(app.state.aiBaseUrl, B);
  assert.equal(app.state.aiKeyAddress, A, 'the key is still bound to its own address');
  assert.equal(field('ai-key-input').placeholder, '粘贴 API Key', 'the key field asks again');
  assert.match(field('ai-settings-note').textContent, /重新填写 API Key/);

  type('ai-key-input', 'b-key');
  saveAiSettings(app);
  assert.deepEqual([app.state.aiApiKey, app.state.aiKeyAddress], ['b-key', B]);
  assert.equal(field('ai-settings-note').hidden, true);
  assert.equal(field('ai-key-input').placeholder, '已保存');
});

test('a custom key stored before its address was recorded stays with the address it was used with', () => {
  const A = 'https://a.example/v1/chat/completions';
  const { app, type, field } = cardApp({
    aiProvider: 'custom',
    aiBaseUrl: A,
    aiModel: 'm',
    aiApiKey: 'old-key',
    aiKeyProvider: 'custom',
  });
  assert.equal(field('ai-key-input').placeholder, '已保存');
  type('ai-base-url-input', 'https://elsewhere.example/v1');
  saveAiSettings(app);
  assert.equal(app.state.aiKeyAddress, A);
  assert.equal(field('ai-key-input').placeholder, '粘贴 API Key');
});
