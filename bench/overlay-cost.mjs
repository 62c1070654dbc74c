// What the overlay costs at rest, against the platform's floor and a bare reference overlay in the
// same run.
//   node bench/overlay-cost.mjs [--rounds 3] [--seconds 20] [--host-env NAME=VALUE ...] [--only calm,reference]
//                               [--screen 1280x800]
// (run inside tests/e2e/desktop/run-session.sh for a keyring)
// Each subject gets a fresh virtual desktop (Xvfb + openbox + xcompmgr). The floor ("native floor")
// is a program with no web view (bench/native_overlay.cpp): the pet's window setup, a pet-sized shape
// drawn with cairo 30 times a second and only its box redrawn. The others run the real test host. The
// reference is the same host and window with a page of one full-window canvas that clears and draws
// a small shape 30 times a second; "tiny canvas" draws the same 30 times a second into a 12 px
// canvas placed by a transform, the least a page that draws at all pays. The pet runs calm
// (standing, no spontaneous poses), asleep, and walking, its web view covering only the pet; each also
// with the canvas and the web view covering the whole window ("full canvas", the former renderer) for
// comparison, and with the window itself following what the page shows ("follow window", as under
// XWayland) instead of covering the work area; the pet is measured once the sound its greeting opened
// has closed, as it is at rest all day. TAFU_TEST_FRAME_PATH=gpu in --host-env measures the GPU frame
// path (on this machine, on the software rasterizer). --screen sets the desktop's size.
// Measured: processor time of the host's process tree + the X server + the compositor over the
// sample, and the proportional set size (PSS) of the host's process tree at the end. Subjects are
// interleaved over the rounds; the figures are medians, their multiples of the native floor on the
// same kind of window, and ratios to the reference. For the pet also the page's own time per drawn
// frame (its steps and drawing, "page ms") and the frames it drew a second.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { KEEP_PET_SCRIPT, hostBinary, startDesktop, startHost, sleep, waitFor } from '../tests/e2e/desktop/harness.mjs';
import { getTodayStr } from '../web/assistant/dates.js';

const option = (name) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : undefined;
};
const arg = (name, fallback) => (option(name) === undefined ? fallback : Number(option(name)));
const ROUNDS = arg('rounds', 3);
// Environment for every host (to try the web view's switches), and a choice of subjects.
const hostEnv = {};
process.argv.forEach((a, i) => {
  if (a === '--host-env') {
    const [k, ...v] = process.argv[i + 1].split('=');
    hostEnv[k] = v.join('=');
  }
});
const only = option('only')?.split(',') ?? null;
const SECONDS = arg('seconds', 20);
const [SCREEN_WIDTH, SCREEN_HEIGHT] = (option('screen') ?? '1280x800').split('x').map(Number);
// GTK 3 paints an X window through a pixmap of its size made for each frame. Xvfb keeps pixmaps in
// its own heap, and whether freeing one gives the pages back to the system depends on where the heap
// stands: from one fresh Xvfb to the next, the same page cost the X server 6 % or 65 % of a core.
// Fixed allocator thresholds keep every desktop in the first state, as a real X server, with its
// pixmaps in video memory, would be.
const X_SERVER_ENV = { MALLOC_TRIM_THRESHOLD_: '536870912', MALLOC_MMAP_THRESHOLD_: '536870912' };
const TICK = 100; // clock ticks per second of /proc/<pid>/stat on Linux
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The reference page: the app page stops loading at once and gets one full-window canvas instead.
// With a size, the canvas is that big and placed by a transform where the shape is: what any page
// that draws near the pet pays for a frame of this window, however little it draws.
const referencePage = ({ size = 0 } = {}) => `
  if (location.protocol === 'tafu:') {
    window.stop();
    const build = () => {
      document.documentElement.innerHTML = '<body style="margin:0;background:transparent;overflow:hidden">' +
        '<canvas id="ref" style="position:fixed;left:0;top:0"></canvas></body>';
      const canvas = document.getElementById('ref');
      const ctx = canvas.getContext('2d');
      let last = 0;
      const frame = (now) => {
        requestAnimationFrame(frame);
        if (now - last < 32) return;
        last = now;
        const w = ${size} || innerWidth, h = ${size} || innerHeight;
        if (canvas.width !== w) { canvas.width = w; canvas.style.width = w + 'px'; }
        if (canvas.height !== h) { canvas.height = h; canvas.style.height = h + 'px'; }
        const cx = innerWidth / 2, cy = innerHeight - 110;
        const ox = ${size} ? Math.round(cx - w / 2) : 0, oy = ${size} ? Math.round(cy - h / 2) : 0;
        canvas.style.transform = 'translate(' + ox + 'px,' + oy + 'px)';
        ctx.clearRect(0, 0, w, h);
        ctx.fillStyle = '#E25A2B';
        ctx.beginPath();
        ctx.arc(cx - ox, cy - oy, 50 + 2 * Math.sin(now / 600), 0, 2 * Math.PI);
        ctx.fill();
      };
      requestAnimationFrame(frame);
      window.__ready = true;
    };
    setTimeout(build, 0);
  }`;
const REFERENCES = {
  reference: referencePage(),
  'tiny canvas': referencePage({ size: 12 }),
};

// After landing and the greeting: each pet state, held for the sample.
const STATES = {
  calm: 'pet.spontaneousTimer = 1e9;',
  asleep: "pet.spontaneousTimer = 1e9; pet.setMode('sleep'); pet.poseAutoReturnTimer = 1e9;",
  walking: `pet.spontaneousTimer = 1e9; pet.setPatrolMode('bottom');
    setInterval(() => { if (!pet.isWalking) pet.walkTimer = 0; }, 100);`,
};
// The former renderer: the canvas covers the window and is wholly redrawn.
const FULL_CANVAS = `pet.fitCanvas = false; pet.canvasPlace = null;
  pet.canvas.style.width = ''; pet.canvas.style.height = ''; pet.canvas.style.transform = '';`;

const subjects = [
  { name: 'native floor', native: true },
  { name: 'native floor (follow window)', native: true, follows: true },
  ...Object.keys(REFERENCES).map((name) => ({ name, reference: REFERENCES[name] })),
  ...Object.keys(STATES).flatMap((state) => [
    { name: state, state },
    { name: `${state} (full canvas)`, state, full: true },
    { name: `${state} (follow window)`, state, follows: true },
  ]),
].filter((s) => !only || only.includes(s.name));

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
    const s = stat(Number(entry));
    if (s && s.ppid === pid) out.push(Number(entry));
  }
  return out;
}
const tree = (pid) => [pid, ...children(pid).flatMap(tree)];
const pss = (pid) => {
  try {
    return Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] || 0);
  } catch {
    return 0;
  }
};

/** Brings the host's page to the subject's state. */
async function settle(host, subject) {
  await host.addStartScript(subject.state ? KEEP_PET_SCRIPT : subject.reference);
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, fortuneLastDate: '${getTodayStr()}', patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  await sleep(500);
  if (subject.state) {
    await waitFor(
      () =>
        host.evaluate(
          `return !!window.__pet && !window.__pet.isAirborne && window.__pet.y > ${SCREEN_HEIGHT - 200}`,
          2000,
        ),
      'the pet to land',
      30000,
    );
    await host.evaluate(`const pet = window.__pet; ${STATES[subject.state]} ${subject.full ? FULL_CANVAS : ''}`);
    await sleep(7000); // the greeting ends
    // The sound the greeting opened stays on a while, playing silence; at rest all day it is closed.
    await waitFor(
      () => host.evaluate('const s = window.__pet.sound; return !s || !s.ctx', 2000),
      'the sound to close',
      45000,
    );
  } else {
    await waitFor(() => host.evaluate('return !!window.__ready', 2000), 'the reference page', 30000);
    await sleep(3000);
  }
}

/** The native floor on `desktop`: resolves once its window is mapped; ends when its stdin closes. */
async function startNative(desktop, follows) {
  const binary = join(hostBinary(), '..', '..', 'bench', 'tafu-native-overlay');
  const child = spawn(binary, follows ? ['--follow'] : [], { env: desktop.env, stdio: ['pipe', 'pipe', 'ignore'] });
  let out = '';
  child.stdout.on('data', (d) => (out += d));
  await waitFor(() => out.includes('ready'), 'the native overlay', 15000);
  return {
    child,
    async stop() {
      child.stdin.end();
      await new Promise((r) => (child.exitCode !== null ? r() : child.on('exit', r)));
    },
  };
}

async function measure(subject) {
  const desktop = await startDesktop({ width: SCREEN_WIDTH, height: SCREEN_HEIGHT, serverEnv: X_SERVER_ENV });
  // The pointer rests in a corner: the pet drops through the centre of the screen, where Xvfb
  // puts it, and would stay hovered (at full frame rate) under a pointer that never moves.
  await desktop.x('xdotool', 'mousemove', '3', '3');
  const env = subject.follows ? { ...hostEnv, TAFU_TEST_WINDOW_FOLLOWS: '1' } : hostEnv;
  const host = subject.native ? await startNative(desktop, subject.follows) : await startHost(desktop, { env });
  try {
    if (subject.native) {
      await sleep(3000);
    } else {
      await settle(host, subject);
    }
    // The page's own cost of each drawn frame: the pet's steps and its drawing.
    if (subject.state)
      await host.evaluate(`const pet = window.__pet; const cost = (window.__frameCost = { ms: 0, frames: 0 });
        const { update, render } = pet;
        pet.update = function (dt) { const t = performance.now(); update.call(this, dt); cost.ms += performance.now() - t; };
        pet.render = function () { const t = performance.now(); render.call(this); cost.ms += performance.now() - t; cost.frames++; };
        return null;`);
    // The X server and the compositor are this process's children on this desktop.
    const desktopPids = children(process.pid).filter((pid) => ['Xvfb', 'xcompmgr'].includes(comm(pid)));
    const before = [...tree(host.child.pid), ...desktopPids];
    const t0 = before.map((pid) => stat(pid)?.ticks || 0);
    const w0 = performance.now();
    await sleep(SECONDS * 1000);
    const after = before.map((pid) => stat(pid));
    const frameCost = subject.state ? await host.evaluate('return window.__frameCost') : null;
    // A process that ended meanwhile (the page's process crashing) leaves a sample that means nothing.
    if (after.some((s) => !s)) return null;
    const t1 = after.map((s) => s.ticks);
    const wall = (performance.now() - w0) / 1000;
    // Where the time goes, by process name.
    const parts = {};
    before.forEach((pid, i) => {
      const name = pid === host.child.pid ? 'host' : comm(pid);
      parts[name] = (parts[name] || 0) + (100 * (t1[i] - t0[i])) / TICK / wall;
    });
    const memoryParts = {};
    for (const pid of tree(host.child.pid)) {
      const name = pid === host.child.pid ? 'host' : comm(pid);
      memoryParts[name] = (memoryParts[name] || 0) + pss(pid) / 1024;
    }
    const memory = Object.values(memoryParts).reduce((a, v) => a + v, 0);
    const cpu = Object.values(parts).reduce((a, v) => a + v, 0);
    const page = frameCost?.frames ? { pageMs: frameCost.ms / frameCost.frames, fps: frameCost.frames / wall } : {};
    return { cpu, parts, pssMiB: memory, memoryParts, ...page };
  } finally {
    await host.stop();
    await desktop.stop();
  }
}

const results = Object.fromEntries(subjects.map((s) => [s.name, []]));
for (let round = 0; round < ROUNDS; round++) {
  // Each round in another order, so a load change on the machine spreads over the subjects.
  const order = round % 2 === 0 ? subjects : [...subjects].reverse();
  for (const subject of order) {
    const r = await measure(subject);
    if (!r) {
      console.error(`round ${round + 1}: ${subject.name.padEnd(30)} left out: a process ended during the sample`);
      continue;
    }
    results[subject.name].push(r);
    const parts = Object.entries(r.parts)
      .filter(([, v]) => v >= 0.5)
      .map(([k, v]) => `${k} ${v.toFixed(0)}`)
      .join(', ');
    const memoryParts = Object.entries(r.memoryParts)
      .filter(([, v]) => v >= 1)
      .map(([k, v]) => `${k} ${v.toFixed(0)}`)
      .join(', ');
    const page = r.pageMs === undefined ? '' : `  page ${r.pageMs.toFixed(2)} ms/frame at ${r.fps.toFixed(0)} fps`;
    console.error(
      `round ${round + 1}: ${subject.name.padEnd(30)} ${r.cpu.toFixed(1)} % cpu (${parts})  ${r.pssMiB.toFixed(0)} MiB (${memoryParts})${page}`,
    );
  }
}

const medianOf = (name, key) => (results[name]?.length ? median(results[name].map((r) => r[key])) : NaN);
const ref = { cpu: medianOf('reference', 'cpu'), pss: medianOf('reference', 'pssMiB') };
// Each subject beside the native floor on its own kind of window.
const floorOf = (s) => medianOf(s.follows ? 'native floor (follow window)' : 'native floor', 'cpu');
console.log(`${ROUNDS} rounds of ${SECONDS} s; processor: host tree + X server + compositor; PSS: host tree`);
console.log(
  `${'subject'.padEnd(30)} ${'cpu %'.padStart(7)} ${'× native'.padStart(9)} ${'× ref'.padStart(7)} ${'PSS MiB'.padStart(9)} ${'× ref'.padStart(7)} ${'page ms'.padStart(8)} ${'fps'.padStart(4)}`,
);
for (const s of subjects) {
  const cpu = medianOf(s.name, 'cpu');
  const mem = medianOf(s.name, 'pssMiB');
  const page = s.state
    ? ` ${medianOf(s.name, 'pageMs').toFixed(2).padStart(8)} ${medianOf(s.name, 'fps').toFixed(0).padStart(4)}`
    : '';
  console.log(
    `${s.name.padEnd(30)} ${cpu.toFixed(1).padStart(7)} ${(cpu / floorOf(s)).toFixed(1).padStart(9)} ${(cpu / ref.cpu)
      .toFixed(2)
      .padStart(7)} ${mem.toFixed(0).padStart(9)} ${(mem / ref.pss).toFixed(2).padStart(7)}${page}`,
  );
}
