// Relay overhead: 500 sequential "http_request" calls from the page through the real host's bridge
// to a local server, against the same 500 requests made directly with libcurl on one handle.
//   node bench/services-relay.mjs     (run inside tests/e2e/desktop/run-session.sh, after a build)
// Prints the total time of each (median of 3 rounds) and their ratio, and the bridge's own round trip
// (a command that does no work) so that the services' share can be told from the web view's. Then the CalDAV figure:
// one sync of 3 calendars x 300 events from radicale, its time and the requests made.
import { spawn, execFile } from 'node:child_process';
import { createInterface } from 'node:readline';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startDesktop, startHost } from '../tests/e2e/desktop/harness.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const buildDir = join(root, process.env.TAFU_BUILD_DIR || 'build');
const benchBinary = join(buildDir, 'tests', 'host', 'tafu_services_bench');
const run = promisify(execFile);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const N = 500;

const server = spawn('python3', [join(root, 'tests', 'host', 'services', 'scripted_server.py')], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
const port = await new Promise((resolve) =>
  createInterface({ input: server.stdout }).once('line', (line) => resolve(Number(line.split(' ')[1]))),
);
const url = `http://127.0.0.1:${port}/bench`;
await fetch(`http://127.0.0.1:${port}/__routes`, {
  method: 'PUT',
  body: JSON.stringify({ 'GET /bench': { status: 200, body: '{"ok":true,"text":"塔芙"}' } }),
});

const desktop = await startDesktop();
const host = await startHost(desktop);
try {
  const bridge = [];
  const direct = [];
  const noop = [];
  for (let round = 0; round < 3; round++) {
    bridge.push(
      await host.evaluate(
        `
      const t0 = performance.now();
      for (let i = 0; i < ${N}; i++) {
        const r = await window.__TAFU_BRIDGE__.invoke('http_request', { url: ${JSON.stringify(url)}, method: 'GET', headers: {}, reqId: i });
        if (!r.ok) throw new Error('request ' + i + ' failed');
      }
      return performance.now() - t0;`,
        120000,
      ),
    );
    // The bridge's own round trip: a command that does nothing off the UI thread.
    noop.push(
      await host.evaluate(
        `
      const t0 = performance.now();
      for (let i = 0; i < ${N}; i++) await window.__TAFU_BRIDGE__.invoke('set_window_perch', { enabled: false });
      return performance.now() - t0;`,
        120000,
      ),
    );
    const { stdout } = await run(benchBinary, ['direct', url, String(N)]);
    direct.push(Number(stdout.trim()));
    await fetch(`http://127.0.0.1:${port}/__log`, { method: 'DELETE' });
  }
  const b = median(bridge);
  const d = median(direct);
  console.log(
    `relay, ${N} sequential requests: through the bridge ${b.toFixed(0)} ms (${(b / N).toFixed(2)} ms each), ` +
      `direct libcurl ${d.toFixed(0)} ms (${(d / N).toFixed(2)} ms each), ratio ${(b / d).toFixed(2)}`,
  );
  const n = median(noop);
  console.log(
    `bridge round trip alone (a command that does no work), ${N} calls: ${n.toFixed(0)} ms (${(n / N).toFixed(2)} ms each); ` +
      `relay minus that: ${((b - n) / N).toFixed(2)} ms each, ratio to direct ${((b - n) / d).toFixed(2)}`,
  );
} finally {
  await host.stop();
  await desktop.stop();
  server.kill();
}

const { stdout } = await run(benchBinary, ['caldav', '3', '300'], { timeout: 300000 });
process.stdout.write(stdout);
