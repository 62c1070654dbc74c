// The renderer in real Chromium: pixel checks at fixed geometry and reference screenshots.
// UPDATE_RENDER_REFS=1 rewrites the reference images (look at each one before committing it).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness.mjs';
import { installRenderFixture } from './render-fixture.mjs';
import * as scene from './render-scene.mjs';

const { assertColor, headPoint, updateRefs, TOLERANCE } = scene;

let session;
before(async () => {
  session = await openPage({ viewport: { width: 800, height: 600 }, init: `(${installRenderFixture})()` });
});
after(() => session.close());

const renderScene = (options) => scene.renderScene(session.page, options);
const pixel = (x, y) => scene.pixel(session.page, x, y);
const differenceFromReference = (name) => scene.differenceFromReference(session.page, name);

const ORANGE = [0xe2, 0x5a, 0x2b, 255];
const WHITE = [255, 255, 255, 255];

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

for (const [name, options] of Object.entries(scenes)) {
  test(`reference screenshot: ${name}`, () => scene.checkReference(session.page, name, options));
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
