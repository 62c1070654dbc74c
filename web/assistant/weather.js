// Today's weather in the user's city, cached for 45 minutes. (Being built: the signatures are fixed.)

/** The cached weather record ({summary}) or null; never waits. */
// eslint-disable-next-line no-unused-vars
export function cachedWeather(app) {
  return null;
}

/** Resolves with a weather record, never rejects. */
// eslint-disable-next-line no-unused-vars
export async function fetchTodayWeather(app, forceRefresh = false) {
  return { summary: '未知' };
}

/**
 * The record a chat, voice or quick-reply request uses without waiting: the cached one, or, while
 * none is known, a substitute, with a fetch started in the background.
 */
// eslint-disable-next-line no-unused-vars
export function weatherForRequest(app) {
  return { summary: '未知' };
}
