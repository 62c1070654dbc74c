// Hostile input in the real host: through the relay a 200 MB body, a 1 MB gzip answer that inflates
// to 1 GiB and 1,000 concurrent calls; posted raw to the bridge's message handler an argument record
// of 100,000 members and a message nested 50,000 levels deep.
//   node bench/services-limits.mjs [big|bomb|many|wide|deep]   (inside
//   tests/e2e/desktop/run-session.sh, after a build; without an argument, all of them)
// For each, a fresh host; prints the page's result, the peak resident memory of the host and of its
// web process (VmHWM), the longest stall of the host's UI thread (its test probe: on the wall clock,
// and in the thread's own processor time, which other load on the machine does not stretch), the
// longest round trip of a no-op bridge command meanwhile and the page's longest event-loop gap.
import { spawn } from 'node:child_process';
import { createWriteStream, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createInterface } from 'node:readline';
import { join, dirname } from 'node:path';
import { pipeline } from 'node:stream/promises';
import { Readable } from 'node:stream';
import { fileURLToPath } from 'node:url';
import { createGzip, constants } from 'node:zlib';
import { startDesktop, startHost } from '../tests/e2e/desktop/harness.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const work = mkdtempSync(join(tmpdir(), 'tafu-limits-'));
const bomb = join(work, 'bomb.gz');

// 1 GiB of zeros, compressed as it is made (never whole in memory).
const zeros = Buffer.alloc(1 << 20);
await pipeline(
  Readable.from(
    (function* () {
      for (let i = 0; i < 1024; i++) yield zeros;
    })(),
  ),
  createGzip({ level: constants.Z_BEST_COMPRESSION }),
  createWriteStream(bomb),
);

const server = spawn('python3', [join(root, 'tests', 'host', 'services', 'scripted_server.py')], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
const port = await new Promise((resolve) =>
  createInterface({ input: server.stdout }).once('line', (line) => resolve(Number(line.split(' ')[1]))),
);
const base = `http://127.0.0.1:${port}`;
await fetch(`${base}/__routes`, {
  method: 'PUT',
  body: JSON.stringify({
    'GET /big': { filler: 200 * 1000 * 1000 },
    'GET /bomb': { file: bomb, headers: { 'Content-Encoding': 'gzip' } },
    'GET /small': { status: 200, body: '{"ok":true,"text":"塔芙"}' },
  }),
});

// Peak resident memory in MB of a process and of each of its descendants, by name.
function peaks(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const out = [];
  const visit = (p) => {
    try {
      const status = readFileSync(`/proc/${p}/status`, 'utf8');
      const name = /^Name:\s+(.*)$/m.exec(status)[1];
      const hwm = Number(/^VmHWM:\s+(\d+)/m.exec(status)?.[1] ?? 0) / 1024;
      out.push(`${name} ${hwm.toFixed(0)} MB`);
    } catch {
      return;
    }
    for (const [child, parent] of parents) if (parent === p) visit(child);
  };
  visit(pid);
  return out.join(', ');
}

// In the page: an expression whose value is a promise of an array of result records.
const relayCalls = (calls) =>
  `Promise.all(${JSON.stringify(calls)}.map((url, i) =>
    bridge.invoke('http_request', { url, method: 'GET', headers: {}, reqId: i })
      .then((v) => ({ ok: v && v.ok, error: v && v.error, errorType: typeof (v && v.error), length: v && typeof v.text === 'string' ? v.text.length : -1 }),
            (e) => ({ rejected: true, errorType: typeof e, error: String(e).slice(0, 80) }))))`;
const rawPost = (message) =>
  `window.webkit.messageHandlers.tafuBridge.postMessage(${message}).then((answer) => [JSON.parse(answer)])`;

async function scenario(name, work, count = 1) {
  const desktop = await startDesktop();
  const host = await startHost(desktop);
  try {
    await host.stall('start');
    const r = await host.evaluate(
      `
      const bridge = window.__TAFU_BRIDGE__;
      let done = false, longestRoundTrip = 0, longestGap = 0;
      const probe = (async () => {
        while (!done) {
          const t = performance.now();
          await bridge.invoke('set_window_perch', { enabled: false });
          longestRoundTrip = Math.max(longestRoundTrip, performance.now() - t);
          await new Promise((r) => setTimeout(r, 5));
        }
      })();
      const gaps = (async () => {
        let last = performance.now();
        while (!done) {
          await new Promise((r) => setTimeout(r, 0));
          const now = performance.now();
          longestGap = Math.max(longestGap, now - last);
          last = now;
        }
      })();
      await new Promise((r) => setTimeout(r, 300));
      const t0 = performance.now();
      const results = await ${work};
      const elapsed = performance.now() - t0;
      await new Promise((r) => setTimeout(r, 300));
      done = true;
      await probe;
      await gaps;
      const first = results[0];
      return { elapsed, longestRoundTrip, longestGap, first, failed: results.filter((x) => !x.ok).length };`,
      300000,
    );
    const uiStall = await host.stall('read');
    console.log(
      `${name}: ${r.elapsed.toFixed(0)} ms; result ${JSON.stringify(r.first)}` +
        (count > 1 ? ` (${r.failed} of ${count} failed)` : '') +
        `; longest UI-thread stall ${uiStall.wall.toFixed(0)} ms (its processor time ${uiStall.cpu.toFixed(0)} ms), ` +
        `longest bridge round trip ${r.longestRoundTrip.toFixed(0)} ms, ` +
        `longest page gap ${r.longestGap.toFixed(0)} ms; peak RSS: ${peaks(host.child.pid)}`,
    );
  } finally {
    await host.stop();
    await desktop.stop();
  }
}

const scenarios = {
  big: () => scenario('200 MB body', relayCalls([`${base}/big`])),
  bomb: () => scenario('gzip bomb (1 MB inflating to 1 GiB)', relayCalls([`${base}/bomb`])),
  many: () => scenario('1,000 concurrent calls', relayCalls(Array.from({ length: 1000 }, () => `${base}/small`)), 1000),
  wide: () =>
    scenario(
      'raw argument record of 100,000 members',
      rawPost(
        `JSON.stringify({ command: 'set_window_perch', args: Object.fromEntries(Array.from({ length: 100000 }, (_, i) => ['m' + i, i])) })`,
      ),
    ),
  deep: () =>
    scenario(
      'raw message 50,000 levels deep',
      rawPost(`'{"command":"set_window_perch","args":{"x":' + '['.repeat(50000) + ']'.repeat(50000) + '}}'`),
    ),
};
const named = process.argv.slice(2);
try {
  for (const name of named.length ? named : Object.keys(scenarios)) await scenarios[name]();
} finally {
  server.kill();
  rmSync(work, { recursive: true, force: true });
}
