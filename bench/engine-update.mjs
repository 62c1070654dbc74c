// Cost of one simulation step, update(dt), in headless Chromium, and what the step and the frame
// allocate.
//   node bench/engine-update.mjs
// Three scenarios: calm (the pet patrols the bottom edge), busy (it also talks, with mouth
// bubbles, and carries particles: ink, hearts, confetti, notes, smoke, key sparks) and outfit (calm,
// wearing eight items and sipping a cocktail; the scenario re-enters the pose when it times out).
// Timing: 10,000 busy steps of 1/60 s in blocks of 50 (the page clock is too coarse for one step);
// the median and 95th percentile per step are printed.
// Allocation: after a warm-up of 30,000 steps (in rounds with pauses, so that the optimizing
// compiler, which works in the background, has finished: the steady state), 60 s of simulated time
// (3,600 steps) run under the sampling heap profiler, for the step alone and for the step followed
// by render() on a 1920 × 1040 canvas. Bytes are split by where they were allocated: the step, new
// particle records the step spawns (a mouth bubble while talking), render(), and the particles the
// scenario itself spawns (not part of the step). The largest allocating functions of the step and
// of render() follow.
// Everything is measured twice: with V8's optimizing compiler, and with its mid tier only
// (--no-turbofan), where a page stepped at 60 Hz can stay for minutes. The mid tier boxes the
// numbers it hands to canvas calls, so render() allocates there whatever the drawing code does.
// A step allocates nothing in either; the few hundred bytes left over a minute come from rare
// events (a new walk target is a number stored in a field that may also hold null; the seeded
// random source returns a boxed number where its caller was not optimized).
import { chromium } from 'playwright-core';
import { serve } from '../tests/e2e/page/harness.mjs';

const STEPS = 3600;

const PAGE = `<!doctype html><meta charset="utf-8"><canvas id="tafu-canvas" style="position:fixed;inset:0;width:100vw;height:100vh"></canvas>
<script type="module">
import { TafuPet } from '/src/engine/TafuPet.js';
import { setRandomSource, seededRandom } from '/src/engine/random.js';
setRandomSource(seededRandom(11));
const HEAVY = ['santaHat', 'glasses', 'earrings', 'scarf', 'tie', 'whiteSocks', 'pinkNails', 'twintails'];
window.makePet = (busy, draw, outfit) => {
  const pet = new TafuPet(document.getElementById('tafu-canvas'), {});
  pet.sound.enabled = false;
  pet.setScale(0.68);
  pet.resize();
  pet.setPatrolMode('bottom');
  pet.isTalking = busy;
  if (outfit) for (const key of HEAVY) pet.accessories[key] = true;
  let i = 0;
  // One step of the scenario: keeps the pet walking (or, in the outfit, sipping its cocktail) and,
  // when busy, feeds the particle lists.
  return () => {
    i += 1;
    if (outfit && pet.mode !== 'cocktail') pet.setMode('cocktail');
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
    if (draw) pet.render();
  };
};
window.timeSteps = (steps, block) => {
  const step = window.makePet(true, false);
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
window.prepare = async (busy, draw, outfit) => {
  const step = window.makePet(busy, draw, outfit);
  // The optimizing compiler runs beside the page and drops unfinished work when the profiler
  // starts; the pauses let it finish, so that what is measured is the steady state.
  for (let round = 0; round < 12; round++) {
    for (let i = 0; i < 2500; i++) step();
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  window.runSteps = (n) => {
    for (let i = 0; i < n; i++) step();
  };
};
</script>`;

// Record-making functions: a new particle is allowed its record.
const SPAWNS = /^(spawn|trigger|burst|make|add)[A-Z]/;

/**
 * The category of a call-tree node from its parent's: the scenario's own code; the engine entries
 * it calls (the step, render, a spawn of its own); record-making calls inside the step.
 */
function categoryOf({ url, functionName }, parent) {
  const engine = (url || '').includes('/src/engine/');
  if (!parent) return (url || '').endsWith('/bench.html') ? 'scenario' : null;
  if (parent === 'scenario' && engine) {
    // The profile may leave out a frame the optimizer inlined, so the step's stages and the
    // drawing functions can appear right under the scenario. Everything under render/ draws.
    if (SPAWNS.test(functionName)) return 'scenario spawns';
    const drawing = functionName === 'render' || url.includes('/engine/render/');
    return drawing ? 'render' : 'step';
  }
  if (parent === 'step' && engine && SPAWNS.test(functionName)) return 'step spawns';
  return parent;
}

/** Bytes allocated over 3,600 steps by category and by allocating function, collected objects included. */
async function allocations(page, cdp, busy, draw, outfit) {
  await page.evaluate(([b, d, o]) => window.prepare(b, d, o), [busy, draw, outfit]);
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.startSampling', {
    samplingInterval: 16,
    includeObjectsCollectedByMajorGC: true,
    includeObjectsCollectedByMinorGC: true,
  });
  await page.evaluate((n) => window.runSteps(n), STEPS);
  const { profile } = await cdp.send('HeapProfiler.stopSampling');
  const totals = { step: 0, 'step spawns': 0, render: 0, 'scenario spawns': 0 };
  const byFunction = {};
  const walk = (node, parent) => {
    const category = categoryOf(node.callFrame, parent);
    if (node.selfSize && category && category !== 'scenario') {
      totals[category] += node.selfSize;
      if (category === 'step' || category === 'render') {
        const { url, functionName } = node.callFrame;
        const at = url.indexOf('/src/engine/');
        const key = `${category}: ${at >= 0 ? url.slice(at + 12) : '(built-in)'} ${functionName || '(anonymous)'}`;
        byFunction[key] = (byFunction[key] || 0) + node.selfSize;
      }
    }
    for (const child of node.children) walk(child, category);
  };
  walk(profile.head, null);
  return { totals, byFunction };
}

/**
 * Opens the bench page in a fresh headless Chromium with the V8 flags `jsFlags`, times the step
 * when asked, and measures the four allocation runs.
 */
async function measure(server, jsFlags, withTiming) {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
      ...(jsFlags ? [`--js-flags=${jsFlags}`] : []),
    ],
  });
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
  const timing = withTiming ? await page.evaluate(() => window.timeSteps(10000, 50)) : null;
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.enable');
  const runs = [];
  for (const [name, busy, draw, outfit] of [
    ['calm, step', false, false, false],
    ['busy, step', true, false, false],
    ['calm, step + render', false, true, false],
    ['busy, step + render', true, true, false],
    // A heavy outfit (eight items) holding a cocktail, beside the calm runs.
    ['outfit, step', false, false, true],
    ['outfit, step + render', false, true, true],
  ]) {
    runs.push({ name, ...(await allocations(page, cdp, busy, draw, outfit)) });
  }
  await browser.close();
  return { timing, runs };
}

const server = await serve();
const optimized = await measure(server, '', true);
const midTier = await measure(server, '--no-turbofan', false);
await server.close();

const kb = (v) => (v >= 10240 ? `${(v / 1024).toFixed(0)} KB` : `${v} B`).padStart(8);
const { timing } = optimized;
console.log(`update(dt), busy scenario, 10,000 steps in blocks of 50 (fine clock: ${timing.resolution})`);
console.log(
  `  median ${(timing.median * 1000).toFixed(2)} µs per step   p95 ${(timing.p95 * 1000).toFixed(2)} µs   (aim: under 50 µs)`,
);
for (const [tier, { runs }] of [
  ['optimizing compiler', optimized],
  ['mid tier only (--no-turbofan)', midTier],
]) {
  console.log(
    `bytes allocated per 60 s of simulated time (${STEPS} steps, steady state, sampled every 16 bytes), ${tier}:`,
  );
  console.log(
    `  ${'scenario'.padEnd(22)}${'step'.padStart(8)}  ${'new particles'}  ${'render'.padStart(8)}  ${'spawned by the scenario'}`,
  );
  for (const r of runs) {
    const t = r.totals;
    const render = r.name.includes('render') ? kb(t.render) : '       -';
    console.log(
      `  ${r.name.padEnd(22)}${kb(t.step)}  ${kb(t['step spawns']).padStart(13)}  ${render}  ${kb(t['scenario spawns'])}`,
    );
  }
  console.log(`  largest allocating functions of the step and render():`);
  for (const r of runs) {
    const rows = Object.entries(r.byFunction)
      .sort((a, b) => b[1] - a[1])
      .slice(0, 6);
    for (const [k, v] of rows) console.log(`  ${r.name.padEnd(22)}${kb(v)}  ${k}`);
  }
}
