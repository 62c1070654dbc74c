// Cost of one paced frame of the pet: update(dt) + render() at the default scale 0.68 on a
// 1920 × 1040 canvas in headless Chromium, over 600 frames of a busy scenario (walking, talking
// with mouth bubbles, ink blots, hearts, confetti, music notes, candle smoke, dizzy stars).
//   node bench/render-frame.mjs
// Prints the median and 95th percentile beside the 16.7 ms budget of a 60 Hz frame, the same for
// render() alone, and the rasterised frame interval as the browser saw it.
// Then pets side by side in one page, beside the plain standing pet: a heavy outfit (eight items
// and a held prop), 600 frames each, calm (no particles), with the ratio to the plain figure.
import { launchBrowser, openPage, serve } from '../tests/e2e/page/harness.mjs';
import { installRenderFixture } from '../tests/e2e/page/render-fixture.mjs';

const FRAMES = 600;
const session = await openPage({ viewport: { width: 1920, height: 1040 }, init: `(${installRenderFixture})()` });
const result = await session.page.evaluate(async (frames) => {
  const canvas = document.createElement('canvas');
  canvas.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:99';
  document.body.appendChild(canvas);
  const pet = await window.makeRenderPet(canvas);
  pet.setScale(0.68);
  pet.resize();
  pet.setPatrolMode('bottom');
  pet.isTalking = true;
  pet.mouseX = pet.x + 200;
  pet.mouseY = pet.y - 300;
  const busy = (i) => {
    if (i % 360 === 0) pet.triggerInkSplash();
    if (i % 50 === 0) pet.spawnPatHearts();
    if (i % 200 === 0) pet.burstBirthdayConfetti();
    if (i % 20 === 0) pet.spawnMusicNote();
    if (i % 120 === 0) pet.spawnCandleSmoke();
    if (i % 9 === 0) pet.spawnMouthBubble(i % 27 === 0);
    if (i % 240 === 0) pet.dizzyTimer = 2;
    if (pet.walkTargetX === null) pet.walkTimer = 0; // keep it walking
  };
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const total = [];
  const render = [];
  const intervals = [];
  let last = 0;
  for (let i = -60; i < frames; i++) {
    const now = await frame();
    busy(i + 60);
    const t0 = performance.now();
    pet.update(1 / 60);
    const t1 = performance.now();
    pet.render();
    const t2 = performance.now();
    if (i >= 0) {
      total.push(t2 - t0);
      render.push(t2 - t1);
      if (last) intervals.push(now - last);
    }
    last = now;
  }
  const stats = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    return { median: s[Math.floor(s.length / 2)], p95: s[Math.floor(s.length * 0.95)] };
  };
  return {
    total: stats(total),
    render: stats(render),
    interval: stats(intervals),
    walking: pet.isWalking,
    backing: [canvas.width, canvas.height],
  };
}, FRAMES);
await session.close();

const ms = (v) => `${v.toFixed(3)} ms`;
console.log(
  `canvas ${result.backing.join(' × ')} device px, scale 0.68, ${FRAMES} frames, still walking: ${result.walking}`,
);
console.log(
  `update + render   median ${ms(result.total.median)}   p95 ${ms(result.total.p95)}   (budget 16.7 ms at 60 Hz; aim: median under 1.5 ms)`,
);
console.log(`render alone      median ${ms(result.render.median)}   p95 ${ms(result.render.p95)}`);
console.log(
  `frame interval    median ${ms(result.interval.median)}   p95 ${ms(result.interval.p95)}   (as headless Chromium paced it)`,
);

// Each section: a name and a set-up for a fresh calm pet patrolling the bottom edge (accessories to
// wear, a pose re-entered whenever it times out, fields to set). All of them run side by side, each
// on its own full-window canvas, stepped and drawn in every animation frame in turn, so that the
// machine's load falls on them alike; the page is cross-origin isolated for the fine clock.
const HEAVY = ['santaHat', 'glasses', 'earrings', 'scarf', 'tie', 'whiteSocks', 'pinkNails', 'twintails'];
const sections = [
  ['plain standing pet', {}],
  [`heavy outfit (${HEAVY.length} items) + cocktail`, { wear: HEAVY, mode: 'cocktail' }],
];

const SIDE_BY_SIDE = `<!doctype html><meta charset="utf-8"><body style="margin:0">
<script type="module">
import { TafuPet } from '/src/engine/TafuPet.js';
import { setRandomSource, seededRandom } from '/src/engine/random.js';
setRandomSource(seededRandom(5));
window.runSections = async (frames, sections) => {
  const pets = sections.map(([, setup]) => {
    const canvas = document.createElement('canvas');
    canvas.style.cssText = 'position:fixed;inset:0;width:100vw;height:100vh';
    document.body.appendChild(canvas);
    const pet = new TafuPet(canvas, {});
    pet.sound.enabled = false;
    pet.setScale(0.68);
    pet.resize();
    pet.setPatrolMode('bottom');
    for (const key of setup.wear || []) pet.accessories[key] = true;
    Object.assign(pet, setup.fields || {});
    return { pet, setup, total: [], render: [] };
  });
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  for (let i = -120; i < frames; i++) {
    await frame();
    for (let k = 0; k < pets.length; k++) {
      const run = pets[(k + i + pets.length * 1000) % pets.length];
      const pet = run.pet;
      if (run.setup.mode && pet.mode !== run.setup.mode) pet.setMode(run.setup.mode);
      if (pet.walkTargetX === null) pet.walkTimer = 0;
      const t0 = performance.now();
      pet.update(1 / 60);
      const t1 = performance.now();
      pet.render();
      const t2 = performance.now();
      if (i >= 0) {
        run.total.push(t2 - t0);
        run.render.push(t2 - t1);
      }
    }
  }
  const stats = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    return { median: s[Math.floor(s.length / 2)], p95: s[Math.floor(s.length * 0.95)] };
  };
  return pets.map((run, k) => ({ name: sections[k][0], total: stats(run.total), render: stats(run.render), fine: crossOriginIsolated }));
};
</script>`;

const server = await serve();
const browser = await launchBrowser();
const context = await browser.newContext({ viewport: { width: 1920, height: 1040 } });
await context.route(`${server.url}side-by-side.html`, (route) =>
  route.fulfill({
    contentType: 'text/html',
    headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
    body: SIDE_BY_SIDE,
  }),
);
const page = await context.newPage();
await page.goto(`${server.url}side-by-side.html`);
await page.waitForFunction(() => window.runSections);
const rows = await page.evaluate(([frames, sections]) => window.runSections(frames, sections), [FRAMES, sections]);
await browser.close();
await server.close();

console.log(`side by side, calm, ${FRAMES} frames each (fine clock: ${rows[0].fine}):`);
const plain = rows[0].total.median;
for (const r of rows) {
  console.log(
    `  ${r.name.padEnd(40)} update + render median ${ms(r.total.median)}  p95 ${ms(r.total.p95)}` +
      `   render median ${ms(r.render.median)}   ${(r.total.median / plain).toFixed(2)}× plain (aim: at most 1.5×)`,
  );
}
