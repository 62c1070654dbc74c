// Worn items and held props in real Chromium: their colours where they belong, the items that
// other states hide, no gap where a pose raises a tentacle, and reference screenshots of heavy
// outfits. UPDATE_RENDER_REFS=1 rewrites the reference images (look at each one first).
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
const canvasImage = () => session.page.evaluate(() => window.sceneCanvas.toDataURL('image/png'));

const hex = (h, a = 255) => [parseInt(h.slice(1, 3), 16), parseInt(h.slice(3, 5), 16), parseInt(h.slice(5, 7), 16), a];

// Head-frame lines (design units): top, eyes, half width.
const T = -29.76;
const HW = 53;

test('the Santa hat draws its red over the head top, and nothing is there without it', async () => {
  // A point of the cap, in the hat's frame at (0, T + 1) tilted by 0.08.
  const lx = -5;
  const ly = -15;
  const hx = lx * Math.cos(0.08) - ly * Math.sin(0.08);
  const hy = T + 1 + lx * Math.sin(0.08) + ly * Math.cos(0.08);
  const worn = await renderScene({ wear: ['santaHat'] });
  assertColor(await pixel(...headPoint(worn, hx, hy)), hex('#D62828'), 0, 'the cap');
  const bare = await renderScene({});
  assert.equal((await pixel(...headPoint(bare, hx, hy)))[3], 0, 'above a bare head the canvas is clear');
});

test('the mystic aura hides the head bow but not the headphones', async () => {
  const knot = [0, T - 1 - 2];
  const cup = [HW + 5, T + 30];
  const plain = await renderScene({ wear: ['headBow', 'headphones'] });
  assertColor(await pixel(...headPoint(plain, ...knot)), hex('#FF7AA2'), 0, 'the bow knot without the aura');

  const mystic = { fields: { mysticAura: true }, steps: 60 };
  const withBow = await renderScene({ ...mystic, wear: ['headBow', 'headphones'] });
  assertColor(await pixel(...headPoint(withBow, ...cup)), hex('#252320'), 0, 'an ear cup under the aura');
  const bowImage = await canvasImage();
  await renderScene({ ...mystic, wear: ['headphones'] });
  assert.ok(bowImage === (await canvasImage()), 'under the aura the bow changes no pixel');
});

test('the monk override hides the maid dress and shows the robe', async () => {
  const side = async (p) => pixel(p.x - 28, p.hipY - 12);
  const maid = await renderScene({ wear: ['maidOutfit'] });
  assertColor(await side(maid), hex('#1C1A1B'), 0, 'the dress beside the waist');

  const monk = await renderScene({ wear: ['maidOutfit'], fields: { sticksMonkOverride: true } });
  assertColor(await side(monk), hex('#F39221'), 0, 'the robe in its place');
  const monkImage = await canvasImage();
  await renderScene({ fields: { sticksMonkOverride: true } });
  assert.ok(monkImage === (await canvasImage()), 'under the override the dress changes no pixel');
});

/** Orange pixels in the strip where outer tentacle `index` (0 or 5) hangs below the hip. */
function outerTentaclePixels(p, index) {
  const sg = index === 0 ? -1 : 1;
  const x0 = Math.round(p.x + sg * 23 * p.s);
  const x1 = Math.round(p.x + sg * 44 * p.s);
  return session.page.evaluate(
    ([left, right, top, bottom]) => {
      const c = window.sceneCanvas;
      const data = c.getContext('2d').getImageData(left, top, right - left, bottom - top).data;
      let n = 0;
      for (let i = 0; i < data.length; i += 4) {
        const [r, g, b, a] = [data[i], data[i + 1], data[i + 2], data[i + 3]];
        if (a > 150 && r > 180 && r > g + 80 && r > b + 100) n++;
      }
      return n;
    },
    [Math.min(x0, x1), Math.max(x0, x1), Math.round(p.hipY + 8 * p.s), Math.round(p.y - 4 * p.s)],
  );
}

test('a pose that raises a tentacle without a prop to hold leaves it on the ground', async () => {
  const cases = [
    {
      name: 'fortune box while thinking',
      calls: [['setMode', 'fortuneBox']],
      after: { chatState: 'thinking' },
      index: 0,
    },
    { name: 'cocktail put down for typing', calls: [['setMode', 'cocktail']], after: { typingBlend: 0.3 }, index: 0 },
    { name: 'thinking beside the cake', after: { chatState: 'thinking', birthdayCakeActive: true }, index: 5 },
  ];
  const standing = await renderScene({});
  const full = await outerTentaclePixels(standing, 0);
  assert.ok(full > 100, `a standing pet shows its outer tentacle (${full} px)`);
  for (const c of cases) {
    const p = await renderScene({ calls: c.calls, after: c.after });
    const n = await outerTentaclePixels(p, c.index);
    assert.ok(n > 0.6 * full, `${c.name}: tentacle ${c.index} shows ${n} px of ${full}`);
  }
});

test('a raised prop takes its tentacle off the ground', async () => {
  const cases = [
    { name: 'heart', calls: [['setMode', 'heart']] },
    { name: 'jump rope, its arms holding the handles', calls: [['enterJumpRope']] },
  ];
  const full = await outerTentaclePixels(await renderScene({}), 0);
  for (const c of cases) {
    const p = await renderScene({ calls: c.calls });
    for (const index of [0, 5]) {
      // A few pixels of the rope's own arm may cross the sampled strip.
      const n = await outerTentaclePixels(p, index);
      assert.ok(n < 0.05 * full, `${c.name}: tentacle ${index} is raised (${n} px of ${full} left on the ground)`);
    }
  }
});

const outfits = {
  'outfit-festive': {
    scale: 1.5,
    wear: [
      'santaHat',
      'cnyTangzhuang',
      'scarf',
      'earrings',
      'blush',
      'mustache',
      'whiteSocks',
      'pinkNails',
      'twintails',
    ],
    calls: [['setMode', 'cocktail']],
    steps: 90,
  },
  'outfit-maid': {
    scale: 1.5,
    wear: [
      'maidOutfit',
      'maidHeadband',
      'eyelashes',
      'bowTie',
      'fishnetSocks',
      'glovesOnFeet',
      'diamondEarrings',
      'headphones',
    ],
    fields: { chatState: 'thinking' },
    steps: 60,
  },
  'outfit-fortune': {
    scale: 1.5,
    wear: ['crown', 'headBow', 'glasses', 'braids', 'mermaidTail', 'tie', 'yellowSocks', 'pinkNails', 'headphones'],
    calls: [['setMode', 'fortuneBox']],
    steps: 60,
  },
  'outfit-monk': {
    scale: 1.5,
    wear: [
      'maidOutfit',
      'sunglasses',
      'bucketHat',
      'yellowEyes',
      'blush',
      'whiteSocks',
      'glovesOnFeet',
      'bowTie',
      'doraBob',
    ],
    fields: { sticksMonkOverride: true },
    steps: 60,
  },
};

for (const [name, options] of Object.entries(outfits)) {
  test(`reference screenshot: ${name}`, () => scene.checkReference(session.page, name, options));
}

test('the comparison catches a small change to an outfit', { skip: updateRefs }, async () => {
  const festive = outfits['outfit-festive'];
  const changes = [
    { name: 'white socks knitted yellow', wear: festive.wear.map((k) => (k === 'whiteSocks' ? 'yellowSocks' : k)) },
    { name: 'the scarf taken off', wear: festive.wear.filter((k) => k !== 'scarf') },
  ];
  for (const c of changes) {
    await renderScene({ ...festive, wear: c.wear });
    const share = await scene.differenceFromReference(session.page, 'outfit-festive');
    assert.ok(share > TOLERANCE, `${c.name} must fail the comparison (${(share * 100).toFixed(2)} %)`);
  }
});
