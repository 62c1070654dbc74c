// The special postures in real Chromium: clipping at the window edge, the lying pet's tentacles,
// and reference screenshots of every posture. UPDATE_RENDER_REFS=1 rewrites the posture references
// (look at each one before committing it).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness.mjs';
import { installRenderFixture } from './render-fixture.mjs';
import { differenceFromReference, matchReference, TOLERANCE, updateRefs } from './render-scene.mjs';

let session;
before(async () => {
  session = await openPage({ viewport: { width: 400, height: 360 }, init: `(${installRenderFixture})()` });
});
after(() => session.close());

const WIDTH = 400;
const HEIGHT = 360;

/**
 * A pet over a fresh 400 × 360 canvas with `fields`, the method `calls` ([name, ...args]) made,
 * stepped `steps` times at 60 Hz and rendered; the canvas stays as window.sceneCanvas.
 */
function renderScene({ fields = {}, calls = [], steps = 60 }) {
  return session.page.evaluate(
    async ({ height, fields, calls, steps }) => {
      const canvas = document.createElement('canvas');
      const pet = await window.makeRenderPet(canvas, { SCALE: 1, y: height - 40, ...fields });
      for (const [name, ...args] of calls) pet[name](...args);
      for (let i = 0; i < steps; i++) pet.update(1 / 60);
      pet.render();
      window.sceneCanvas = canvas;
      return { x: pet.x, y: pet.y, peeking: pet.isWindowPeeking(), action: pet.getEffectiveSideAction() };
    },
    { height: HEIGHT, fields, calls, steps },
  );
}

/** Painted pixels of the scene canvas inside [x0, x1) × [y0, y1). */
function paintedIn(x0, y0, x1, y1) {
  return session.page.evaluate(
    ([x0, y0, x1, y1]) => {
      const c = window.sceneCanvas;
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let y = Math.max(0, y0); y < Math.min(c.height, y1); y++)
        for (let x = Math.max(0, x0); x < Math.min(c.width, x1); x++) if (data[(y * c.width + x) * 4 + 3] !== 0) n++;
      return n;
    },
    [x0, y0, x1, y1],
  );
}

/** The RGBA data of a region of the scene canvas, as a string to compare frames. */
function regionData(x0, y0, w, h) {
  return session.page.evaluate(
    ([x0, y0, w, h]) => Array.from(window.sceneCanvas.getContext('2d').getImageData(x0, y0, w, h).data).join(','),
    [x0, y0, w, h],
  );
}

const perched = (side, bounds, extra = {}) => ({
  windowPerch: true,
  perchAttached: true,
  perchSide: side,
  perchRatio: 0.5,
  perchBounds: { appName: 'editor', ...bounds },
  ...extra,
});

// Windows whose edges are not whole pixels, so the clip line falls inside a pixel.
const peeks = {
  left: perched('left', { x: 240.4, y: 60, width: 160, height: 300 }),
  right: perched('right', { x: 0, y: 60, width: 159.6, height: 300 }),
  top: perched('top', { x: 40, y: 220.5, width: 320, height: 140 }),
};

test('no pixel of a peeking pet lies beyond its clip line, whatever it does', async () => {
  const actions = [
    { name: 'hello wave', calls: [], steps: 20 },
    { name: 'typing', calls: [['triggerKeystroke', 6]], steps: 20 },
    { name: 'drink', fields: { sideAction: 'drink', sideActionTimer: 4.6 }, steps: 20 },
    { name: 'scratch', fields: { sideAction: 'scratch', sideActionTimer: 2.8 }, steps: 20 },
    { name: 'dozing', fields: { sideAction: 'sleep', sideActionTimer: 6.5 }, steps: 20 },
  ];
  for (const [side, perch] of Object.entries(peeks)) {
    for (const a of actions) {
      const p = await renderScene({ fields: { ...perch, ...a.fields }, calls: a.calls, steps: a.steps });
      const what = `${side} perch, ${a.name}`;
      assert.ok(p.peeking, `${what}: peeking`);
      const inside =
        side === 'left'
          ? await paintedIn(Math.ceil(p.x), 0, WIDTH, HEIGHT)
          : side === 'right'
            ? await paintedIn(0, 0, Math.floor(p.x), HEIGHT)
            : await paintedIn(0, Math.ceil(p.y), WIDTH, HEIGHT);
      assert.equal(inside, 0, `${what}: painted pixels beyond the clip line at ${side === 'top' ? p.y : p.x}`);
      const outside =
        side === 'left'
          ? await paintedIn(0, 0, Math.floor(p.x), HEIGHT)
          : side === 'right'
            ? await paintedIn(Math.ceil(p.x), 0, WIDTH, HEIGHT)
            : await paintedIn(0, 0, WIDTH, Math.floor(p.y));
      assert.ok(outside > 1500, `${what}: the pet shows outside the window (${outside} px)`);
    }
  }
});

test("a lying pet's tentacles move, even when it is pinned", async () => {
  // Lying at (200, 320): the tentacles reach out to the right of the pivot (190, 286).
  const region = [215, 250, 150, 70];
  const frames = {};
  for (const pinned of [false, true]) {
    for (const steps of [60, 70]) {
      await renderScene({ fields: { x: 200, isPinned: pinned }, calls: [['setMode', 'lie']], steps });
      const painted = await paintedIn(region[0], region[1], region[0] + region[2], region[1] + region[3]);
      assert.ok(painted > 300, `tentacles in the region (${painted} px)`);
      frames[`${pinned} ${steps}`] = await regionData(...region);
    }
  }
  assert.notEqual(frames['true 60'], frames['true 70'], 'pinned: the tentacles moved between the two frames');
  assert.equal(frames['true 60'], frames['false 60'], 'pinned or not, the same waving tentacles');
  assert.equal(frames['true 70'], frames['false 70'], 'pinned or not, the same waving tentacles later too');
});

test('the box hides the body: only the head shows above the box front', async () => {
  const p = await renderScene({ fields: { x: 200 }, calls: [['setMode', 'box']], steps: 90 });
  // The box front spans x ± 47 from y − 54 to y + 2; nothing is drawn beside it below the head.
  assert.equal(await paintedIn(p.x + 60, p.y - 50, WIDTH, p.y - 6), 0, 'nothing right of the box');
  const [r, g, b] = await session.page.evaluate(
    ([x, y]) => Array.from(window.sceneCanvas.getContext('2d').getImageData(x, y, 1, 1).data),
    [p.x + 44, p.y - 20],
  );
  assert.deepEqual([r, g, b], [0xe2, 0x5a, 0x2b], 'the box front is orange near its right side');
});

const bounds = {
  left: { x: 240, y: 60, width: 160, height: 300 },
  right: { x: 0, y: 60, width: 160, height: 300 },
  top: { x: 40, y: 220, width: 320, height: 140 },
};

// Every posture, in a state that shows its typical arm or prop.
const scenes = {
  'posture-cling-left': { fields: { clingSide: 'left', mode: 'cling', x: 34, clingWaveTimer: 2.6 }, steps: 40 },
  'posture-cling-right': {
    fields: { clingSide: 'right', mode: 'cling', x: WIDTH - 34, sideAction: 'drink', sideActionTimer: 4.6 },
    steps: 40,
  },
  'posture-cling-scratch': {
    fields: { clingSide: 'left', mode: 'cling', x: 34, sideAction: 'scratch', sideActionTimer: 2.8 },
    steps: 40,
  },
  'posture-cling-yawn': {
    fields: { clingSide: 'right', mode: 'cling', x: WIDTH - 34, sideAction: 'yawn', sideActionTimer: 2.6 },
    steps: 40,
  },
  'posture-peek-left': { fields: perched('left', bounds.left, { sideAction: 'sleep', sideActionTimer: 6.5 }) },
  'posture-peek-right': { fields: perched('right', bounds.right), calls: [['triggerKeystroke', 6]], steps: 30 },
  'posture-peek-top': { fields: perched('top', bounds.top), steps: 20 },
  'posture-peek-top-typing': { fields: perched('top', bounds.top), calls: [['triggerKeystroke', 6]], steps: 30 },
  'posture-lying': { fields: { x: 200 }, calls: [['setMode', 'lie']], steps: 60 },
  'posture-box': { fields: { x: 200 }, calls: [['setMode', 'box']], steps: 60 },
  'posture-sleep': { fields: { x: 200 }, calls: [['setMode', 'sleep']], steps: 60 },
};

for (const [name, scene] of Object.entries(scenes)) {
  test(`reference screenshot: ${name}`, async () => {
    await renderScene(scene);
    await matchReference(session.page, name);
  });
}

test('the posture comparison catches a small change', { skip: updateRefs }, async () => {
  const changes = [
    // The box's head bobs 4.5 px: a quarter of a second later it sits elsewhere.
    { name: 'posture-box', scene: { ...scenes['posture-box'], steps: 75 } },
    // Clinging 3 px lower.
    {
      name: 'posture-cling-left',
      scene: { ...scenes['posture-cling-left'], fields: { ...scenes['posture-cling-left'].fields, y: HEIGHT - 37 } },
    },
    // Peeking 6 px further down the window's edge.
    {
      name: 'posture-peek-left',
      scene: { fields: { ...scenes['posture-peek-left'].fields, perchRatio: 0.52 } },
    },
  ];
  for (const { name, scene } of changes) {
    await renderScene(scene);
    const share = await differenceFromReference(session.page, name);
    assert.ok(share > TOLERANCE, `${name}: a small change must fail the comparison (${(share * 100).toFixed(2)} %)`);
  }
});

test('the face tuned to a side action lasts one draw: mode, override, tilt and pin come back', async () => {
  const changed = await session.page.evaluate(async () => {
    const postures = [
      { clingSide: 'left', mode: 'cling', x: 34 },
      {
        windowPerch: true,
        perchAttached: true,
        perchSide: 'top',
        perchBounds: { x: 40, y: 200, width: 300, height: 100 },
      },
      {
        windowPerch: true,
        perchAttached: true,
        perchSide: 'right',
        perchBounds: { x: 0, y: 100, width: 150, height: 200 },
      },
      { mode: 'lie', lieBlend: 1, isPinned: true },
      { mode: 'box', boxBlend: 1 },
    ];
    const actions = ['wave', 'drink', 'scratch', 'face', 'yawn', 'sleep'];
    const out = [];
    for (const posture of postures) {
      for (const action of actions) {
        for (const faceType of ['blep', 'smug']) {
          const pet = await window.makeRenderPet(document.createElement('canvas'), { y: 300, ...posture });
          Object.assign(pet, { sideAction: action, sideActionTimer: 2, sideFaceType: faceType, headAngle: 0.2 });
          pet.expressionOverride = 'sad';
          const before = JSON.stringify([pet.mode, pet.expressionOverride, pet.headAngle, pet.isPinned]);
          pet.render();
          const after = JSON.stringify([pet.mode, pet.expressionOverride, pet.headAngle, pet.isPinned]);
          if (before !== after) out.push(`${JSON.stringify(posture)} ${action}: ${before} → ${after}`);
        }
      }
    }
    return out;
  });
  assert.deepEqual(changed, []);
});
