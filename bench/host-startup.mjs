// Start-up and idle memory of the real host on a virtual desktop.
//   node bench/host-startup.mjs        (run inside tests/e2e/desktop/run-session.sh for a keyring)
// Prints: process start to the page's first animation frame (median of 5), beside headless
// Chromium opening the same page as a baseline run alongside; resident memory of the host and its
// web processes after 30 s idle.
import { readFileSync, readdirSync } from 'node:fs';
import { startDesktop, startHost, sleep } from '../tests/e2e/desktop/harness.mjs';
import { openPage } from '../tests/e2e/page/harness.mjs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const firstFrameEpoch = `
  const entry = await new Promise((resolve) => {
    const look = () => {
      const e = performance.getEntriesByName('tafu-first-frame')[0];
      e ? resolve(e) : setTimeout(look, 5);
    };
    look();
  });
  return performance.timeOrigin + entry.startTime;`;

const desktop = await startDesktop();
const hostTimes = [];
for (let i = 0; i < 5; i++) {
  const t0 = performance.timeOrigin + performance.now();
  const host = await startHost(desktop);
  hostTimes.push((await host.evaluate(firstFrameEpoch)) - t0);
  await host.stop();
}

const browserTimes = [];
for (let i = 0; i < 5; i++) {
  const t0 = performance.timeOrigin + performance.now();
  const session = await openPage();
  browserTimes.push((await session.page.evaluate(`(async () => { ${firstFrameEpoch} })()`)) - t0);
  await session.close();
}

function residentKiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] || 0);
}
function descendants(pid) {
  const children = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) children.push(Number(entry), ...descendants(Number(entry)));
    } catch {
      // gone
    }
  }
  return children;
}

const host = await startHost(desktop);
await sleep(30000);
const pids = [host.child.pid, ...descendants(host.child.pid)];
const memory = pids.map((pid) => ({
  pid,
  kib: residentKiB(pid),
  name: readFileSync(`/proc/${pid}/comm`, 'utf8').trim(),
}));
await host.stop();
await desktop.stop();

const hostMedian = median(hostTimes);
const browserMedian = median(browserTimes);
console.log(
  `start to first frame, host:     median ${hostMedian.toFixed(0)} ms  (runs: ${hostTimes.map((t) => t.toFixed(0)).join(', ')})`,
);
console.log(`start to first frame, chromium: median ${browserMedian.toFixed(0)} ms  (baseline, same page)`);
console.log(`ratio host / chromium: ${(hostMedian / browserMedian).toFixed(2)}`);
for (const m of memory) console.log(`resident after 30 s idle: ${m.name.padEnd(20)} ${(m.kib / 1024).toFixed(1)} MiB`);
console.log(`resident after 30 s idle, total: ${(memory.reduce((a, m) => a + m.kib, 0) / 1024).toFixed(1)} MiB`);
