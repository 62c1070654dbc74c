// Cost of one paced frame, update(dt) + render(), during a jump-rope game at the rope's full speed
// beside the plain standing pet, in one run of headless Chromium at the default scale 0.68 on a
// 1920 × 1040 canvas.
//   node bench/jumprope-frame.mjs
// The game is kept playing at 9 rad/s by a bot that jumps 0.28 s before each low point, with a
// score pop-up always in the air; the synthesizer is off in both, so only the drawing and the step
// are measured. Prints the median cost per frame and that of the quietest round with the ratio.
import { openPage } from '../tests/e2e/page/harness.mjs';
import { installRenderFixture } from '../tests/e2e/page/render-fixture.mjs';

const ROUNDS = 25;
const BATCH = 100;
const scenarios = ['standing (plain)', 'jump rope at 9 rad/s', 'standing (plain), again'];

const session = await openPage({ viewport: { width: 1920, height: 1040 }, init: `(${installRenderFixture})()` });
const results = await session.page.evaluate(
  async ({ scenarios, rounds, batch }) => {
    const canvas = document.createElement('canvas');
    canvas.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:99';
    document.body.appendChild(canvas);
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const pets = [];
    for (let k = 0; k < scenarios.length; k++) {
      const pet = await window.makeRenderPet(canvas, { patrolMode: 'stay' });
      pet.setScale(0.68);
      pet.resize();
      pet.x = 960;
      pet.snapToEdge('bottom');
      pet.sound.enabled = false;
      if (k === 1) {
        pet.startJumpRope();
        for (let i = 0; i < 150; i++) pet.update(1 / 60);
      }
      pets.push(pet);
    }
    const TWO_PI = 2 * Math.PI;
    const keepPlaying = (pet) => {
      const jr = pet.jr;
      if (jr.state !== 'playing') {
        jr.state = 'playing';
        pet.dizzyTimer = 0;
      }
      jr.speed = 9;
      const ahead = (((Math.PI / 2 - jr.phase) % TWO_PI) + TWO_PI) % TWO_PI;
      if (ahead / jr.speed <= 0.28 && pet.jumpOffset === 0) pet.jumpInRope();
      if (jr.popups.length === 0) jr.popups.push({ x: pet.x, y: pet.y - 100, text: '+1', life: 0.65, maxLife: 0.65 });
    };
    const perFrame = scenarios.map(() => []);
    let n = 0;
    for (let r = -2; r < rounds; r++) {
      for (let k = 0; k < scenarios.length; k++) {
        const pet = pets[k];
        await frame();
        const t0 = performance.now();
        for (let i = 0; i < batch; i++) {
          if (k === 1) keepPlaying(pet);
          pet.spontaneousTimer = 60;
          pet.mouseX = pet.x + 200 * Math.sin(n++ / 40);
          pet.mouseY = pet.y - 300;
          pet.update(1 / 60);
          pet.render();
        }
        if (r >= 0) perFrame[k].push((performance.now() - t0) / batch);
      }
    }
    return scenarios.map((name, k) => {
      const s = perFrame[k].sort((a, b) => a - b);
      return { name, median: s[Math.floor(s.length / 2)], low: s[0], score: pets[k].jr.score };
    });
  },
  { scenarios, rounds: ROUNDS, batch: BATCH },
);
await session.close();

const plain = results[0];
console.log(
  `canvas 1920 × 1040, scale 0.68; update + render per frame, median of ${ROUNDS} interleaved rounds of ${BATCH} frames`,
);
const us = (ms) => `${(ms * 1000).toFixed(1).padStart(6)} µs`;
for (const r of results) {
  console.log(
    `${r.name.padEnd(26)} median ${us(r.median)} ×${(r.median / plain.median).toFixed(2)}   quietest round ${us(r.low)} ×${(r.low / plain.low).toFixed(2)}`,
  );
}
console.log(`points scored by the bot in the game: ${results[1].score}`);
