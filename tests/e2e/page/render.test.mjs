// The renderer in real Chromium: pixel checks at fixed geometry and reference screenshots.
// UPDATE_RENDER_REFS=1 rewrites the reference images (look at each one before committing it).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, existsSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openPage } from './harness.mjs';
import { installRenderFixture } from './render-fixture.mjs';

const refDir = join(dirname(fileURLToPath(import.meta.url)), 'render-refs');
const updateRefs = process.env.UPDATE_RENDER_REFS === '1';

let session;
before(async () => {
  session = await openPage({ viewport: { width: 800, height: 600 }, init: `(${installRenderFixture})()` });
});
after(() => session.close());

/**
 * Builds a pet over a fresh canvas in the page, sets `fields`, makes the method `calls`
 * ([name, ...args]), steps it `steps` times at 60 Hz and renders. Returns the pet's key points and keeps the canvas
 * as window.sceneCanvas for sampling.
 */
async function renderScene({ width = 400, height = 360, scale = 1, fields = {}, calls = [], steps = 60 }) {
  await session.page.setViewportSize({ width, height });
  return session.page.evaluate(
    async ({ height, scale, fields, calls, steps }) => {
      const canvas = document.createElement('canvas');
      const pet = await window.makeRenderPet(canvas, { SCALE: scale, y: height - 40, ...fields });
      for (const [name, ...args] of calls) pet[name](...args);
      for (let i = 0; i < steps; i++) pet.update(1 / 60);
      pet.render();
      window.sceneCanvas = canvas;
      window.scenePet = pet;
      const s = pet.SCALE;
      const hipY = pet.y - 72 * s + pet.jumpOffset + pet.hoverFloat;
      return {
        x: pet.x,
        y: pet.y,
        headX: pet.x + pet.headOffX * s,
        headY: hipY + pet.headOffY * s,
        headAngle: pet.headAngle,
        headScaleX: pet.squash * pet.breathScale,
        headScaleY: (1 / Math.max(0.72, pet.squash)) * (0.98 + (pet.breathScale - 1) * 0.85),
        lift: pet.jumpOffset + pet.hoverFloat,
        time: pet.time,
        size: [canvas.width, canvas.height],
      };
    },
    { width, height, scale, fields, calls, steps },
  );
}

/** RGBA of the scene canvas at CSS pixel (x, y). */
function pixel(x, y) {
  return session.page.evaluate(
    ([x, y]) => Array.from(window.sceneCanvas.getContext('2d').getImageData(Math.round(x), Math.round(y), 1, 1).data),
    [x, y],
  );
}

/** Page point of the head-frame point (hx, hy) in design units, for the scene's pose. */
function headPoint(p, hx, hy) {
  const s = 1;
  const x = hx * s * p.headScaleX;
  const y = hy * s * p.headScaleY;
  const c = Math.cos(p.headAngle);
  const n = Math.sin(p.headAngle);
  return [p.headX + x * c - y * n, p.headY + x * n + y * c];
}

const ORANGE = [0xe2, 0x5a, 0x2b, 255];
const WHITE = [255, 255, 255, 255];

function assertColor(actual, expected, tolerance, what) {
  const ok = actual.every((v, i) => Math.abs(v - expected[i]) <= tolerance);
  assert.ok(ok, `${what}: got rgba(${actual}), want rgba(${expected}) within ${tolerance}`);
}

test('standing at scale 1: white eye at the head centre, orange head sides, shadow, transparent elsewhere', async () => {
  const p = await renderScene({});
  assert.ok(p.time < 2.44, 'sampled before the first blink');
  assertColor(await pixel(p.headX, p.headY), WHITE, 0, 'head centre is an eye white');
  assertColor(await pixel(...headPoint(p, -45, 0)), ORANGE, 0, 'head at x − 45');
  assertColor(await pixel(...headPoint(p, 45, 0)), ORANGE, 0, 'head at x + 45');
  assertColor(await pixel(...headPoint(p, 0, 17.5)), WHITE, 0, 'the lips below the eyes, above the mouth line');
  // The shadow is "#1D1A17" at 0.08 opacity, less as the pet floats up; unpremultiplying so small
  // an alpha loses a few colour levels.
  const f = Math.max(0.55, 1 + p.lift / 140);
  const shadow = await pixel(p.x, p.y + 6);
  assert.ok(Math.abs(shadow[3] - 0.08 * f * 255) <= 1, `shadow alpha ${shadow[3]}, want ${0.08 * f * 255}`);
  assertColor(shadow.slice(0, 3), [29, 26, 23], 8, 'shadow colour');
  const outside = await session.page.evaluate(
    ([x, top, bottom]) => {
      const c = window.sceneCanvas;
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let painted = 0;
      for (let yy = 0; yy < c.height; yy++) {
        for (let xx = 0; xx < c.width; xx++) {
          const inside = Math.abs(xx - x) <= 60 && yy >= top && yy <= bottom;
          if (!inside && data[(yy * c.width + xx) * 4 + 3] !== 0) painted++;
        }
      }
      return painted;
    },
    [p.x, p.headY - 35, p.y + 14],
  );
  assert.equal(outside, 0, 'every pixel away from the pet is fully transparent');
});

test('a head pat shows the blush where the cheeks are', async () => {
  const cheek = (p, side) => headPoint(p, side * 28, -2.88 + 13);
  const plain = await renderScene({});
  for (const side of [-1, 1]) assertColor(await pixel(...cheek(plain, side)), ORANGE, 0, 'no blush without a pat');
  const patted = await renderScene({ fields: { happyPatTimer: 2.8 }, steps: 30 });
  // Pink (255, 132, 152) at 0.58 over the orange head.
  const blush = [0.58 * 255 + 0.42 * 0xe2, 0.58 * 132 + 0.42 * 0x5a, 0.58 * 152 + 0.42 * 0x2b, 255];
  for (const side of [-1, 1]) assertColor(await pixel(...cheek(patted, side)), blush, 3, `blush on side ${side}`);
});

test('crying replaces the eyes: no white at the head centre, streams below the eyes', async () => {
  const p = await renderScene({ fields: { mode: 'cry' }, steps: 30 });
  assertColor(await pixel(p.headX, p.headY), ORANGE, 0, 'head centre between the streams');
  const stream = await pixel(...headPoint(p, -13, 6));
  assert.ok(stream[2] > stream[0] && stream[3] === 255, `a blue stream under the left eye: rgba(${stream})`);
});

test('the renderer uses only the pet palette on a plain standing frame', async () => {
  await renderScene({});
  const colours = await session.page.evaluate(() => {
    const c = window.sceneCanvas;
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4)
      if (data[i + 3] === 255) seen.add(`${data[i]},${data[i + 1]},${data[i + 2]}`);
    return [...seen];
  });
  const palette = new Set(['226,90,43', '255,255,255', '0,0,0']);
  const solid = colours.filter((c) => palette.has(c));
  assert.equal(solid.length, 3, `orange, white and black all appear: ${solid}`);
});

test('the backing store follows the device pixel ratio, capped at 2, and render() restores it', async () => {
  await session.page.setViewportSize({ width: 301, height: 200 });
  const sizes = await session.page.evaluate(async () => {
    const out = [];
    for (const ratio of [1, 1.5, 3]) {
      Object.defineProperty(window, 'devicePixelRatio', { value: ratio, configurable: true });
      const canvas = document.createElement('canvas');
      const pet = await window.makeRenderPet(canvas);
      canvas.width = 10; // someone else resized it
      pet.render();
      out.push([canvas.width, canvas.height, pet.ctx.getTransform().a]);
    }
    Object.defineProperty(window, 'devicePixelRatio', { value: 1, configurable: true });
    return out;
  });
  assert.deepEqual(sizes, [
    [301, 200, 1],
    [451, 300, 1.5],
    [602, 400, 2],
  ]);
});

const scenes = {
  standing: { steps: 60 },
  talking: { fields: { isTalking: true }, steps: 45 },
  dizzy: { fields: { dizzyTimer: 3 }, steps: 30 },
  'ink-splash': { width: 640, height: 480, calls: [['triggerInkSplash']], steps: 60 },
  happy: { fields: { happyPatTimer: 2.8 }, calls: [['spawnPatHearts']], steps: 20 },
};

/** Share of pixels of the scene canvas that differ visibly from the reference image `name`. */
async function differenceFromReference(name) {
  const ref = `data:image/png;base64,${readFileSync(join(refDir, `${name}.png`)).toString('base64')}`;
  const diff = await session.page.evaluate(async (ref) => {
    const c = window.sceneCanvas;
    const img = new Image();
    img.src = ref;
    await img.decode();
    if (img.width !== c.width || img.height !== c.height) return { size: [img.width, img.height] };
    const other = document.createElement('canvas');
    other.width = c.width;
    other.height = c.height;
    const octx = other.getContext('2d');
    octx.drawImage(img, 0, 0);
    const a = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const b = octx.getImageData(0, 0, c.width, c.height).data;
    let differing = 0;
    for (let i = 0; i < a.length; i += 4) {
      // Compare premultiplied values so faint edges do not count as big colour changes.
      let worst = Math.abs(a[i + 3] - b[i + 3]);
      for (let k = 0; k < 3; k++) worst = Math.max(worst, Math.abs((a[i + k] * a[i + 3] - b[i + k] * b[i + 3]) / 255));
      if (worst > 24) differing++;
    }
    return { differing, total: a.length / 4 };
  }, ref);
  assert.ok(!diff.size, `reference size ${diff.size} differs from the scene`);
  return diff.differing / diff.total;
}

const TOLERANCE = 0.003;

for (const [name, scene] of Object.entries(scenes)) {
  test(`reference screenshot: ${name}`, async () => {
    await renderScene(scene);
    const file = join(refDir, `${name}.png`);
    if (updateRefs || !existsSync(file)) {
      assert.ok(updateRefs, `reference ${name}.png is missing; run with UPDATE_RENDER_REFS=1 and check it by eye`);
      const url = await session.page.evaluate(() => window.sceneCanvas.toDataURL('image/png'));
      mkdirSync(refDir, { recursive: true });
      writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
      return;
    }
    const share = await differenceFromReference(name);
    assert.ok(share <= TOLERANCE, `${name}: ${(share * 100).toFixed(2)} % of the pixels differ from the reference`);
  });
}

test('the comparison catches a small drawing change', { skip: updateRefs }, async () => {
  // The standing scene with the mouth shut by a smirk and the head 4 px to the side.
  await renderScene({ ...scenes.standing, fields: { headOffX: 4 }, calls: [['setExpression', 'smug', 9]] });
  const share = await differenceFromReference('standing');
  assert.ok(
    share > TOLERANCE,
    `a changed face and head position must fail the comparison (${(share * 100).toFixed(2)} %)`,
  );
});

test('every mode, outfit flag and overlay renders without an error', async () => {
  await session.page.setViewportSize({ width: 640, height: 480 });
  const failures = await session.page.evaluate(async () => {
    const modes = [
      'walk',
      'idle',
      'typing',
      'dance',
      'cocktail',
      'wangzai',
      'blep',
      'heart',
      'offwork',
      'skeptical',
      'cry',
      'zen',
      'lie',
      'box',
      'sleep',
      'fortuneBox',
    ];
    const extras = [
      {},
      { chatState: 'thinking', isTalking: true },
      { breathActive: true, breathTargetScale: 1.13, birthdayCakeActive: true, birthdayHatOverride: true },
      { mysticAura: true, sticksMonkOverride: true, isPinned: true },
      { clingSide: 'left' },
    ];
    const failures = [];
    for (const mode of modes) {
      for (const extra of extras) {
        try {
          const pet = await window.makeRenderPet(document.createElement('canvas'));
          for (const key of Object.keys(pet.accessories)) pet.accessories[key] = true;
          pet.setMode(mode);
          Object.assign(pet, extra);
          pet.triggerEatReaction();
          pet.triggerInkSplash();
          pet.burstBirthdayConfetti();
          pet.spawnMusicNote();
          pet.spawnCandleSmoke();
          pet.spawnKeySpark();
          for (let i = 0; i < 20; i++) {
            pet.update(1 / 60);
            pet.render();
          }
        } catch (e) {
          failures.push(`${mode} ${JSON.stringify(extra)}: ${e.message}`);
        }
      }
    }
    return failures;
  });
  assert.deepEqual(failures, []);
});
