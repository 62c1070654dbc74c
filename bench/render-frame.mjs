// Cost of one paced frame of the pet: update(dt) + render() at the default scale 0.68 on a
// 1920 × 1040 canvas in headless Chromium, over 600 frames of a busy scenario (walking, talking
// with mouth bubbles, ink blots, hearts, confetti, music notes, candle smoke, dizzy stars).
//   node bench/render-frame.mjs
// Prints the median and 95th percentile beside the 16.7 ms budget of a 60 Hz frame, the same for
// render() alone, and the rasterised frame interval as the browser saw it.
import { openPage } from '../tests/e2e/page/harness.mjs';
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
