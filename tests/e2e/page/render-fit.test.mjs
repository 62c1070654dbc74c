// The fitted canvas in real Chromium: for every posture, prop and particle kind, the pet drawn on a
// canvas sized to its paint box and put in its place gives exactly the picture of a full-window
// canvas, and the box stays small unless a wide effect is alive.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness.mjs';
import { installRenderFixture } from './render-fixture.mjs';
import { TOLERANCE } from './render-scene.mjs';

const WIDTH = 640;
const HEIGHT = 480;

let session;
before(async () => {
  session = await openPage({ viewport: { width: WIDTH, height: HEIGHT }, init: `(${installRenderFixture})()` });
});
after(() => session.close());

/**
 * Builds the scene, renders it once on a full-window canvas and once fitted, composes the fitted
 * canvas at its place and answers the differing pixels and the fitted placement.
 */
function compare({ scale = 1, fields = {}, wear = [], calls = [], steps = 60, after = {} }) {
  return session.page.evaluate(
    async ({ scale, fields, wear, calls, steps, after }) => {
      const full = document.createElement('canvas');
      const pet = await window.makeRenderPet(full, { SCALE: scale, y: innerHeight - 40, ...fields });
      for (const key of wear) pet.accessories[key] = true;
      for (const [name, ...args] of calls) pet[name](...args);
      for (let i = 0; i < steps; i++) pet.update(1 / 60);
      Object.assign(pet, after);
      pet.render();
      const fitted = document.createElement('canvas');
      pet.canvas = fitted;
      pet.ctx = fitted.getContext('2d');
      pet.fitCanvas = true;
      pet.render();
      const place = { ...pet.canvasPlace };
      const composed = document.createElement('canvas');
      composed.width = full.width;
      composed.height = full.height;
      composed.getContext('2d').drawImage(fitted, place.left, place.top);
      const a = full.getContext('2d').getImageData(0, 0, full.width, full.height).data;
      const b = composed.getContext('2d').getImageData(0, 0, full.width, full.height).data;
      // Rasterising at another offset may move an anti-aliased edge pixel by a few levels; a
      // misplaced or clipped drawing differs by far more, and a clipped one paints outside the place.
      let differing = 0;
      let painted = 0;
      let outside = 0;
      const at = [Infinity, Infinity, -Infinity, -Infinity];
      for (let i = 0; i < a.length; i += 4) {
        const x = (i / 4) % full.width;
        const y = Math.floor(i / 4 / full.width);
        if (a[i + 3] !== 0) {
          painted++;
          const inPlace =
            x >= place.left && x < place.left + place.width && y >= place.top && y < place.top + place.height;
          if (!inPlace) outside++;
        }
        let worst = 0;
        for (let k = 0; k < 4; k++) worst = Math.max(worst, Math.abs(a[i + k] - b[i + k]));
        if (worst > 40) {
          differing++;
          at[0] = Math.min(at[0], x);
          at[1] = Math.min(at[1], y);
          at[2] = Math.max(at[2], x);
          at[3] = Math.max(at[3], y);
        }
      }
      const pet0 = { x: pet.x, y: pet.y, head: pet.getHeadWorldPos({ x: 0, y: 0 }) };
      return {
        differing,
        outside,
        at,
        pet: pet0,
        painted,
        place,
        size: [fitted.width, fitted.height],
        style: fitted.style.cssText,
      };
    },
    { scale, fields, wear, calls, steps, after },
  );
}

const perch = (side, bounds, extra = {}) => ({
  windowPerch: true,
  perchAttached: true,
  perchSide: side,
  perchRatio: 0.5,
  perchBounds: { appName: 'editor', ...bounds },
  ...extra,
});

// Near the pet: the fitted canvas covers a small part of the window.
const near = {
  'standing, scale 1': {},
  'standing, smallest size': { scale: 0.45 },
  'standing, largest size, tall hats and a tail': {
    scale: 1.3,
    wear: ['santaHat', 'crown', 'headphones', 'twintails', 'mermaidTail', 'scarf'],
    maxShare: 0.55,
  },
  // The window is 480 high: a long neck takes its height.
  'head pulled far up and sideways': { after: { headOffX: 60, headOffY: -300 }, maxShare: 0.6 },
  'head below the hip while thrown': { fields: { isAirborne: true }, after: { headOffY: 40, headOffX: -30 } },
  'dragged, tentacles trailing': { fields: { isDragging: true, moveVelX: -400 }, steps: 5 },
  'at the left edge of the window': { fields: { x: 30 } },
  dancing: { calls: [['setMode', 'dance']], steps: 50 },
  cocktail: { calls: [['setMode', 'cocktail']], steps: 90 },
  wangzai: { calls: [['setMode', 'wangzai']], steps: 90 },
  heart: { calls: [['setMode', 'heart']], steps: 60 },
  offwork: { calls: [['setMode', 'offwork']], steps: 60 },
  skeptical: { calls: [['setMode', 'skeptical']], steps: 60 },
  'fortune box with crown and braids': { wear: ['crown', 'braids'], calls: [['setMode', 'fortuneBox']], steps: 60 },
  'zen monk': { fields: { sticksMonkOverride: true }, wear: ['bucketHat'], calls: [['setMode', 'zen']], steps: 60 },
  'typing with sparks': { calls: [['triggerKeystroke', 6]], steps: 12 },
  'thinking with the laptop': { fields: { chatState: 'thinking' }, steps: 30 },
  'asleep with letters': { calls: [['setMode', 'sleep']], steps: 90 },
  lying: { calls: [['setMode', 'lie']], steps: 60 },
  'in the box': { calls: [['setMode', 'box']], steps: 60 },
  'dizzy stars': { fields: { dizzyTimer: 3 }, steps: 30 },
  'pat hearts': { fields: { happyPatTimer: 2.8 }, calls: [['spawnPatHearts']], steps: 30 },
  'eaten files, hearts and crumbs': { calls: [['spawnEatHearts']], fields: { eatAnimTimer: 1.6 }, steps: 10 },
  'talking with mouth bubbles': { fields: { isTalking: true }, calls: [['spawnMouthBubble', true]], steps: 40 },
  'birthday confetti': { calls: [['burstBirthdayConfetti']], steps: 40 },
  'breathing guide ring': { fields: { breathActive: true, breathScale: 1.1 }, steps: 1 },
  'clinging left, waving': { fields: { clingSide: 'left', mode: 'cling', x: 34, clingWaveTimer: 2.6 }, steps: 40 },
  'clinging right, drinking': {
    fields: { clingSide: 'right', mode: 'cling', x: WIDTH - 34, sideAction: 'drink', sideActionTimer: 4.6 },
    steps: 40,
  },
  'peeking over a window top, typing': {
    fields: perch('top', { x: 100, y: 300, width: 400, height: 180 }),
    calls: [['triggerKeystroke', 6]],
    steps: 30,
  },
  'peeking from a window side, dozing': {
    fields: perch('left', { x: 400, y: 100, width: 240, height: 380 }, { sideAction: 'sleep', sideActionTimer: 6.5 }),
    steps: 20,
  },
};

for (const [name, scene] of Object.entries(near)) {
  test(`fitted canvas, same picture: ${name}`, async () => {
    const r = await compare(scene);
    assert.ok(r.painted > 500, `the scene paints (${r.painted} pixels)`);
    assert.equal(
      r.outside,
      0,
      `painted pixels outside the canvas at ${JSON.stringify(r.place)}, pet ${JSON.stringify(r.pet)}`,
    );
    assert.ok(
      r.differing <= TOLERANCE * WIDTH * HEIGHT,
      `${r.differing} pixels differing from the full-window picture, canvas at ${JSON.stringify(r.place)}, differences in ${r.at}, pet ${JSON.stringify(r.pet)}`,
    );
    const share = (r.place.width * r.place.height) / (WIDTH * HEIGHT);
    assert.ok(share < (scene.maxShare || 0.45), `the canvas covers ${(share * 100).toFixed(0)} % of the window`);
    assert.deepEqual(r.size, [r.place.width, r.place.height], 'backing store at one device pixel per CSS pixel');
    assert.match(r.style, new RegExp(`translate\\(${r.place.left}px, ${r.place.top}px\\)`), 'placed by a transform');
  });
}

test('while ink blots or the jump rope are alive the canvas covers the window, with the same picture', async () => {
  for (const scene of [
    { calls: [['triggerInkSplash']], steps: 40 },
    { calls: [['enterJumpRope']], steps: 30 },
  ]) {
    const r = await compare(scene);
    assert.ok(r.outside === 0 && r.differing <= TOLERANCE * WIDTH * HEIGHT);
    assert.deepEqual(r.place, { left: 0, top: 0, width: WIDTH, height: HEIGHT });
  }
});

test('a pet dropping in from above the window gets a canvas clipped to the window', async () => {
  const r = await compare({ calls: [['triggerSkyDrop']], steps: 8 });
  assert.ok(r.outside === 0 && r.differing <= TOLERANCE * WIDTH * HEIGHT);
  assert.ok(r.painted > 100, 'the pet shows in part');
  assert.ok(r.place.top >= 0 && r.place.height > 0 && r.place.left >= 0 && r.place.left + r.place.width <= WIDTH);
});
