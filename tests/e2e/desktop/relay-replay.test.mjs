// The real host through a long mixed sequence of relay calls, as a page makes them: IPv4 and IPv6
// loopback, localhost, slow answers, a 200 MB answer and a compressed bomb refused, redirects, errors,
// dropped connections, and addresses the address rule refuses. Each outcome is the one its kind
// gives, nothing reaches the server a refused address would have reached, and the host ends alive
// with no reply left waiting. A web-view reply released off the UI thread stops the test host.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { isDeepStrictEqual } from 'node:util';
import { gzipSync } from 'node:zlib';
import { startDesktop, startHost } from './harness.mjs';

const CALLS = 4000;
const AT_ONCE = 16;

let desktop, host, v4, v6, recorder;
const arrivedAtRecorder = [];
const bomb = gzipSync(Buffer.alloc(64 << 20));

function serve(req, res) {
  const path = req.url;
  req.resume();
  if (path === '/ok' || path === '/echo') return res.end('{"ok":1}');
  if (path === '/slow') return setTimeout(() => res.end('{"slow":1}'), 400);
  if (path === '/to-ok') return res.writeHead(302, { Location: '/ok' }).end();
  if (path === '/to-user-info')
    return res.writeHead(302, { Location: `http://u@127.0.0.1:${recorder.address().port}/ok` }).end();
  if (path === '/error') return res.writeHead(500).end('oops');
  if (path === '/empty') return res.writeHead(204).end();
  if (path === '/reset') return req.socket.destroy();
  if (path === '/bomb') return res.writeHead(200, { 'Content-Encoding': 'gzip' }).end(bomb);
  if (path === '/huge') {
    // 200 MB in 1 MB pieces, as fast as the relay takes them, until it hangs up.
    const piece = Buffer.alloc(1 << 20, 'x');
    let sent = 0;
    res.writeHead(200, { 'Content-Length': String(200 * piece.length) });
    const more = () => {
      while (sent < 200 && !res.destroyed) {
        sent++;
        if (!res.write(piece)) return res.once('drain', more);
      }
      if (!res.destroyed) res.end();
    };
    res.on('close', () => (sent = 200));
    return more();
  }
  res.writeHead(404).end();
}

const listen = (server, host) => new Promise((resolve) => server.listen(0, host, resolve));

before(async () => {
  v4 = createServer(serve);
  v6 = createServer(serve);
  recorder = createServer((req, res) => {
    arrivedAtRecorder.push(req.url);
    res.end('{"ok":1}');
  });
  await Promise.all([listen(v4, '127.0.0.1'), listen(v6, '::1'), listen(recorder, '127.0.0.1')]);
  desktop = await startDesktop();
  host = await startHost(desktop);
});

after(async () => {
  await host?.stop();
  await desktop?.stop();
  for (const server of [v4, v6, recorder]) (server?.closeAllConnections?.(), server?.close());
});

test(`${CALLS} mixed relay calls: each answered as its kind, the host alive, no reply left waiting`, async () => {
  const p4 = v4.address().port;
  const p6 = v6.address().port;
  const pr = recorder.address().port;
  const closed = createServer();
  await listen(closed, '127.0.0.1');
  const pClosed = closed.address().port;
  await new Promise((resolve) => closed.close(resolve));
  const ok = { ok: true, status: 200, text: '{"ok":1}\n', error: '' };
  const refused = { ok: false, status: 0, text: '', error: 'bad_url' };
  const failed = { ok: false, status: 0, text: '', error: 'http_err' };
  // [kind, the call's arguments, its outcome]
  const kinds = [
    ['IPv4', { url: `http://127.0.0.1:${p4}/ok`, method: 'GET', headers: {} }, ok],
    ['IPv6', { url: `http://[::1]:${p6}/ok`, method: 'GET', headers: {} }, ok],
    ['localhost', { url: `http://localhost:${p4}/ok`, method: 'GET', headers: {} }, ok],
    [
      'POST with a key',
      { url: `http://[::1]:${p6}/echo`, method: 'POST', headers: { Authorization: 'Bearer k' }, body: '{"a":"塔芙"}' },
      ok,
    ],
    ['slow', { url: `http://127.0.0.1:${p4}/slow`, method: 'GET', headers: {} }, { ...ok, text: '{"slow":1}\n' }],
    ['200 MB refused', { url: `http://127.0.0.1:${p4}/huge`, method: 'GET', headers: {} }, failed],
    ['bomb refused', { url: `http://[::1]:${p6}/bomb`, method: 'GET', headers: {} }, failed],
    ['redirect', { url: `http://[::1]:${p6}/to-ok`, method: 'GET', headers: {} }, ok],
    ['redirect to user info', { url: `http://127.0.0.1:${p4}/to-user-info`, method: 'GET', headers: {} }, refused],
    ['500', { url: `http://127.0.0.1:${p4}/error`, method: 'GET', headers: {} }, { ...failed, status: 500 }],
    ['204', { url: `http://[::1]:${p6}/empty`, method: 'GET', headers: {} }, failed],
    ['reset', { url: `http://127.0.0.1:${p4}/reset`, method: 'GET', headers: {} }, failed],
    ['closed port', { url: `http://127.0.0.1:${pClosed}/`, method: 'GET', headers: {} }, failed],
    [
      'backslash before user info',
      {
        url: `http://127.0.0.1:${p4}\\@127.0.0.1:${pr}/v1/chat/completions`,
        method: 'POST',
        headers: { Authorization: 'Bearer secret' },
        body: '{}',
      },
      refused,
    ],
    ['plain http elsewhere', { url: 'http://203.0.113.7/v1', method: 'GET', headers: {} }, refused],
    ['user info', { url: `http://u:p@127.0.0.1:${pr}/`, method: 'GET', headers: {} }, refused],
    ['headers not an object', { url: `http://127.0.0.1:${p4}/ok`, method: 'GET', headers: [] }, 'rejected'],
  ];
  const started = performance.now();
  const outcomes = await host.evaluate(
    `const kinds = ${JSON.stringify(kinds.map(([, args]) => args))};
     let seed = 20270105;
     // mulberry32: a plain LCG in floating point loses its low bits and falls into short cycles.
     const rand = () => {
       seed = (seed + 0x6d2b79f5) >>> 0;
       let t = Math.imul(seed ^ (seed >>> 15), seed | 1);
       t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
       return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
     };
     const order = Array.from({ length: ${CALLS} }, () => Math.floor(rand() * kinds.length));
     const bridge = window.__TAFU_BRIDGE__;
     const outcomes = new Array(order.length);
     let next = 0;
     const lane = async () => {
       while (next < order.length) {
         const i = next++;
         try {
           outcomes[i] = [order[i], await bridge.invoke('http_request', kinds[order[i]])];
         } catch (e) {
           outcomes[i] = [order[i], typeof e === 'string' && e ? 'rejected' : 'bad rejection'];
         }
       }
     };
     await Promise.all(Array.from({ length: ${AT_ONCE} }, lane));
     return outcomes;`,
    280000,
  );
  const took = Math.round(performance.now() - started);
  const wrong = outcomes.filter(([k, got]) => !isDeepStrictEqual(got, kinds[k][2]));
  assert.deepEqual(
    wrong.slice(0, 5).map(([k, got]) => [kinds[k][0], got]),
    [],
    `every call answered as its kind (${wrong.length} of ${CALLS} not, in ${took} ms)`,
  );
  const seen = new Set(outcomes.map(([k]) => k));
  assert.equal(seen.size, kinds.length, 'every kind ran');
  assert.deepEqual(arrivedAtRecorder, [], 'nothing reached the server behind a refused address');
  assert.equal(host.child.exitCode, null, `the host is alive: ${host.stderr.slice(-400)}`);
  assert.equal(await host.waitingReplies(), 0, 'no reply is left waiting');
  assert.doesNotMatch(host.stderr, /off the UI thread/);
  assert.deepEqual(await host.invoke('set_window_perch', { enabled: false }), { ok: true, value: null });
});
