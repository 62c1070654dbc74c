// The page process gives back what a canvas held at its former sizes: the pet's canvas follows its
// paint box and so changes size all day. On the real host, a canvas drawn at 200 sizes one frame
// after another leaves the web process's private dirty memory about where it was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { sleep, startDesktop, startHost } from './harness.mjs';

let desktop;
let host;

before(async () => {
  desktop = await startDesktop();
  await desktop.x('xdotool', 'mousemove', '3', '3');
  host = await startHost(desktop);
});

after(async () => {
  await host?.stop();
  await desktop?.stop();
});

const parentOf = (pid) => {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(text.slice(text.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return 0;
  }
};
// The host's web process (WebKit names it; the name is cut to 15 characters).
function webProcess(hostPid) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || parentOf(Number(entry)) !== hostPid) continue;
    try {
      if (/WebProc/.test(readFileSync(`/proc/${entry}/comm`, 'utf8'))) return Number(entry);
    } catch {
      // gone meanwhile
    }
  }
  return null;
}
const privateDirtyMiB = (pid) =>
  Number(/^Private_Dirty:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]) / 1024;

// Draws a canvas of the stage at `count` sizes, one size a frame, with the gradients and paths the
// pet's drawing uses; resolves once done.
const resizeCanvas = (count) => `
  const canvas = document.createElement('canvas');
  canvas.style.cssText = 'position:fixed;left:0;top:0;opacity:0.01';
  document.getElementById('desktop-stage').append(canvas);
  const ctx = canvas.getContext('2d');
  for (let i = 0; i < ${count}; i++) {
    await new Promise((r) => requestAnimationFrame(r));
    canvas.width = 120 + 2 * i;
    canvas.height = 140 + ((7 * i) % 260);
    const g = ctx.createRadialGradient(60, 60, 5, 60, 60, 60);
    g.addColorStop(0, '#fff4e8');
    g.addColorStop(1, '#e25a2b');
    ctx.fillStyle = g;
    ctx.beginPath();
    ctx.ellipse(canvas.width / 2, canvas.height / 2, canvas.width / 3, canvas.height / 3, 0, 0, 2 * Math.PI);
    ctx.fill();
  }
  canvas.remove();
  return null;`;

test('a canvas drawn at 200 sizes leaves the page process within 40 MiB of where it started', async (t) => {
  const pid = webProcess(host.child.pid);
  assert.ok(pid, 'the web process');
  await host.evaluate(resizeCanvas(20), 60000); // the first sizes warm the drawing up
  await sleep(11000); // the web process gives its free heap pages back every 10 s
  const before = privateDirtyMiB(pid);
  await host.evaluate(resizeCanvas(200), 120000);
  await sleep(11000);
  const grown = privateDirtyMiB(pid) - before;
  t.diagnostic(`grew by ${grown.toFixed(1)} MiB from ${before.toFixed(1)} MiB`);
  assert.ok(grown < 40, `the web process grew by ${grown.toFixed(1)} MiB (from ${before.toFixed(1)} MiB)`);
});
