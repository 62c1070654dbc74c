// The jump rope drawn in real Chromium: the rope's two halves, its shadow, the handles, the
// countdown digit and the score pop-ups on a bare canvas, and reference screenshots of the pet in
// the game. UPDATE_RENDER_REFS=1 rewrites the references (look at each one before committing it).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness.mjs';
import { installRenderFixture } from './render-fixture.mjs';
import { matchReference } from './render-scene.mjs';

let session;
before(async () => {
  session = await openPage({ viewport: { width: 400, height: 360 }, init: `(${installRenderFixture})()` });
});
after(() => session.close());

// The hip point and the feet of the bare-canvas scenes.
const HIP = { x: 200, y: 200 };
const FEET_Y = 272;

/**
 * Draws one layer ('back' or 'front') of the rope for a game record `jr` on a bare 400 × 360 canvas
 * (head at (200, 134), scale 1) and answers the alpha values of the canvas.
 */
function drawLayer(layer, jr) {
  return session.page.evaluate(
    async ({ layer, jr, HIP, FEET_Y }) => {
      const draw = await import('/src/engine/render/jump-rope-draw.js');
      const canvas = document.createElement('canvas');
      canvas.width = 400;
      canvas.height = 360;
      const ctx = canvas.getContext('2d');
      const pet = { y: FEET_Y, jr: { state: 'ready', phase: 0, countdown: 0, popups: [], ...jr } };
      const fn = layer === 'back' ? draw.drawJumpRopeBack : draw.drawJumpRopeFront;
      fn(ctx, pet, HIP.x, HIP.y, 200, 134, 1);
      const data = ctx.getImageData(0, 0, 400, 360).data;
      const alpha = [];
      for (let i = 3; i < data.length; i += 4) alpha.push(data[i]);
      return alpha;
    },
    { layer, jr, HIP, FEET_Y },
  );
}

/** The highest alpha within `r` px of (x, y). */
function alphaNear(alpha, x, y, r = 2) {
  let best = 0;
  for (let j = Math.round(y) - r; j <= Math.round(y) + r; j++)
    for (let i = Math.round(x) - r; i <= Math.round(x) + r; i++) best = Math.max(best, alpha[j * 400 + i] || 0);
  return best;
}

/** Painted pixels in [x0, x1) × [y0, y1). */
function paintedIn(alpha, x0, y0, x1, y1) {
  let n = 0;
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (alpha[y * 400 + x] > 0) n++;
  return n;
}

/** The point at `t` of the rope's cubic for the phase, hands still (not playing). */
function ropePoint(phase, t) {
  const sin = Math.sin(phase);
  const arcY = FEET_Y - 255 + 273 * ((sin + 1) / 2);
  const [x0, y0, x1, y1, x2, y2, x3, y3] = [
    HIP.x - 64,
    HIP.y + 2,
    HIP.x - 88,
    arcY,
    HIP.x + 88,
    arcY,
    HIP.x + 64,
    HIP.y + 2,
  ];
  const u = 1 - t;
  const b = [u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t];
  return { x: b[0] * x0 + b[1] * x1 + b[2] * x2 + b[3] * x3, y: b[0] * y0 + b[1] * y1 + b[2] * y2 + b[3] * y3 };
}

test('the rope: faint behind the body while cos < 0, dark in front otherwise, its low point following the phase', async () => {
  const cases = [
    { phase: Math.PI, behind: true, msg: 'sideways behind' },
    { phase: 0, behind: false, msg: 'sideways in front' },
    { phase: Math.PI / 2, behind: false, msg: 'at the feet' },
    { phase: -Math.PI / 2 + 0.01, behind: false, msg: 'overhead' },
  ];
  for (const { phase, behind, msg } of cases) {
    const back = await drawLayer('back', { phase });
    const front = await drawLayer('front', { phase });
    for (const t of [0.25, 0.5]) {
      const p = ropePoint(phase, t);
      const [farAlpha, nearAlpha] = [alphaNear(back, p.x, p.y), alphaNear(front, p.x, p.y)];
      if (behind) {
        assert.ok(farAlpha > 60 && farAlpha < 100, `${msg}, t ${t}: the far rope at 0.32 opacity (${farAlpha})`);
        assert.equal(nearAlpha, 0, `${msg}, t ${t}: nothing of it in front`);
      } else {
        assert.equal(nearAlpha, 255, `${msg}, t ${t}: the near rope opaque`);
      }
    }
  }
  // The low point runs from 255 px above the feet to 18 below them.
  const low = await drawLayer('front', { phase: Math.PI / 2 });
  const bottom = 0.25 * (HIP.y + 2) + 0.75 * (FEET_Y + 18);
  assert.equal(alphaNear(low, HIP.x, bottom, 1), 255, 'rope through its lowest point');
  assert.equal(paintedIn(low, 0, Math.ceil(bottom) + 3, 400, 360), 0, 'nothing below the rope');
});

test('the shadow lies on the floor only while the rope is low, fainter as it rises', async () => {
  const band = (alpha) => paintedIn(alpha, HIP.x - 50, FEET_Y + 3, HIP.x + 50, FEET_Y + 14);
  const atFeet = await drawLayer('back', { phase: Math.PI / 2 });
  assert.ok(band(atFeet) > 150, 'a shadow under the low rope');
  assert.ok(Math.abs(alphaNear(atFeet, HIP.x, FEET_Y + 8.5, 1) - 0.14 * 255) < 6, 'at opacity 0.2 × (1 − 0.3)');
  const higher = await drawLayer('back', { phase: Math.asin(0.25) });
  assert.equal(band(higher), 0, 'no shadow with sin φ at 0.25');
});

test('arms and handles: hands still before the game, swinging 7 px with the phase while playing', async () => {
  for (const [state, phase, dx, dy] of [
    ['ready', 1, 0, 0],
    ['playing', 0, 7, 0],
    ['playing', Math.PI / 2, 0, 7],
  ]) {
    const alpha = await drawLayer('front', { state, phase });
    const left = { x: HIP.x - 64 + dx, y: HIP.y + 2 + dy };
    const right = { x: HIP.x + 64 - dx, y: HIP.y + 2 + dy };
    assert.equal(alphaNear(alpha, left.x, left.y, 0), 255, `${state} ${phase}: left handle`);
    assert.equal(alphaNear(alpha, right.x, right.y, 0), 255, `${state} ${phase}: right handle`);
  }
  const arm = await drawLayer('front', { phase: Math.PI });
  assert.equal(alphaNear(arm, HIP.x - 50, HIP.y + 12, 0), 255, 'the arm bends at (hip x − 50, hip y + 12)');
});

test('the countdown digit above the head pulses in size; pop-ups fade with their life', async () => {
  const width = (alpha) => {
    let lo = 400;
    let hi = 0;
    for (let y = 20; y < 110; y++)
      for (let x = 120; x < 280; x++)
        if (alpha[y * 400 + x] > 0) {
          lo = Math.min(lo, x);
          hi = Math.max(hi, x);
        }
    return hi - lo;
  };
  const ready = await drawLayer('front', { state: 'ready', phase: Math.PI });
  assert.equal(paintedIn(ready, 120, 20, 280, 110), 0, 'no digit before the countdown');
  const mid = await drawLayer('front', { state: 'countdown', countdown: 2.0, phase: Math.PI });
  const start = await drawLayer('front', { state: 'countdown', countdown: 2.399, phase: Math.PI });
  assert.equal(alphaNear(mid, 200, 66, 6), 255, 'the digit centred 68 px above the head');
  assert.ok(width(mid) > width(start) * 1.2, `the digit grows mid-beat (${width(start)} → ${width(mid)})`);

  const popup = (life) =>
    drawLayer('front', { phase: Math.PI, popups: [{ x: 200, y: 60, text: '+1', life, maxLife: 0.65 }] });
  const full = alphaNear(await popup(0.65), 200, 60, 8);
  const half = alphaNear(await popup(0.325), 200, 60, 8);
  assert.equal(full, 255, 'a fresh pop-up is opaque');
  assert.ok(Math.abs(half - 128) < 4, `half its life, half its opacity (${half})`);
});

// The pet in the game, over a real engine.
const scenes = {
  'jumprope-ready': { call: 'enterJumpRope', steps: 30 },
  'jumprope-countdown': { call: 'startJumpRope', steps: 20 },
  'jumprope-playing': {
    call: 'startJumpRope',
    steps: 146,
    jr: { phase: Math.PI * 0.85, popups: [{ x: 150, y: 70, text: '10!', life: 0.5, maxLife: 0.65 }] },
  },
};

function renderScene({ call, steps, jr = {} }) {
  return session.page.evaluate(
    async ({ call, steps, jr }) => {
      const canvas = document.createElement('canvas');
      const pet = await window.makeRenderPet(canvas, { SCALE: 1, x: 200, y: 320 });
      pet[call]();
      for (let i = 0; i < steps; i++) pet.update(1 / 60);
      Object.assign(pet.jr, jr);
      pet.render();
      window.sceneCanvas = canvas;
    },
    { call, steps, jr },
  );
}

for (const [name, scene] of Object.entries(scenes)) {
  test(`reference screenshot: ${name}`, async () => {
    await renderScene(scene);
    await matchReference(session.page, name);
  });
}
