// Random bridge calls for soaking the real host: every command the page may send, with arguments
// that are mostly right and often wrong (missing, of another type, huge, nested, strange text), and
// names that are no command. Made in the host's page, a number of calls at a time, against loopback
// servers. Two commands are left out: "quit_app" ends the host and "pick_files_to_eat" opens a file
// dialog that waits for a person.
import { createServer } from 'node:http';
import { readFileSync, readdirSync } from 'node:fs';

/** The loopback servers the calls go to: IPv4 and IPv6, quick, slow and failing answers. */
export async function startSoakServers() {
  const serve = (req, res) => {
    req.resume();
    if (req.url.startsWith('/slow')) return setTimeout(() => res.end('{"slow":1}'), 300);
    if (req.url.startsWith('/big')) return res.end(Buffer.alloc(2 << 20, 'b'));
    if (req.url.startsWith('/error')) return res.writeHead(503).end('busy');
    if (req.url.startsWith('/reset')) return req.socket.destroy();
    if (req.method === 'PROPFIND' || req.method === 'REPORT') return res.writeHead(404).end();
    res.end('{"ok":1}');
  };
  const v4 = createServer(serve);
  const v6 = createServer(serve);
  await Promise.all([new Promise((r) => v4.listen(0, '127.0.0.1', r)), new Promise((r) => v6.listen(0, '::1', r))]);
  return {
    v4: `http://127.0.0.1:${v4.address().port}`,
    v6: `http://[::1]:${v6.address().port}`,
    async close() {
      for (const s of [v4, v6]) (s.closeAllConnections(), s.close());
    },
  };
}

/** Resident memory of a process and of all its descendants (the web view's processes), in MB. */
export function residentMb(pid) {
  const rss = (p) => {
    try {
      const m = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p}/status`, 'utf8'));
      return m ? Number(m[1]) / 1024 : 0;
    } catch {
      return 0;
    }
  };
  const children = (p) => {
    const out = [];
    try {
      for (const task of readdirSync(`/proc/${p}/task`)) {
        const list = readFileSync(`/proc/${p}/task/${task}/children`, 'utf8').trim();
        if (list) out.push(...list.split(/\s+/).map(Number));
      }
    } catch {
      // gone
    }
    return out;
  };
  let all = 0;
  for (const stack = children(pid); stack.length;) {
    const p = stack.pop();
    all += rss(p);
    stack.push(...children(p));
  }
  return { host: rss(pid), descendants: all };
}

/**
 * Runs random calls in the host's page for `ms`, `atOnce` at a time, from `seed`; resolves
 * {calls, resolved, rejected, bad, badSamples, byCommand}. `bad` counts answers that break the
 * bridge's contract: a rejection that is not a non-empty text; `badSamples` shows the first few.
 */
export function randomCalls(host, servers, { ms, seed, atOnce = 24 }) {
  return host.evaluate(
    `const servers = ${JSON.stringify({ v4: servers.v4, v6: servers.v6 })};
     let seed = ${seed >>> 0};
     // mulberry32: a plain LCG in floating point loses its low bits and falls into short cycles.
     const rand = () => {
       seed = (seed + 0x6d2b79f5) >>> 0;
       let t = Math.imul(seed ^ (seed >>> 15), seed | 1);
       t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
       return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
     };
     const int = (n) => Math.floor(rand() * n);
     const pick = (list) => list[int(list.length)];
     // Printable ASCII, Chinese, control characters, quotes and backslashes, a bidirectional
     // override, and now and then a lone surrogate (the host refuses that whole call).
     const unit = () => {
       const r = rand();
       if (r < 0.5) return 0x20 + int(0x5f);
       if (r < 0.8) return 0x4e00 + int(0x5000);
       if (r < 0.9) return int(0x20);
       if (r < 0.995) return pick([0x5c, 0x22, 0x202e, 0xfeff]);
       return 0xd800 + int(0x800);
     };
     const text = (n) => String.fromCharCode(...Array.from({ length: n }, unit));
     const bigInt = () => pick([0, 1, -1, 2 ** 31, -(2 ** 31), 2 ** 53, -(2 ** 60), 1e300, 0.5, -7.25]);
     const anything = (depth = 0) => {
       switch (int(depth > 3 ? 5 : 8)) {
         case 0: return null;
         case 1: return rand() < 0.5;
         case 2: return bigInt();
         case 3: return text(int(20));
         case 4: return pick(['', 'x'.repeat(int(100000)), text(int(2000))]);
         case 5: return Array.from({ length: int(6) }, () => anything(depth + 1));
         case 6: return Object.fromEntries(Array.from({ length: int(6) }, () => [text(int(8)), anything(depth + 1)]));
         default: return { a: { b: { c: [anything(depth + 2)] } } };
       }
     };
     const rect = () => Array.from({ length: rand() < 0.9 ? 4 : int(7) }, () => (rand() < 0.8 ? int(2000) - 200 : bigInt()));
     const url = () => pick([
       servers.v4 + '/ok', servers.v6 + '/ok', servers.v4 + '/slow', servers.v6 + '/big', servers.v4 + '/error',
       servers.v6 + '/reset', servers.v4.replace('127.0.0.1', 'localhost') + '/ok',
       servers.v4 + '\\\\@127.0.0.1:9/v1', 'http://u@127.0.0.1:9/', 'http://203.0.113.9/', 'https://127.0.0.1:9/',
       'file:///etc/passwd', 'ftp://127.0.0.1/', '', text(int(40)), servers.v4 + '/' + text(int(30)),
     ]);
     const calls = {
       set_ignore_mouse: () => ({ ignore: rand() < 0.5 }),
       set_input_region: () => ({ rects: Array.from({ length: int(rand() < 0.95 ? 8 : 80) }, rect) }),
       set_paint_area: () => ({ area: rand() < 0.3 ? null : rect() }),
       set_keyboard_wanted: () => ({ wanted: rand() < 0.5 }),
       set_window_perch: () => ({ enabled: rand() < 0.5 }),
       platform_info: () => ({}),
       http_request: () => ({
         url: url(),
         method: pick(['GET', 'POST', 'post', 'PUT', 'DELETE', 'HEAD', 'GE T', 'GET\\r\\nX: y', '', text(5)]),
         headers: rand() < 0.8
           ? Object.fromEntries(Array.from({ length: int(5) }, () => [pick(['Authorization', 'Content-Type', 'X-A', 'Host', text(6)]), text(int(30))]))
           : anything(),
         body: pick([null, undefined, '', '{"model":"m"}', text(int(3000)), 'y'.repeat(int(200000))]),
         reqId: int(1e6),
         timeout_ms: pick([undefined, undefined, 1000, 2500, 60000, 999, 60001, 1.5, '2000']),
       }),
       sync_feishu_caldav: () => ({
         user: text(int(12)),
         pass: text(int(12)),
         server: pick([undefined, '', servers.v4 + '/', servers.v6 + '/dav', 'http://203.0.113.9/', text(int(30))]),
       }),
       send_notification: () => ({
         title: text(int(rand() < 0.9 ? 40 : 120)),
         body: text(int(rand() < 0.9 ? 200 : 600)),
         about: pick(['reminder', 'meeting', 'focus', 'offwork', 'settings', text(6)]),
       }),
       read_secret: () => ({ name: pick(['aiApiKey', 'feishuCaldavPass', text(8)]) }),
       write_secret: () => ({ name: pick(['aiApiKey', 'feishuCaldavPass', text(8)]), value: pick(['', 'k-' + int(1e6), text(int(500))]) }),
       get_autostart: () => ({}),
       set_autostart: () => ({ enabled: rand() < 0.5 }),
       perform_self_update: () => ({ url: pick([servers.v4 + '/none.run', 'http://203.0.113.9/x.run', text(20)]) }),
     };
     const names = Object.keys(calls);
     // Mostly the command's own arguments; now and then one taken away, changed or added.
     const args = (name) => {
       if (!calls[name]) return anything();
       const record = calls[name]();
       const keys = Object.keys(record);
       const roll = rand();
       if (roll < 0.12 && keys.length) delete record[pick(keys)];
       else if (roll < 0.24 && keys.length) record[pick(keys)] = anything();
       else if (roll < 0.3) record[text(6)] = anything();
       else if (roll < 0.33) return anything();
       return record;
     };
     const bridge = window.__TAFU_BRIDGE__;
     const stats = { calls: 0, resolved: 0, rejected: 0, bad: 0, badSamples: [], byCommand: {} };
     const reasons = new Map();
     const end = performance.now() + ${ms};
     const lane = async () => {
       while (performance.now() < end) {
         const name = rand() < 0.04 ? pick(['no_such_command', 'quit_app ', 'QUIT_APP', text(10), '']) : pick(names);
         stats.calls++;
         stats.byCommand[name] = (stats.byCommand[name] || 0) + 1;
         const sent = args(name);
         try {
           await bridge.invoke(name, sent);
           stats.resolved++;
         } catch (e) {
           if (typeof e === 'string' && e) {
             stats.rejected++;
             const why = e.replace(/\`[^\`]*\`/g, '<name>').slice(0, 70);
             reasons.set(why, (reasons.get(why) || 0) + 1);
           }
           else if (++stats.bad <= 5) stats.badSamples.push([name, JSON.stringify(sent).slice(0, 200), typeof e, String(e).slice(0, 200)]);
         }
       }
     };
     await Promise.all(Array.from({ length: ${atOnce} }, lane));
     const known = {};
     for (const n of names) known[n] = stats.byCommand[n] || 0;
     stats.byCommand = known;
     stats.topRejections = [...reasons].sort((a, b) => b[1] - a[1]).slice(0, 8);
     return stats;`,
    ms + 120000,
  );
}
