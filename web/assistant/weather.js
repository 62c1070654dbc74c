// Today's weather in the user's city from a service answering in its "j1" JSON format, kept for 45
// minutes. A failure is kept too (so a dead service is not asked on every chat line) and says
// "未知": the pet would rather not know than make up fair weather.
import { tafuHttpRequest } from './http.js';
import { buildSetting } from './build-settings.js';
import { httpEnvOf } from './ai.js';

const FRESH_MS = 45 * 60000;
const TIMEOUT_MS = 7000;
const UNKNOWN = '未知';

/** The weather's page-lifetime data: the last record, when it was made, the fetch under way. */
function weatherOf(app) {
  if (!app.weather) app.weather = { record: null, at: 0, pending: null, seq: 0 };
  return app.weather;
}

const citySetting = (app) => String(app.state.city || '').trim();

/** The record when the service gave nothing usable. */
export const unknownWeather = (city) => ({ summary: `${city || UNKNOWN} · ${UNKNOWN}` });

/** The record a "j1" answer gives for the city setting `city` (may be empty); null for unusable text. */
export function readWeather(text, city) {
  let data;
  try {
    data = JSON.parse(text);
  } catch {
    return null;
  }
  if (!data || typeof data !== 'object') return null;
  const current = (data.current_condition || [])[0] || {};
  const area = (data.nearest_area || [])[0] || {};
  const first = (list) => (Array.isArray(list) && list[0] && list[0].value ? String(list[0].value).trim() : '');
  const description = first(current.lang_zh) || first(current.weatherDesc) || UNKNOWN;
  const shownCity = city || first(area.areaName) || '你所在的城市';
  const temp = current.temp_C !== undefined && current.temp_C !== null && current.temp_C !== '' ? current.temp_C : null;
  return { summary: `${shownCity} · ${description}` + (temp === null ? '' : ` ${temp}°C`) };
}

/** The cached weather record ({summary}) or null; never waits. */
export function cachedWeather(app) {
  return weatherOf(app).record;
}

/** Forgets the record (a new city was saved) and any answer still on its way for the old one. */
export function clearWeatherCache(app) {
  const w = weatherOf(app);
  w.record = null;
  w.at = 0;
  w.pending = null;
  w.seq++;
}

async function fetchNow(app) {
  const w = weatherOf(app);
  const seq = ++w.seq;
  const city = citySetting(app);
  const url = `${buildSetting('WEATHER_SERVICE_BASE')}/${encodeURIComponent(city)}?format=j1&lang=zh`;
  const result = await tafuHttpRequest(url, { method: 'GET', timeoutMs: TIMEOUT_MS }, httpEnvOf(app));
  const record = (result.ok && result.text && readWeather(result.text, city)) || unknownWeather(city);
  // A newer fetch or a save since this one started decides instead.
  if (seq === w.seq) {
    w.record = record;
    w.at = app.clock.now();
    w.pending = null;
  }
  return record;
}

/** Resolves with a weather record, never rejects. */
export async function fetchTodayWeather(app, forceRefresh = false) {
  const w = weatherOf(app);
  if (!forceRefresh) {
    if (w.record && app.clock.now() - w.at < FRESH_MS) return w.record;
    if (w.pending) return w.pending;
  }
  w.pending = fetchNow(app);
  return w.pending;
}

/**
 * The record a chat, voice or quick-reply request uses without waiting: the cached one, or, while
 * none is known, a substitute, with a fetch started in the background.
 */
export function weatherForRequest(app) {
  const w = weatherOf(app);
  if (!w.record || app.clock.now() - w.at >= FRESH_MS) fetchTodayWeather(app);
  return w.record || unknownWeather(citySetting(app));
}
