// Cost of one simulation step, update(dt), in headless Chromium, and what a step allocates.
//   node bench/engine-update.mjs
// A busy scenario: the pet patrols the bottom edge, talks (mouth bubbles) and carries particles
// (ink, hearts, confetti, notes, smoke, key sparks). 10,000 steps of 1/60 s are timed in blocks of
// 50 (the page clock is too coarse for one step); the median and 95th percentile per step are
// printed. Then, after 20,000 steps of warm-up, 60 s of simulated time (3,600 steps) run under the
// sampling heap profiler, once calm (walking only) and once busy, and the bytes allocated are
// printed by function, split into the engine core and the renderer's stages of the step.
import { serve, launchBrowser } from '../tests/e2e/page/harness.mjs';

const PAGE = `<!doctype html><meta charset="utf-8"><canvas id="tafu-canvas" style="position:fixed;inset:0;width:100vw;height:100vh"></canvas>
<script type="module">
import { TafuPet } from '/src/engine/TafuPet.js';
import { setRandomSource, seededRandom } from '/src/engine/random.js';
setRandomSource(seededRandom(11));
window.makePet = (busy) => {
  const pet = new TafuPet(document.getElementById('tafu-canvas'), {});
  pet.sound.enabled = false;
  pet.setScale(0.68);
  pet.setPatrolMode('bottom');
  pet.isTalking = busy;
  let i = 0;
  // One step of the scenario: keeps the pet walking and, when busy, feeds the particle lists.
  return () => {
    i += 1;
    if (pet.walkTargetX === null) pet.walkTimer = 0;
    if (pet.spontaneousTimer < 1) pet.spontaneousTimer = 30;
    if (busy) {
      if (i % 360 === 0) pet.triggerInkSplash();
      if (i % 50 === 0) pet.spawnPatHearts();
      if (i % 200 === 0) pet.burstBirthdayConfetti();
      if (i % 20 === 0) pet.spawnMusicNote();
      if (i % 120 === 0) pet.spawnCandleSmoke();
      if (i % 15 === 0) pet.spawnKeySpark();
    }
    pet.update(1 / 60);
  };
};
window.timeSteps = (steps, block) => {
  const step = window.makePet(true);
  for (let i = 0; i < 600; i++) step(); // warm up
  const perStep = [];
  for (let b = 0; b < steps / block; b++) {
    const t0 = performance.now();
    for (let i = 0; i < block; i++) step();
    perStep.push((performance.now() - t0) / block);
  }
  perStep.sort((a, b) => a - b);
  return { median: perStep[Math.floor(perStep.length / 2)], p95: perStep[Math.floor(perStep.length * 0.95)], resolution: crossOriginIsolated };
};
window.prepare = (busy) => {
  const step = window.makePet(busy);
  // Long enough for the optimizing compiler to take over every stage: the steady state.
  for (let i = 0; i < 20000; i++) step();
  window.runSteps = (n) => {
    for (let i = 0; i < n; i++) step();
  };
};
</script>`;

const server = await serve();
const browser = await launchBrowser();
const page = await browser.newPage({ viewport: { width: 1920, height: 1040 } });
// Cross-origin isolation gives the page clock its fine resolution.
await page.route(`${server.url}bench.html`, (route) =>
  route.fulfill({
    contentType: 'text/html',
    headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
    body: PAGE,
  }),
);
await page.goto(`${server.url}bench.html`);
await page.waitForFunction(() => window.timeSteps);

const timing = await page.evaluate(() => window.timeSteps(10000, 50));

const cdp = await page.context().newCDPSession(page);
await cdp.send('HeapProfiler.enable');

/** Bytes allocated over 3,600 steps, by source module, with collected objects included. */
async function allocations(busy) {
  await page.evaluate((b) => window.prepare(b), busy);
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.startSampling', {
    samplingInterval: 16,
    includeObjectsCollectedByMajorGC: true,
    includeObjectsCollectedByMinorGC: true,
  });
  await page.evaluate(() => window.runSteps(3600));
  const { profile } = await cdp.send('HeapProfiler.stopSampling');
  // Allocations by the allocating function, marked "via renderer" when a renderer stage called it.
  const byFunction = {};
  const walk = (node, viaRenderer) => {
    const url = node.callFrame.url || '';
    const engine = url.includes('/src/engine/');
    const module = engine ? url.slice(url.indexOf('/src/engine/') + 12) : '';
    const via = viaRenderer || module.startsWith('render/');
    if (node.selfSize && engine) {
      const key = `${via ? 'renderer stage' : 'engine core'}: ${module} ${node.callFrame.functionName}`;
      byFunction[key] = (byFunction[key] || 0) + node.selfSize;
    }
    for (const child of node.children) walk(child, via);
  };
  walk(profile.head, false);
  return byFunction;
}

const calm = await allocations(false);
const busy = await allocations(true);
await browser.close();
await server.close();

const sum = (o, pick = () => true) => Object.entries(o).reduce((a, [k, v]) => a + (pick(k) ? v : 0), 0);
const core = (k) => k.startsWith('engine core');
console.log(`update(dt), busy scenario, 10,000 steps in blocks of 50 (fine clock: ${timing.resolution})`);
console.log(`  median ${(timing.median * 1000).toFixed(2)} µs per step   p95 ${(timing.p95 * 1000).toFixed(2)} µs   (aim: under 50 µs)`);
console.log('bytes allocated over 60 s of simulated time (3,600 steps), sampled every 16 bytes:');
console.log(`  calm (walking):   engine core ${sum(calm, core)} B, renderer stages ${sum(calm, (k) => !core(k))} B`);
console.log(`  busy:             engine core ${sum(busy, core)} B, renderer stages ${sum(busy, (k) => !core(k))} B`);
for (const [name, o] of [['calm', calm], ['busy', busy]]) {
  const rows = Object.entries(o).sort((a, b) => b[1] - a[1]);
  for (const [k, v] of rows) console.log(`  ${name}  ${k}  ${v} B`);
}
