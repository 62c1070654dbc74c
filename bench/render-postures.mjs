// Cost of one paced frame, update(dt) + render(), in each special posture beside the plain standing
// pet, in one run of headless Chromium at the default scale 0.68 on a 1920 × 1040 canvas.
//   node bench/render-postures.mjs
// Prints per posture the median cost per frame and that of the quietest round (the least disturbed
// by other work on the machine), each with its ratio to the plain standing pet's (aim: at most 1.5×).
import { openPage } from '../tests/e2e/page/harness.mjs';
import { installRenderFixture } from '../tests/e2e/page/render-fixture.mjs';

const ROUNDS = 25;
const BATCH = 100;

const perch = (side) => ({
  windowPerch: true,
  perchAttached: true,
  perchSide: side,
  perchRatio: 0.5,
  perchBounds: { x: 500, y: 300, width: 900, height: 600, appName: 'editor' },
});

// Each posture with what keeps it busy: [name, fields, per-frame action].
const scenarios = [
  ['standing (plain)', { patrolMode: 'stay' }, null],
  ['cling left, waving', { clingSide: 'left', mode: 'cling', x: 34, y: 600 }, 'wave'],
  ['cling right, drinking', { clingSide: 'right', mode: 'cling', x: 1886, y: 600 }, 'drink'],
  ['cling left, scratching', { clingSide: 'left', mode: 'cling', x: 34, y: 600 }, 'scratch'],
  ['cling right, dozing', { clingSide: 'right', mode: 'cling', x: 1886, y: 600 }, 'sleep'],
  ['peek left, yawning', perch('left'), 'yawn'],
  ['peek right, typing', perch('right'), 'keys'],
  ['peek top, waving', perch('top'), 'wave'],
  ['peek top, typing', perch('top'), 'keys'],
  ['lying', { patrolMode: 'stay' }, 'lie'],
  ['box', { patrolMode: 'stay' }, 'box'],
  ['sleep', { patrolMode: 'stay' }, 'sleep-mode'],
  ['standing (plain), again', { patrolMode: 'stay' }, null],
];

const session = await openPage({ viewport: { width: 1920, height: 1040 }, init: `(${installRenderFixture})()` });
const results = await session.page.evaluate(
  async ({ scenarios, rounds, batch }) => {
    const canvas = document.createElement('canvas');
    canvas.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:99';
    document.body.appendChild(canvas);
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    // One pet per posture, all drawing on the same canvas in turn.
    const pets = [];
    for (const [, fields, action] of scenarios) {
      const pet = await window.makeRenderPet(canvas);
      pet.setScale(0.68);
      pet.resize();
      Object.assign(pet, fields);
      if (action === 'lie' || action === 'box') pet.setMode(action);
      if (action === 'sleep-mode') pet.setMode('sleep');
      pets.push(pet);
    }
    const keep = (pet, action, i) => {
      if (action === 'keys') {
        // The mini laptop's timer, without the key tick's sound, which costs the same in any posture.
        pet.typingTimer = 2.2;
        pet.typingIntensity = 0.8;
      } else if (action === 'lie' || action === 'box' || action === 'sleep-mode') {
        pet.poseAutoReturnTimer = 5;
      } else if (action) {
        pet.sideAction = action;
        pet.sideActionTimer = 1.5;
      }
      pet.spontaneousTimer = 60; // no spontaneous pose takes the pet out of its posture
      pet.mouseX = pet.x + 200 * Math.sin(i / 40);
      pet.mouseY = pet.y - 300;
    };
    // Rounds interleave the postures, so that a change in the machine's load hits them all alike;
    // each round times `batch` frames together, finer than the page clock's 0.1 ms step.
    const perFrame = scenarios.map(() => []);
    let n = 0;
    for (let r = -2; r < rounds; r++) {
      for (let k = 0; k < scenarios.length; k++) {
        const pet = pets[k];
        const action = scenarios[k][2];
        await frame();
        const t0 = performance.now();
        for (let i = 0; i < batch; i++) {
          keep(pet, action, n++);
          pet.update(1 / 60);
          pet.render();
        }
        if (r >= 0) perFrame[k].push((performance.now() - t0) / batch);
      }
    }
    return scenarios.map(([name], k) => {
      const s = perFrame[k].sort((a, b) => a - b);
      return { name, median: s[Math.floor(s.length / 2)], low: s[0], high: s[s.length - 1], mode: pets[k].mode };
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
    `${r.name.padEnd(26)} median ${us(r.median)} ×${(r.median / plain.median).toFixed(2)}   quietest round ${us(r.low)} ×${(r.low / plain.low).toFixed(2)}   (mode ${r.mode})`,
  );
}
