// How far the calm and the sleeping pet move between two shown frames at each frame rate: a step
// of a pixel or more shows as a jerk, well under half a pixel is invisible.
//   node bench/frame-steps.mjs [--seconds 12]
// The pet is stepped at 60 Hz in headless Chromium and drawn each step; its picture is compared with
// the one k steps later. Blinks and glances are left out: the loop draws them at full rate.
import { openPage } from '../tests/e2e/page/harness.mjs';
import { installRenderFixture } from '../tests/e2e/page/render-fixture.mjs';

const i = process.argv.indexOf('--seconds');
const SECONDS = i > 0 ? Number(process.argv[i + 1]) : 12;
const RATES = [2, 3, 4, 5, 6, 8]; // shown every k-th 60 Hz step: 30, 20, 15, 12, 10 and 7.5 frames a second

const session = await openPage({ viewport: { width: 900, height: 700 }, init: `(${installRenderFixture})()` });
const result = await session.page.evaluate(
  async ({ seconds, rates }) => {
    const canvas = document.createElement('canvas');
    canvas.style.cssText = 'position:fixed;inset:0;width:100%;height:100%';
    document.body.appendChild(canvas);
    const pet = await window.makeRenderPet(canvas);
    pet.fitCanvas = false; // one fixed canvas: every picture in the same coordinates
    pet.resize();
    pet.spontaneousTimer = 1e9;
    const setUps = {
      calm: () => {
        pet.walkTimer = 1e9; // standing: no patrol steps
      },
      asleep: () => {
        pet.setMode('sleep');
        pet.poseAutoReturnTimer = 1e9;
      },
    };
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    // Coverage and darkness of each pixel: what an edge or a feature (eye, lid, mouth) moving shows.
    const picture = () => {
      const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
      const a = new Float32Array(data.length / 2);
      for (let p = 0, q = 0; q < data.length; p += 2, q += 4) {
        const alpha = data[q + 3] / 255;
        a[p] = alpha;
        a[p + 1] = alpha * (1 - (0.3 * data[q] + 0.59 * data[q + 1] + 0.11 * data[q + 2]) / 255);
      }
      return a;
    };
    // How far the picture moved from a to b, in pixels: the change of each value over its slope
    // (an edge shifted by d changes by d times its slope), summed over the picture.
    const step = (a, b) => {
      const w = canvas.width * 2;
      let slope = 0;
      let change = 0;
      for (let p = w + 2; p < a.length - w - 2; p++) {
        change += Math.abs(b[p] - a[p]);
        const gx = (a[p + 2] - a[p - 2]) / 2;
        const gy = (a[p + w] - a[p - w]) / 2;
        slope += Math.sqrt(gx * gx + gy * gy);
      }
      return change / slope;
    };
    const out = {};
    for (const [name, setUp] of Object.entries(setUps)) {
      setUp();
      for (let s = 0; s < 240; s++) pet.update(1 / 60); // settle into the state
      const ring = [];
      const steps = Object.fromEntries(rates.map((k) => [k, []]));
      const keep = Math.max(...rates) + 1;
      for (let s = 0; s < seconds * 60; s++) {
        pet.blinkTimer = 3;
        pet.update(1 / 60);
        pet.render();
        ring[s % keep] = picture();
        for (const k of rates) if (s >= k && s % k === 0) steps[k].push(step(ring[(s - k) % keep], ring[s % keep]));
      }
      out[name] = {};
      for (const k of rates) {
        const xs = steps[k].sort((x, y) => x - y);
        out[name][k] = {
          median: xs[Math.floor(xs.length / 2)],
          p95: xs[Math.floor(xs.length * 0.95)],
          max: xs[xs.length - 1],
          still: xs.filter((v) => v === 0).length / xs.length,
        };
      }
    }
    return out;
  },
  { seconds: SECONDS, rates: RATES },
);
await session.close();

for (const [name, byRate] of Object.entries(result)) {
  console.log(`${name}: step between shown frames, in pixels (median / p95 / max), and the share of frames unchanged`);
  for (const [k, v] of Object.entries(byRate)) {
    const fps = (60 / Number(k)).toFixed(2).padStart(5);
    console.log(
      `  ${fps} frames/s   ${v.median.toFixed(2)} / ${v.p95.toFixed(2)} / ${v.max.toFixed(2)}   unchanged ${(v.still * 100).toFixed(0)} %`,
    );
  }
}
