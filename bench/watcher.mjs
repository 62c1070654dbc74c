// The desktop watcher and the window's input region on the real host under Xvfb + openbox + xcompmgr.
//   tests/e2e/desktop/run-session.sh node bench/watcher.mjs [--seconds 60]
// Prints, for a pretend pet in a fixed square (the page's hit test replaced by a trivial one):
// - the old way, click-through toggled per hover ("set_ignore_mouse" from the cursor feed): latency
//   from a cursor move onto the pet to the window taking input (median and 95th percentile over 50
//   moves), and how many of 50 clicks made right on arrival the page received;
// - the input region ("set_input_region" around the pet): the same 50 clicks on arrival;
// - CPU time of the three watcher threads over --seconds with the cursor at rest and with it moving
//   (perching on, another window in front), and the cursor-feed evaluations per second while moving.
// Then, with the real page and the pet walking along the bottom: input-region updates per second and
// the round trip of one update through the bridge to the X server.
import { execFile } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startDesktop, startHost, frameOf, sleep, waitFor } from '../tests/e2e/desktop/harness.mjs';
import { getTodayStr } from '../web/assistant/dates.js';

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

const args = process.argv.slice(2);
const SECONDS = args.includes('--seconds') ? Number(args[args.indexOf('--seconds') + 1]) : 60;
const python = (...a) => run('/usr/bin/python3', [pointer, ...a.map(String)], { env: desktop.env, timeout: 180000 });
const CLICKS = 50;

async function clicksReceived(host) {
  await host.evaluate('window.__presses = 0');
  await python('clicks', 200, 200, 600, 600, CLICKS);
  await sleep(300);
  return host.evaluate('return window.__presses');
}

const desktop = await startDesktop();
let host = await startHost(desktop);
try {
  const frame = await frameOf(desktop, await host.windowId());
  await host.evaluate(`
    window.__presses = 0;
    window.addEventListener('pointerdown', () => window.__presses++, true);
    window.__hits = 0;
    let over = false;
    window.__legacy = true;
    window.__tafuWinHitTest = (x, y) => {
      window.__hits++;
      if (!window.__legacy) return;
      const now = x >= 100 && x < 300 && y >= 100 && y < 300;
      if (now !== over) { over = now; window.__TAFU_BRIDGE__.invoke('set_ignore_mouse', { ignore: !now }); }
    };`);
  const { stdout } = await python('latency', frame, 200, 200, 600, 600, 50);
  const times = JSON.parse(stdout);
  console.log(
    `old way: cursor onto the pet -> window takes input, ${times.length} moves: median ${quantile(times, 0.5).toFixed(1)} ms, ` +
      `95th percentile ${quantile(times, 0.95).toFixed(1)} ms`,
  );
  console.log(`old way: clicks right on arrival received: ${await clicksReceived(host)} of ${CLICKS}`);

  await host.evaluate(`window.__legacy = false;
    await window.__TAFU_BRIDGE__.invoke('set_input_region', { rects: [[100, 100, 200, 200]] });`);
  console.log(`input region: clicks right on arrival received: ${await clicksReceived(host)} of ${CLICKS}`);

  desktop.spawn('xev', ['-name', 'bench-front', '-geometry', '600x400+300+200']);
  const front = await waitFor(
    async () => (await desktop.x('xdotool', 'search', '--name', '^bench-front$')).trim(),
    'window',
  );
  await desktop.x('xdotool', 'windowactivate', '--sync', front);
  await host.invoke('set_window_perch', { enabled: true });
  await desktop.x('xdotool', 'mousemove', '1000', '700');
  await sleep(1000);
  const rest = await cpuOver(host.child.pid, SECONDS);
  console.log(`watcher CPU, % of one core, ${SECONDS} s at rest: ${JSON.stringify(rest)}`);
  const hitsBefore = await host.evaluate('return window.__hits');
  const t0 = performance.now();
  const moving = await cpuOver(host.child.pid, SECONDS, () => python('circle', SECONDS));
  const perSecond = ((await host.evaluate('return window.__hits')) - hitsBefore) / ((performance.now() - t0) / 1000);
  console.log(`watcher CPU, % of one core, ${SECONDS} s with the cursor moving: ${JSON.stringify(moving)}`);
  console.log(`cursor feed while moving (a step every 16 ms): ${perSecond.toFixed(1)} evaluations per second`);
  await host.stop();

  // The real page, the pet walking: how often the region changes and what one change costs.
  host = await startHost(desktop);
  await host.addStartScript(`
    let Engine;
    Object.defineProperty(window, 'TafuPet', {
      configurable: true,
      get: () => Engine,
      set(Base) { Engine = class extends Base { constructor(...a) { super(...a); window.__pet = this; } }; },
    });`);
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, fortuneLastDate: '${getTodayStr()}', patrolMode: 'bottom', autoChat: false }));
    location.reload();`);
  await sleep(500);
  await waitFor(
    () => host.evaluate('return !!window.__pet && !window.__pet.isAirborne && window.__pet.y > 700', 2000),
    'the pet',
    30000,
  );
  await desktop.x('xdotool', 'mousemove', '5', '5');
  const walk = await host.evaluate(
    `
    const pet = window.__pet, desk = window.tafuDesktop, send = desk.setInputRegion;
    const trips = [];
    let updates = 0;
    desk.setInputRegion = (rects) => {
      updates++;
      const t = performance.now();
      window.__TAFU_BRIDGE__.invoke('set_input_region', { rects }).then(() => trips.push(performance.now() - t));
    };
    let walking = 0, frames = 0;
    const start = performance.now();
    while (performance.now() - start < 10000) {
      if (!pet.isWalking) { pet.walkTargetX = pet.x < 640 ? 1100 : 180; pet.walkTimer = 0; }
      await new Promise((r) => requestAnimationFrame(r));
      frames++;
      if (pet.isWalking) walking++;
    }
    desk.setInputRegion = send;
    const s = (performance.now() - start) / 1000;
    trips.sort((a, b) => a - b);
    return { perSecond: updates / s, framesPerSecond: frames / s, walkingShare: walking / frames,
      median: trips[Math.floor(trips.length / 2)], p95: trips[Math.floor(trips.length * 0.95)] };`,
    30000,
  );
  console.log(
    `input region while the pet walks (${(walk.walkingShare * 100).toFixed(0)} % of frames walking, ` +
      `${walk.framesPerSecond.toFixed(1)} frames/s): ${walk.perSecond.toFixed(1)} updates per second; ` +
      `round trip page -> host -> X server per update: median ${walk.median.toFixed(2)} ms, 95th percentile ${walk.p95.toFixed(2)} ms`,
  );
} finally {
  await host.stop();
  await desktop.stop();
}
