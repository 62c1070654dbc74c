// Which worn items and props are drawn, and in what order, read from the colours a recording
// context is asked to paint with. Pixels are checked in Chromium (tests/e2e/page/render-outfits).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePet } from '../engine/helpers.mjs';
import { ACCESSORY_KEYS } from '../../../web/engine/constants.js';
import {
  drawHeadOverFaceItems,
  drawHeadUnderFaceItems,
  drawTentacleItems,
} from '../../../web/engine/render/outfits.js';
import { liftedTentacles } from '../../../web/engine/render/tentacles.js';
import { poseProps, raisedLimbAlpha } from '../../../web/engine/render/props.js';

// Paths are only handed to the context here; a stand-in that accepts every path call will do.
globalThis.Path2D ??= class {
  moveTo() {}
  lineTo() {}
  quadraticCurveTo() {}
  bezierCurveTo() {}
  arc() {}
  ellipse() {}
  arcTo() {}
  rect() {}
  closePath() {}
};

/** A 2D context that records, in order, every colour it is given (fills, strokes, gradient stops). */
function recordingContext() {
  const colours = [];
  const gradient = () => ({ addColorStop: (_at, c) => colours.push(c) });
  const ctx = new Proxy(
    { colours },
    {
      get(target, key) {
        if (key in target) return target[key];
        if (key === 'createLinearGradient' || key === 'createRadialGradient') return gradient;
        return () => {};
      },
      set(target, key, value) {
        if ((key === 'fillStyle' || key === 'strokeStyle') && typeof value === 'string') colours.push(value);
        target[key] = value;
        return true;
      },
    },
  );
  return ctx;
}

function petWearing(keys, fields = {}) {
  const { pet } = makePet();
  for (const key of keys) pet.accessories[key] = true;
  return Object.assign(pet, fields);
}

// One colour only each item uses, to tell from the recording whether it was drawn.
const SIGNATURE = {
  santaHat: '#D62828',
  witchHat: '#1E0A3C',
  partyHat: '#FF7A59',
  crown: '#9C6106',
  bucketHat: '#A89674',
  chefHat: '#CFC9BF',
  cnyHat: '#F2C14E',
  headBow: '#C93664',
  headphones: '#252320',
  doubleBuns: '#F5C451',
};

function drawnHeadItems(pet) {
  const ctx = recordingContext();
  drawHeadOverFaceItems(ctx, pet);
  return Object.keys(SIGNATURE).filter((item) => ctx.colours.includes(SIGNATURE[item]));
}

test('hats: the witch hat displaces the Santa and party hats; the mystic state hides the other hats but not the headphones', () => {
  const hats = ['santaHat', 'crown', 'bucketHat', 'chefHat', 'cnyHat', 'headBow', 'headphones'];
  const cases = [
    { name: 'every hat worn at once is drawn', keys: hats, want: hats },
    { name: 'witch hat over Santa hat', keys: ['witchHat', 'santaHat'], want: ['witchHat'] },
    {
      name: 'mystic aura: the fading witch hat replaces the Santa hat, the headphones stay',
      keys: hats,
      fields: { mysticAura: true, mysticFade: 0.5 },
      want: ['witchHat', 'headphones'],
    },
    {
      name: 'fortune box hides the hats before the fade starts',
      keys: ['crown', 'headBow', 'headphones', 'santaHat'],
      fields: { mode: 'fortuneBox' },
      want: ['santaHat', 'headphones'],
    },
    { name: 'party hat on a birthday', keys: [], fields: { birthdayHatOverride: true }, want: ['partyHat'] },
    {
      name: 'no party hat under the witch hat',
      keys: ['witchHat'],
      fields: { birthdayHatOverride: true },
      want: ['witchHat'],
    },
    {
      name: 'the monk override takes off the witch and party hats',
      keys: ['witchHat', 'santaHat'],
      fields: { sticksMonkOverride: true, birthdayHatOverride: true, mysticFade: 1 },
      want: ['santaHat'],
    },
    {
      name: 'double buns stay in the mystic state',
      keys: ['doubleBuns'],
      fields: { mysticAura: true },
      want: ['doubleBuns'],
    },
  ];
  for (const c of cases) {
    const pet = petWearing(c.keys, c.fields);
    assert.deepEqual(drawnHeadItems(pet).sort(), [...c.want].sort(), c.name);
  }
});

test('the maid headband hides in the mystic state and under the monk override, which adds the forehead dots', () => {
  const cases = [
    { name: 'worn', fields: {}, band: true, dots: false },
    { name: 'mystic aura', fields: { mysticAura: true }, band: false, dots: false },
    { name: 'fortune box', fields: { mode: 'fortuneBox' }, band: false, dots: false },
    { name: 'monk override', fields: { sticksMonkOverride: true }, band: false, dots: true },
  ];
  for (const c of cases) {
    const ctx = recordingContext();
    drawHeadUnderFaceItems(ctx, petWearing(['maidHeadband'], c.fields));
    assert.equal(ctx.colours.includes('#181617'), c.band, `${c.name}: headband`);
    assert.equal(ctx.colours.includes('#5C2A14'), c.dots, `${c.name}: forehead dots`);
  }
});

const SOCK = { white: '#FFFFFF', yellow: '#F7E359', fishnet: 'rgba(20,18,22,0.24)' };
const GLOVE_OUTLINE = '#1D1A17';
const NAIL = '#FF4D8A';

function tentacleColours(pet, index) {
  const ctx = recordingContext();
  const curve = { index, s: 1, bx: 0, by: 0, c1x: 1, c1y: 25, c2x: 3, c2y: 53, tx: 5, ty: 70 };
  drawTentacleItems(ctx, pet, [curve], [0], 1);
  return ctx.colours;
}

test('socks go on in the order white, yellow, fishnet; gloves only on the outer tentacles, nails on every bare tip', () => {
  const all = ['whiteSocks', 'yellowSocks', 'fishnetSocks', 'pinkNails', 'glovesOnFeet'];
  const pet = petWearing(all);
  for (const index of [1, 2, 3, 4]) {
    const colours = tentacleColours(pet, index);
    const order = [SOCK.white, SOCK.yellow, SOCK.fishnet].map((c) => colours.indexOf(c));
    assert.ok(
      order.every((at, k) => at >= 0 && (k === 0 || at > order[k - 1])),
      `tentacle ${index}: sock order ${order}`,
    );
    assert.ok(colours.lastIndexOf(NAIL) > order[2], `tentacle ${index}: the nail over the socks`);
  }
  for (const index of [0, 5]) {
    const colours = tentacleColours(pet, index);
    assert.ok(
      !colours.includes(SOCK.yellow) && !colours.includes(SOCK.fishnet),
      `tentacle ${index}: no socks under a glove`,
    );
    assert.ok(colours.includes(GLOVE_OUTLINE), `tentacle ${index}: glove`);
    assert.ok(!colours.includes(NAIL), `tentacle ${index}: no nail under a glove`);
  }
  const bare = petWearing(['whiteSocks', 'pinkNails']);
  for (const index of [0, 5]) {
    const colours = tentacleColours(bare, index);
    assert.ok(
      colours.includes(SOCK.white) && colours.includes(NAIL),
      `tentacle ${index} without gloves: sock and nail`,
    );
  }
});

test('every accessory and every prop draws without an error on a recording context', () => {
  const pet = petWearing(ACCESSORY_KEYS, { birthdayHatOverride: true, mysticFade: 0.4 });
  for (const mode of ['cocktail', 'wangzai', 'skeptical', 'heart', 'offwork', 'zen', 'fortuneBox']) {
    pet.mode = mode;
    pet.ctx = recordingContext();
    pet.drawStandingPet(pet.ctx, 1);
    assert.ok(pet.ctx.colours.length > 100, `${mode}: drew`);
  }
});

// The outer tentacle `index` as the frame shows it: on the ground at 1 − a, raised at a.
function outerTentacle(pet, index) {
  const lifted = liftedTentacles(pet) & (index === 0 ? 1 : 2);
  const raised = raisedLimbAlpha(pet, index);
  return { ground: lifted ? 1 - raised : 1, raised };
}

test('a lifted tentacle never leaves a gap: what its pose does not raise stays on the ground', () => {
  const cases = [
    {
      name: 'fortune box while thinking has no ball',
      fields: { mode: 'fortuneBox', mysticFade: 1, chatState: 'thinking' },
    },
    { name: 'jump rope without its handles', fields: { jr: { active: true } } },
    { name: 'cocktail while the typing fade is between 0.2 and 0.35', fields: { mode: 'cocktail', typingBlend: 0.3 } },
    { name: 'thinking beside the birthday cake', fields: { chatState: 'thinking', birthdayCakeActive: true } },
    { name: 'fortune box before the mystic fade', fields: { mode: 'fortuneBox', mysticFade: 0 } },
  ];
  for (const c of cases) {
    const pet = Object.assign(makePet().pet, c.fields);
    for (const index of [0, 5]) {
      const t = outerTentacle(pet, index);
      assert.equal(t.ground + t.raised >= 1, true, `${c.name}: tentacle ${index} ${JSON.stringify(t)}`);
    }
  }
});

test('a raised limb fades in with its prop while the tentacle on the ground fades out', () => {
  const cases = [
    { name: 'cocktail half faded in', fields: { mode: 'cocktail', poseBlend: 0.5 }, left: 0.5, right: 0 },
    { name: 'heart fully in', fields: { mode: 'heart', poseBlend: 1 }, left: 1, right: 1 },
    { name: 'typing at 0.6', fields: { mode: 'typing', typingBlend: 0.6 }, left: 0.6, right: 0.6 },
    {
      name: 'crystal ball at mystic fade 0.25',
      fields: { mode: 'fortuneBox', mysticFade: 0.25 },
      left: 0.25,
      right: 0.25,
    },
    { name: 'offwork wave', fields: { mode: 'offwork' }, left: 0, right: 1 },
    { name: 'monk override: wooden fish in both', fields: { sticksMonkOverride: true }, left: 1, right: 1 },
    { name: 'dragged: nothing raised', fields: { mode: 'heart', isDragging: true }, left: 0, right: 0 },
  ];
  for (const c of cases) {
    const pet = Object.assign(makePet().pet, c.fields);
    const left = outerTentacle(pet, 0);
    const right = outerTentacle(pet, 5);
    assert.ok(Math.abs(left.raised - c.left) < 1e-9, `${c.name}: left raised ${left.raised}`);
    assert.ok(Math.abs(right.raised - c.right) < 1e-9, `${c.name}: right raised ${right.raised}`);
    assert.ok(Math.abs(left.ground + left.raised - 1) < 1e-9 || !liftedTentacles(pet), `${c.name}: left adds up`);
  }
});

test('props follow the rules of their table: the ball only without the aura, the thinking arm yields to the cake', () => {
  const cases = [
    { name: 'aura set: hat and aura only', fields: { mysticAura: true, mysticFade: 1 }, want: [] },
    { name: 'aura fading out: the ball', fields: { mysticAura: false, mysticFade: 0.6 }, want: ['ball'] },
    { name: 'fortune box', fields: { mode: 'fortuneBox', mysticAura: true, mysticFade: 1 }, want: ['ball'] },
    { name: 'thinking', fields: { chatState: 'thinking' }, want: ['thinking'] },
    { name: 'thinking with the cake', fields: { chatState: 'thinking', birthdayCakeActive: true }, want: ['cake'] },
    { name: 'monk override', fields: { sticksMonkOverride: true, chatState: 'thinking' }, want: ['fish'] },
    { name: 'typing puts the cocktail down', fields: { mode: 'cocktail', typingBlend: 0.5 }, want: ['laptop'] },
    { name: 'airborne', fields: { mode: 'zen', isAirborne: true }, want: [] },
  ];
  for (const c of cases) {
    const shown = poseProps(Object.assign(makePet().pet, c.fields));
    const on = Object.keys(shown).filter((k) => shown[k] > 0);
    assert.deepEqual(on, c.want, c.name);
  }
});

test('a sip of the cocktail or the drink can puts on the happy face for 0.55 s', () => {
  for (const mode of ['cocktail', 'wangzai']) {
    const { pet, log } = makePet();
    pet.setMode(mode);
    for (let i = 0; i < 60 * 6; i++) pet.update(1 / 60);
    const happy = log.filter((e) => e[0] === 'setExpression' && e[1] === 'happy');
    assert.ok(happy.length >= 1, `${mode}: sipped happily at least once in 6 s`);
    assert.ok(
      happy.every((e) => e[2] === 0.55),
      `${mode}: each for 0.55 s`,
    );
  }
  const { pet, log } = makePet();
  for (let i = 0; i < 60 * 6; i++) pet.update(1 / 60);
  assert.equal(log.filter((e) => e[0] === 'setExpression').length, 0, 'no sips while walking');
});
