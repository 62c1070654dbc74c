// The wardrobe panel in Chromium with a fake clock and the recording pet: chips, presets, random and
// clear outfits, the daily outfit, and what the stored record keeps across a reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

async function session(stored = {}) {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false, ...stored } });
  await s.run(7000); // past the greeting
  return s;
}

const worn = (s) => s.pet('Object.keys(pet.accessories).filter((k) => pet.accessories[k] === true).sort()');
const storedWorn = async (s) => {
  const acc = JSON.parse(await s.storedState()).accessories;
  return Object.keys(acc)
    .filter((k) => acc[k] === true)
    .sort();
};
const litChips = (s) =>
  s.page.evaluate(() =>
    [...document.querySelectorAll('#panel-wardrobe .item-chip.active')].map((c) => c.dataset.acc).sort(),
  );
const jumps = (s) => s.pet("pet.calls.filter(([c]) => c === 'triggerJump').length");

async function openWardrobe(s) {
  const head = await s.pet('pet.getHeadWorldPos()');
  await s.page.mouse.move(head.x, head.y);
  await s.page.click('#btn-wardrobe');
  assert.equal(await s.page.isVisible('#panel-wardrobe'), true);
}

async function reload(s) {
  await s.page.reload();
  await s.run(7000);
}

test('item chips: one hat at a time, the headband beside any hat, a calm line, kept across a reload', async () => {
  const s = await session({ accessories: { santaHat: true } });
  try {
    await openWardrobe(s);
    assert.deepEqual(await litChips(s), ['santaHat'], 'the stored outfit is lit at start');
    const sections = await s.page.$$eval('#panel-wardrobe summary', (list) => list.map((e) => e.textContent));
    assert.deepEqual(sections, ['一键套装', '发型与头饰', '眼部与妆容', '服饰', '腿部与脚部']);
    const jumpsBefore = await jumps(s);

    const steps = [
      // [chip, worn after, why]
      ['crown', ['crown'], 'the crown after the Santa hat takes the Santa hat off'],
      ['maidHeadband', ['crown', 'maidHeadband'], 'the maid headband keeps the hat'],
      ['santaHat', ['maidHeadband', 'santaHat'], 'the Santa hat takes the crown off'],
      ['witchHat', ['maidHeadband', 'witchHat'], 'the witch hat takes the Santa hat off'],
      ['maidHeadband', ['witchHat'], 'a second press takes an item off'],
    ];
    for (const [key, after, why] of steps) {
      await s.page.click(`#panel-wardrobe .item-chip[data-acc="${key}"]`);
      assert.deepEqual(await worn(s), after, why);
      assert.deepEqual(await litChips(s), after, `${why}: the chips follow`);
      assert.deepEqual(await storedWorn(s), after, `${why}: saved at once`);
    }
    assert.equal(await jumps(s), jumpsBefore, 'dressing item by item never jumps');

    await s.run(4000); // the first line is over
    await s.page.click('#panel-wardrobe .item-chip[data-acc="glasses"]');
    assert.equal(await s.bubble(), '戴上眼镜，感觉智商瞬间 +100。');

    await reload(s);
    assert.deepEqual(await worn(s), ['glasses', 'witchHat'], 'the outfit survives a reload');
    assert.deepEqual(await litChips(s), ['glasses', 'witchHat']);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('presets, random and clear also clear keys only the stored record had; a preset jumps, only zen poses', async () => {
  const s = await session({ accessories: { santaHat: true, oldHalo: true } });
  try {
    assert.equal(await s.pet('pet.accessories.oldHalo'), true, 'the unknown stored key is merged in');
    await openWardrobe(s);
    const jumpsBefore = await jumps(s);

    await s.page.click('#panel-wardrobe [data-preset="maid"]');
    assert.deepEqual(await worn(s), ['blush', 'fishnetSocks', 'maidHeadband', 'maidOutfit']);
    assert.equal(JSON.parse(await s.storedState()).accessories.oldHalo, false, 'cleared and written back');
    assert.equal(await s.bubble(), '欢迎回来，朋友主人～ 女仆全套已就位！');
    assert.equal(await jumps(s), jumpsBefore + 1);
    assert.equal(await s.pet('pet.mode'), 'walk', 'the maid preset strikes no pose');

    await s.page.click('#panel-wardrobe [data-preset="zen"]');
    assert.deepEqual(await worn(s), ['monkDots', 'monkRobe']);
    assert.equal(await s.pet('pet.mode'), 'zen');
    assert.equal(await s.bubble(), '我开悟了，已超脱竞争的零和博弈。朋友喝杯茶吧。', 'a preset line cuts in');
    await s.page.click('#panel-wardrobe .item-chip[data-acc="monkRobe"]');
    assert.equal(await s.pet('pet.mode'), 'walk', 'taking the robe off ends the tea pose');

    await s.page.click('#panel-wardrobe [data-preset="zen"]');
    await s.page.click('#panel-wardrobe [data-preset="office"]');
    assert.equal(await s.pet('pet.mode'), 'zen', 'another preset keeps the pose');
    assert.deepEqual(await litChips(s), ['bucketHat', 'glasses', 'tie']);

    await s.run(4000);
    await s.page.click('#btn-clear-outfit');
    assert.deepEqual(await storedWorn(s), []);
    assert.equal(await s.pet('pet.mode'), 'zen', 'clearing keeps the pose');
    assert.deepEqual(await litChips(s), []);
    assert.match(await s.bubble(), /回归原生态塔芙。$/);

    // The random outfit always wears one eye item, and only items of the panel.
    await s.pet("(pet.accessories.oldHalo = true, pet.accessories.santaHat = true, pet.accessories.crown = true, '')");
    for (let i = 0; i < 8; i++) {
      await s.page.click('#btn-random-outfit');
      const acc = JSON.parse(await s.storedState()).accessories;
      assert.equal(acc.oldHalo, false);
      assert.ok(
        ['glasses', 'sunglasses', 'eyelashes', 'yellowEyes'].some((k) => acc[k]),
        JSON.stringify(acc),
      );
      const hats = ['santaHat', 'cnyHat', 'chefHat', 'bucketHat', 'crown', 'headBow', 'witchHat'].filter((k) => acc[k]);
      assert.ok(hats.length <= 1, `at most one hat: ${hats}`);
      assert.deepEqual(await litChips(s), await storedWorn(s));
    }
    const last = await worn(s);
    assert.equal(await jumps(s), jumpsBefore + 4, 'only the presets jumped');

    await reload(s);
    assert.deepEqual(await worn(s), last, 'the random outfit survives a reload');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('daily outfit: changes silently on the first start of a new day; a second start that day changes nothing', async () => {
  // The mustache and the unknown key are in no daily outfit, so the change shows whatever is drawn.
  const s = await session({
    dailyRandomOutfit: true,
    lastRandomOutfitDate: '2026-03-01',
    accessories: { mustache: true, oldHalo: true },
  });
  try {
    const stored = JSON.parse(await s.storedState());
    assert.equal(stored.lastRandomOutfitDate, '2026-03-02', "today's outfit was dressed");
    assert.equal(stored.accessories.mustache, false);
    assert.equal(stored.accessories.oldHalo, false);
    assert.equal(await jumps(s), 0, 'silently: no jump');
    const dressed = await worn(s);

    const textBefore = await s.storedState();
    await reload(s);
    assert.equal(await s.storedState(), textBefore, 'the second start of the day saved nothing new');
    assert.deepEqual(await worn(s), dressed, "and keeps the day's outfit");
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('daily outfit waits 1.2 s after start, and never runs with the switch off', async () => {
  const off = await openShell({
    stored: { hasUnboxed: true, autoChat: false, lastRandomOutfitDate: '2026-03-01', accessories: { mustache: true } },
  });
  try {
    await off.run(5000);
    assert.deepEqual(await worn(off), ['mustache']);
    assert.equal(JSON.parse(await off.storedState()).lastRandomOutfitDate, '2026-03-01');
  } finally {
    await off.close();
  }

  const on = await openShell({
    stored: { hasUnboxed: true, dailyRandomOutfit: true, accessories: { mustache: true } },
  });
  try {
    await on.run(1100);
    assert.deepEqual(await worn(on), ['mustache'], 'not yet');
    await on.run(200);
    assert.equal(await on.pet('pet.accessories.mustache'), false, 'after 1.2 s');
  } finally {
    await on.close();
  }
});

test('the daily switch: on dresses and announces at once, off keeps the outfit and says so', async () => {
  const s = await session({ accessories: { mustache: true } });
  try {
    // The switch sits in the settings panel's behaviour section.
    assert.equal(await s.page.evaluate(() => document.getElementById('chk-daily-outfit').checked), false);
    await s.page.evaluate(() => document.getElementById('chk-daily-outfit').click());
    let stored = JSON.parse(await s.storedState());
    assert.equal(stored.dailyRandomOutfit, true);
    assert.equal(stored.lastRandomOutfitDate, '2026-03-02');
    assert.equal(stored.accessories.mustache, false);
    assert.equal(await jumps(s), 1);
    assert.equal(await s.bubble(), '今日随机穿搭已换好，怎么样，是不是挺好看？');
    const dressed = await worn(s);

    await s.page.evaluate(() => document.getElementById('chk-daily-outfit').click());
    stored = JSON.parse(await s.storedState());
    assert.equal(stored.dailyRandomOutfit, false);
    assert.deepEqual(await worn(s), dressed, 'the outfit stays');
    assert.equal(await s.bubble(), '已关闭每日随机变装，保持你现在的穿搭～');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('with the real engine: the chips and presets set its accessory map, its pose, and survive a reload', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false, patrolMode: 'stay' }, realEngine: true });
  try {
    await s.run(7000); // landed, greeting over
    await openWardrobe(s);
    await s.page.click('#panel-wardrobe .item-chip[data-acc="santaHat"]');
    await s.page.click('#panel-wardrobe .item-chip[data-acc="crown"]');
    await s.page.click('#panel-wardrobe .item-chip[data-acc="maidHeadband"]');
    assert.deepEqual(await worn(s), ['crown', 'maidHeadband']);
    await s.run(500); // frames draw the outfit
    await s.page.click('#panel-wardrobe [data-preset="zen"]');
    assert.deepEqual(await worn(s), ['monkDots', 'monkRobe']);
    assert.equal(await s.pet('pet.mode'), 'zen');
    await s.run(500);
    await s.page.click('#panel-wardrobe .item-chip[data-acc="monkRobe"]');
    assert.equal(await s.pet('pet.mode'), 'walk');
    await s.page.click('#panel-wardrobe .item-chip[data-acc="witchHat"]');
    await s.run(500);

    await reload(s);
    assert.deepEqual(await worn(s), ['monkDots', 'witchHat']);
    assert.deepEqual(await storedWorn(s), ['monkDots', 'witchHat']);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});
