import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  fetchTodayWeather,
  cachedWeather,
  weatherForRequest,
  clearWeatherCache,
} from '../../../web/assistant/weather.js';
import { fakeApp } from './fakes.mjs';

before(() => {
  globalThis.__TAFU_TEST_SETTINGS__ = { WEATHER_SERVICE_BASE: 'https://weather.test' };
});
after(() => {
  delete globalThis.__TAFU_TEST_SETTINGS__;
});

// The members of a "j1" answer the page reads, with a few it ignores.
const j1 = ({ zh = '小雨', temp = '12' } = {}) => ({
  current_condition: [
    {
      ...(temp === null ? {} : { temp_C: temp }),
      FeelsLikeC: '10',
      weatherDesc: [{ value: 'Light rain' }],
      ...(zh === null ? {} : { lang_zh: [{ value: zh }] }),
    },
  ],
  nearest_area: [{ areaName: [{ value: 'Hangzhou' }], country: [{ value: 'China' }] }],
});
const good = (body) => ({ ok: true, status: 200, text: JSON.stringify(body) + '\n', error: '' });

function appWith(city, answer) {
  const app = fakeApp({ now: Date.UTC(2026, 11, 2, 1), state: { city } });
  app.requests = [];
  app.win = {
    tafuDesktop: {
      httpRequest: async (request) => {
        app.requests.push(request);
        return typeof answer === 'function' ? answer(request) : answer;
      },
    },
  };
  return app;
}

test('summaries from a "j1" answer, and the unknown record when there is nothing to read', async () => {
  const failed = { ok: false, status: 0, text: '', error: 'http_err' };
  const cases = [
    ['the city setting, the Chinese description and the temperature', ' 上海 ', good(j1()), '上海 · 小雨 12°C'],
    ['no city: the service area name', '', good(j1()), 'Hangzhou · 小雨 12°C'],
    ['no lang_zh: the English description', '杭州', good(j1({ zh: null })), '杭州 · Light rain 12°C'],
    ['no temp_C: no temperature', '杭州', good(j1({ temp: null })), '杭州 · 小雨'],
    ['a failed request', '杭州', failed, '杭州 · 未知'],
    ['a failed request without a city', '', failed, '未知 · 未知'],
    ['text that is not JSON', '', { ok: true, status: 200, text: 'Unknown location', error: '' }, '未知 · 未知'],
  ];
  for (const [name, city, answer, summary] of cases) {
    const app = appWith(city, answer);
    assert.deepEqual(await fetchTodayWeather(app), { summary }, name);
    assert.deepEqual(cachedWeather(app), { summary }, `${name}: cached`);
  }
  const app = appWith(' 上海 ', good(j1()));
  await fetchTodayWeather(app);
  assert.deepEqual(app.requests, [
    {
      url: 'https://weather.test/%E4%B8%8A%E6%B5%B7?format=j1&lang=zh',
      method: 'GET',
      headers: {},
      body: null,
    },
  ]);
  const anywhere = appWith('', good(j1()));
  await fetchTodayWeather(anywhere);
  assert.equal(
    anywhere.requests[0].url,
    'https://weather.test/?format=j1&lang=zh',
    'no city: nothing before the query',
  );
});

test('45 minutes of cache, failures included; forcing and saving the settings ask again', async () => {
  let answer = { ok: false, status: 0, text: '', error: 'http_err' };
  const app = appWith('杭州', () => answer);
  assert.equal((await fetchTodayWeather(app)).summary, '杭州 · 未知');
  answer = good(j1());
  app.clock.advance(44 * 60000);
  assert.equal((await fetchTodayWeather(app)).summary, '杭州 · 未知', 'a failure is kept too');
  assert.equal(app.requests.length, 1, 'a second call within 45 minutes makes no request');
  app.clock.advance(60000);
  assert.equal((await fetchTodayWeather(app)).summary, '杭州 · 小雨 12°C', 'after 45 minutes');
  assert.equal((await fetchTodayWeather(app, true)).summary, '杭州 · 小雨 12°C');
  assert.equal(app.requests.length, 3, 'forced');

  app.state.city = '北京';
  clearWeatherCache(app);
  assert.equal(cachedWeather(app), null);
  assert.equal((await fetchTodayWeather(app)).summary, '北京 · 小雨 12°C', 'the saved city takes effect');
  assert.equal(app.requests.length, 4);
});

test('a request without waiting: the unknown substitute and one background fetch, then the record', async () => {
  let release;
  const app = appWith('', () => new Promise((r) => (release = () => r(good(j1())))));
  assert.deepEqual(weatherForRequest(app), { summary: '未知 · 未知' });
  assert.deepEqual(weatherForRequest(app), { summary: '未知 · 未知' });
  assert.equal(app.requests.length, 1, 'one fetch while one is under way');
  const waiting = fetchTodayWeather(app);
  release();
  assert.equal((await waiting).summary, 'Hangzhou · 小雨 12°C');
  assert.deepEqual(weatherForRequest(app), { summary: 'Hangzhou · 小雨 12°C' });
  assert.equal(app.requests.length, 1);
});

test('an answer for the old city that lands after a save is not kept', async () => {
  let release;
  const app = appWith('杭州', () => new Promise((r) => (release = () => r(good(j1())))));
  const old = fetchTodayWeather(app);
  app.state.city = '北京';
  clearWeatherCache(app);
  release();
  await old;
  assert.equal(cachedWeather(app), null);
});
