// The page's one HTTP helper. Inside the desktop host the host's relay makes the request (no
// cross-origin limits, its own time limit); in a plain browser preview the browser's fetch does.
// Every call resolves with {ok, status, text, error}; none rejects.

const failure = (error, status = 0) => ({ ok: false, status, text: '', error: String(error || '') });

function errorText(e) {
  return e && e.message ? e.message : String(e);
}

async function viaRelay(relay, url, options) {
  try {
    const request = {
      url,
      method: options.method || 'GET',
      headers: options.headers || {},
      body: options.body ?? null,
    };
    if (Number.isFinite(options.hostTimeoutMs)) request.timeoutMs = options.hostTimeoutMs;
    const answer = await relay(request);
    const reply = answer && typeof answer === 'object' ? answer : {};
    return {
      ok: Boolean(reply.ok),
      // The relay reports 0 (or nothing) when it made no exchange of its own to report.
      status: Number(reply.status) || 200,
      text: typeof reply.text === 'string' ? reply.text : '',
      error: typeof reply.error === 'string' ? reply.error : '',
    };
  } catch (e) {
    return failure(errorText(e));
  }
}

async function viaFetch(fetchImpl, url, options) {
  const controller = new AbortController();
  const timeoutMs = Number.isFinite(options.timeoutMs) ? options.timeoutMs : 15000;
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, timeoutMs);
  try {
    const response = await fetchImpl(url, {
      method: options.method || 'GET',
      headers: options.headers || {},
      body: options.body ?? undefined,
      signal: controller.signal,
    });
    const text = await response.text();
    // A refusal names itself as the relay's does; its status and body stay for the caller.
    return { ok: response.ok, status: response.status, text, error: response.ok ? '' : 'http_err' };
  } catch (e) {
    return failure(timedOut ? 'timeout' : errorText(e));
  } finally {
    clearTimeout(timer);
  }
}

/**
 * One HTTP exchange. options: {method = 'GET', headers = {}, body = null, timeoutMs = 15000,
 * hostTimeoutMs}; `timeoutMs` applies to the browser path only. The relay keeps its own limits unless
 * `hostTimeoutMs` (1 to 60 s) asks for one of the caller's.
 */
export function tafuHttpRequest(url, options = {}, env = globalThis) {
  const desktop = env.tafuDesktop;
  if (desktop && typeof desktop.httpRequest === 'function') {
    return viaRelay((request) => desktop.httpRequest(request), url, options);
  }
  if (typeof env.fetch !== 'function') return Promise.resolve(failure('no fetch'));
  return viaFetch(env.fetch.bind(env), url, options);
}
