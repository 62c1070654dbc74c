// The desktop watcher on the real host under Xvfb + openbox + xcompmgr.
//   tests/e2e/desktop/run-session.sh node bench/watcher.mjs
// Prints: latency from a cursor move onto the pet to the window taking input (median and 95th
// percentile over 50 moves); CPU time of the three watcher threads over 60 s with the cursor at rest
// and over 60 s with it moving, perching on and another window in front.
// The page's hit test is replaced by a trivial one (a pretend pet in a fixed square), so the figures
// are those of the host's path: watcher, hook evaluation, "set_ignore_mouse", input shape.
import { execFile } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startDesktop, startHost, frameOf, sleep, waitFor } from '../tests/e2e/desktop/harness.mjs';

const run = promisify(execFile);
const pointer = join(dirname(fileURLToPath(import.meta.url)), 'watcher-pointer.py');
const TICKS_PER_SECOND = 100; // USER_HZ on Linux
const WATCHERS = ['tafu-hit-test', 'tafu-foreground', 'tafu-keys'];

const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))];

function watcherTicks(pid) {
  const ticks = {};
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    const name = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
    if (!WATCHERS.includes(name)) continue;
    const fields = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8').split(') ')[1].split(' ');
    ticks[name] = Number(fields[11]) + Number(fields[12]); // utime + stime
  }
  return ticks;
}

async function cpuOver(pid, seconds, during) {
  const before = watcherTicks(pid);
  const t0 = performance.now();
  await Promise.all([sleep(seconds * 1000), during?.()]);
  const elapsed = (performance.now() - t0) / 1000;
  const after = watcherTicks(pid);
  return Object.fromEntries(
    WATCHERS.map((name) => [name, (((after[name] - before[name]) / TICKS_PER_SECOND / elapsed) * 100).toFixed(3)]),
  );
}

const desktop = await startDesktop();
const host = await startHost(desktop);
try {
  const frame = await frameOf(desktop, await host.windowId());
  await host.evaluate(`
    let over = false;
    window.__tafuWinHitTest = (x, y) => {
      const now = x >= 100 && x < 300 && y >= 100 && y < 300;
      if (now !== over) { over = now; window.__TAFU_BRIDGE__.invoke('set_ignore_mouse', { ignore: !now }); }
    };`);
  const { stdout } = await run(
    '/usr/bin/python3',
    [pointer, 'latency', String(frame), '200', '200', '600', '600', '50'],
    {
      env: desktop.env,
      timeout: 120000,
    },
  );
  const times = JSON.parse(stdout);
  console.log(
    `cursor onto the pet -> window takes input, ${times.length} moves: median ${quantile(times, 0.5).toFixed(1)} ms, ` +
      `95th percentile ${quantile(times, 0.95).toFixed(1)} ms (watcher period 50 ms)`,
  );

  desktop.spawn('xev', ['-name', 'bench-front', '-geometry', '600x400+300+200']);
  const front = await waitFor(
    async () => (await desktop.x('xdotool', 'search', '--name', '^bench-front$')).trim(),
    'window',
  );
  await desktop.x('xdotool', 'windowactivate', '--sync', front);
  await host.invoke('set_window_perch', { enabled: true });
  await desktop.x('xdotool', 'mousemove', '1000', '700');
  await sleep(1000);
  const rest = await cpuOver(host.child.pid, 60);
  console.log(`watcher CPU, % of one core, 60 s at rest: ${JSON.stringify(rest)}`);
  const moving = await cpuOver(host.child.pid, 60, () =>
    run('/usr/bin/python3', [pointer, 'circle', '60'], { env: desktop.env, timeout: 90000 }),
  );
  console.log(`watcher CPU, % of one core, 60 s with the cursor moving: ${JSON.stringify(moving)}`);
} finally {
  await host.stop();
  await desktop.stop();
}
