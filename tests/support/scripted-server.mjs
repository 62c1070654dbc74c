// A scripted HTTP server on loopback for tests: it records every request and answers each by the
// first matching rule of its script, the way an outside service would (OpenAI-compatible chat
// completions, embeddings, a weather service, an update site). It answers CORS, preflight included,
// so a page in browser preview can call it with fetch.
import { createServer } from 'node:http';

/**
 * rules: a list of {method?, path (string, or RegExp on the path with its query), status = 200,
 * headers?, body (string, Buffer (sent as bytes) or JSON value, or a function (request) => answer), delayMs?}. A function
 * body may return {status, body, headers, delayMs} to decide per request. Unmatched requests get 404.
 */
export async function startScriptedServer(rules = []) {
  const requests = [];
  let script = rules;
  const server = createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', async () => {
      const cors = {
        'Access-Control-Allow-Origin': req.headers.origin || '*',
        'Access-Control-Allow-Headers': req.headers['access-control-request-headers'] || '*',
        'Access-Control-Allow-Methods': 'GET, POST, PUT, DELETE, OPTIONS',
        'Access-Control-Max-Age': '600',
      };
      if (req.method === 'OPTIONS') {
        res.writeHead(204, cors).end();
        return;
      }
      const body = Buffer.concat(chunks);
      const request = {
        method: req.method,
        path: req.url,
        headers: req.headers,
        body: body.toString('utf8'),
        raw: body,
      };
      try {
        request.json = JSON.parse(request.body);
      } catch {
        request.json = undefined;
      }
      requests.push(request);
      const rule = script.find(
        (r) =>
          (!r.method || r.method === req.method) &&
          (r.path instanceof RegExp ? r.path.test(req.url) : r.path === req.url.split('?')[0]),
      );
      if (!rule) {
        res.writeHead(404, cors).end('not scripted');
        return;
      }
      let answer = { status: rule.status ?? 200, body: rule.body, headers: rule.headers, delayMs: rule.delayMs };
      if (typeof rule.body === 'function') answer = { ...answer, ...(await rule.body(request)) };
      if (answer.delayMs) await new Promise((r) => setTimeout(r, answer.delayMs));
      const binary = Buffer.isBuffer(answer.body);
      const text = binary || typeof answer.body === 'string' ? answer.body : JSON.stringify(answer.body ?? '');
      const type = binary
        ? 'application/octet-stream'
        : typeof answer.body === 'string'
          ? 'text/plain; charset=utf-8'
          : 'application/json';
      if (res.destroyed) return;
      res.writeHead(answer.status ?? 200, { 'Content-Type': type, ...cors, ...(answer.headers || {}) });
      res.end(text);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    requests,
    /** Replaces the script; the recorded requests stay. */
    setScript(next) {
      script = next;
    },
    close() {
      server.closeAllConnections();
      return new Promise((r) => server.close(r));
    },
  };
}

/** The body of an OpenAI-compatible chat completion answering `content`. */
export function chatCompletion(content) {
  return { id: 'test', object: 'chat.completion', choices: [{ index: 0, message: { role: 'assistant', content } }] };
}
