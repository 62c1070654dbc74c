// Memory over a long run: the real host on a virtual desktop, the pet left alone (the pointer passing
// over it twice a minute) or put through a scripted day, and what its web process keeps.
//   node bench/memory-soak.mjs [--minutes 60] [--every 5] [--day [--only chat,sync,panel,bubble,effect,game]] [--speed 10]
//                              [--host-env NAME=VALUE ...]
// (run inside tests/e2e/desktop/run-session.sh, after a build)
// Every 10 s it reads the private dirty memory (smaps_rollup) of each process of the host's tree: PSS
// and RSS swing with what the other WebKit processes share, dirty private pages do not. Every --every
// minutes it prints the low point of the web process since the last line (the garbage collector
// makes a sawtooth; the lows are what is kept), the host's and the network process's, and the page's
// own counts: elements in the document, live timers and listeners, the JavaScript heap where the
// page process answers it. At the end: the lows' growth after the first 15 minutes, in % and per hour.
// --day: a scripted working day, its hours --speed times faster (the page's timers and Date run
// that much faster; frames stay real): panels opened and closed, 50 chat turns against a scripted
// server on loopback, clicks and their bubbles, effects, a jump-rope game, a calendar sync every
// 5 minutes of the day against radicale.
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { KEEP_PET_SCRIPT, hostBinary, startDesktop, startHost, sleep, waitFor } from '../tests/e2e/desktop/harness.mjs';
import { getTodayStr } from '../web/assistant/dates.js';
import { COUNT_SCRIPT, fastClockScript } from './memory-soak-page.mjs';
import { startDay } from './memory-soak-day.mjs';

const option = (name) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : undefined;
};
const arg = (name, fallback) => (option(name) === undefined ? fallback : Number(option(name)));
const MINUTES = arg('minutes', 60);
const EVERY = arg('every', 5);
const DAY = process.argv.includes('--day');
const SPEED = DAY ? arg('speed', 10) : 1;
const SAMPLE_MS = 10000;
// Environment for the host and its web view's processes (to try allocator and web view settings).
const hostEnv = {};
process.argv.forEach((a, i) => {
  if (a === '--host-env') {
    const [k, ...v] = process.argv[i + 1].split('=');
    hostEnv[k] = v.join('=');
  }
});
const SETTLED_MINUTE = 15;

function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const f = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) };
  } catch {
    return null;
  }
}
const comm = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};
function children(pid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    if (stat(Number(entry))?.ppid === pid) out.push(Number(entry));
  }
  return out;
}
const tree = (pid) => [pid, ...children(pid).flatMap(tree)];
const privateDirtyMiB = (pid) => {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(/^Private_Dirty:\s+(\d+)/m.exec(text)?.[1] || 0) / 1024;
  } catch {
    return 0;
  }
};
// The host's processes by role: WebKit names its web and network processes (comm keeps 15 chars).
// `webTicks`: the web process's processor time so far, in clock ticks.
function memoryByRole(hostPid) {
  const out = { host: 0, web: 0, network: 0, webTicks: 0 };
  for (const pid of tree(hostPid)) {
    const name = pid === hostPid ? 'host' : comm(pid);
    const role = name === 'host' ? 'host' : /WebProc/.test(name) ? 'web' : /Network/.test(name) ? 'network' : null;
    if (role) out[role] += privateDirtyMiB(pid);
    if (role === 'web') out.webTicks += stat(pid)?.ticks ?? 0;
  }
  return out;
}
const TICKS_PER_SECOND = 100;
const column = (value, width, digits = 1) =>
  (value === undefined || value === null
    ? '-'
    : typeof value === 'number'
      ? value.toFixed(digits)
      : String(value)
  ).padStart(width);

// Least-squares slope of ys over xs.
function slope(xs, ys) {
  const n = xs.length;
  const mx = xs.reduce((a, v) => a + v, 0) / n;
  const my = ys.reduce((a, v) => a + v, 0) / n;
  let num = 0;
  let den = 0;
  for (let i = 0; i < n; i++) {
    num += (xs[i] - mx) * (ys[i] - my);
    den += (xs[i] - mx) ** 2;
  }
  return den ? num / den : 0;
}

// The page's JavaScript heap comes from a benchmark extension of the web process, which the host loads
// from beside its program: a copy of the test host under a prefix of its own gets it with the
// shipped extension.
function hostWithHeapProbe() {
  const build = dirname(dirname(hostBinary()));
  const probe = join(build, 'bench', 'libtafu_js_heap_probe.so');
  const shipped = join(build, 'lib', 'tafu-pet', 'web-extensions', 'libtafu_page_process.so');
  if (!existsSync(probe) || !existsSync(shipped)) return null;
  const prefix = mkdtempSync(join(tmpdir(), 'tafu-soak-host-'));
  const extensions = join(prefix, 'lib', 'tafu-pet', 'web-extensions');
  mkdirSync(join(prefix, 'bin'));
  mkdirSync(extensions, { recursive: true });
  copyFileSync(hostBinary(), join(prefix, 'bin', 'tafu-pet-testhost'));
  copyFileSync(shipped, join(extensions, 'libtafu_page_process.so'));
  copyFileSync(probe, join(extensions, 'libtafu_js_heap_probe.so'));
  return {
    binary: join(prefix, 'bin', 'tafu-pet-testhost'),
    remove: () => rmSync(prefix, { recursive: true, force: true }),
  };
}

const probed = hostWithHeapProbe();
const desktop = await startDesktop({ width: 1280, height: 800 });
await desktop.x('xdotool', 'mousemove', '3', '3');
const day = DAY ? await startDay() : null;
const host = await startHost(desktop, {
  env: { ...hostEnv, ...(day?.hostEnv ?? {}) },
  ...(probed ? { binary: probed.binary } : {}),
});
let stopping = false;
const stop = async () => {
  stopping = true;
  await host.stop();
  await day?.stop();
  await desktop.stop();
  probed?.remove();
};
process.on('SIGINT', () => stop().then(() => process.exit(130)));
try {
  await host.addStartScript(KEEP_PET_SCRIPT);
  await host.addStartScript(COUNT_SCRIPT);
  if (SPEED !== 1) await host.addStartScript(fastClockScript(SPEED));
  if (day) await host.addStartScript(day.startScript);
  // The second start of the day: no unboxing, no morning fortune.
  const stored = {
    hasUnboxed: true,
    fortuneLastDate: getTodayStr(),
    patrolMode: 'stay',
    autoChat: true,
    userName: '小林',
    ...(day?.stored ?? {}),
  };
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', ${JSON.stringify(JSON.stringify(stored))});
    location.reload();`);
  await sleep(500);
  await waitFor(
    () => host.evaluate('return !!window.__pet && !window.__pet.isAirborne', 2000),
    'the pet to land',
    30000,
  );
  const t0 = performance.now();
  const minute = () => (performance.now() - t0) / 60000;

  // The pointer passes over the pet twice a minute, as a user's does now and then.
  const passes = (async () => {
    while (!stopping && minute() < MINUTES) {
      await sleep(30000);
      if (stopping) break;
      try {
        const [x, y] = await host.evaluate('return [Math.round(window.__pet.x), Math.round(window.__pet.y - 60)]');
        await desktop.x('xdotool', 'mousemove', String(x - 80), String(y), 'sleep', '0.3');
        await desktop.x('xdotool', 'mousemove', String(x), String(y), 'sleep', '1');
        await desktop.x('xdotool', 'mousemove', String(x + 200), '3');
      } catch {
        // the page is busy or gone: the next pass tries again
      }
    }
  })();
  const dayRun = day
    ? day.run({
        evaluate: (body) => host.evaluate(body, 40000),
        minute,
        minutes: MINUTES,
        speed: SPEED,
        stopped: () => stopping,
        only: option('only')?.split(','),
      })
    : null;

  console.log(
    `${DAY ? `scripted day at ${SPEED}× clock` : 'left alone'}, ${MINUTES} min; private dirty MiB (lows per ${EVERY} min); page counts at the line`,
  );
  console.log('minute    web   host network  web-cpu%  elements timers listeners js-heap js-held');
  const lows = []; // [minute, web low]
  const roles = ['web', 'host', 'network'];
  let windowLow = Object.fromEntries(roles.map((k) => [k, Infinity]));
  let nextLine = EVERY;
  let lastTicks = memoryByRole(host.child.pid).webTicks;
  let lastLineAt = performance.now();
  while (minute() < MINUTES) {
    await sleep(SAMPLE_MS);
    if (host.child.exitCode !== null || host.child.signalCode !== null) throw new Error('the host exited');
    const m = memoryByRole(host.child.pid);
    for (const k of roles) windowLow[k] = Math.min(windowLow[k], m[k]);
    if (minute() >= nextLine) {
      let counts = {};
      try {
        counts = await host.evaluate('return window.__tafuCounts()', 10000);
      } catch {
        // a busy page: the line shows memory only
      }
      const at = Math.round(minute());
      const cpu = (100 * (m.webTicks - lastTicks)) / TICKS_PER_SECOND / ((performance.now() - lastLineAt) / 1000);
      lastTicks = m.webTicks;
      lastLineAt = performance.now();
      lows.push([at, windowLow.web]);
      console.log(
        [
          column(at, 6, 0),
          column(windowLow.web, 6),
          column(windowLow.host, 6),
          column(windowLow.network, 7),
          column(cpu, 9),
          column(counts.elements, 9, 0),
          column(counts.timers, 6, 0),
          column(counts.listeners, 9, 0),
          column(counts.jsHeapMiB, 7),
          column(counts.jsHeldMiB, 7),
        ].join(' '),
      );
      windowLow = Object.fromEntries(roles.map((k) => [k, Infinity]));
      nextLine += EVERY;
    }
  }
  stopping = true;
  await passes;
  if (dayRun) console.log(`day: ${JSON.stringify(await dayRun)}`);
  const settled = lows.filter(([at]) => at >= SETTLED_MINUTE);
  if (settled.length >= 2) {
    const first = settled[0][1];
    const last = Math.min(...settled.slice(-2).map(([, v]) => v));
    const perHour = slope(
      settled.map(([at]) => at / 60),
      settled.map(([, v]) => v),
    );
    console.log(
      `web process lows after minute ${settled[0][0]}: ${first.toFixed(1)} → ${last.toFixed(1)} MiB ` +
        `(${(((last - first) / first) * 100).toFixed(1)} %), fitted ${perHour.toFixed(1)} MiB per hour`,
    );
  }
} finally {
  await stop();
}
