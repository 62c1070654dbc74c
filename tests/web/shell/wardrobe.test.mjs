import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  WARDROBE_SECTIONS,
  HAT_GROUP,
  HAIR_GROUP,
  EAR_GROUP,
  EYE_GROUP,
  NECK_GROUP,
  SOCK_GROUP,
  OUTFIT_PRESETS,
  groupOf,
  toggleItem,
  wearPreset,
  clearOutfit,
  wearRandomOutfit,
  wearDailyOutfit,
  dailyOutfitDue,
} from '../../../web/shell/wardrobe.js';
import { accessories as ITEM_LINES } from '../../../web/dialogues/lines.js';
import { ACCESSORY_KEYS } from '../../../web/engine/constants.js';

// The engine's 34 accessory keys.
const ENGINE_KEYS = ACCESSORY_KEYS;

const bareMap = () => Object.fromEntries(ENGINE_KEYS.map((k) => [k, false]));
const worn = (acc) => Object.keys(acc).filter((k) => acc[k] === true);

// A random source that answers the given numbers in turn and fails when asked for more.
function scripted(values) {
  const queue = [...values];
  return () => {
    assert.ok(queue.length > 0, 'asked for more random numbers than the case expects');
    return queue.shift();
  };
}

test('the chips name every engine item once, each with its line', () => {
  const keys = WARDROBE_SECTIONS.flatMap((s) => s.items.map(([key]) => key));
  assert.deepEqual([...keys].sort(), [...ENGINE_KEYS].sort());
  for (const key of keys) assert.equal(typeof ITEM_LINES[key], 'string', `a line for ${key}`);
  for (const group of [HAT_GROUP, HAIR_GROUP, EAR_GROUP, EYE_GROUP, NECK_GROUP, SOCK_GROUP]) {
    for (const key of group) assert.ok(ENGINE_KEYS.includes(key), `${key} is an engine item`);
  }
  for (const [name, preset] of Object.entries(OUTFIT_PRESETS)) {
    for (const key of preset.items) assert.ok(ENGINE_KEYS.includes(key), `${name}: ${key} is an engine item`);
  }
});

test('putting an item on by its chip takes off the rest of its group only', () => {
  const cases = [
    // [worn before, chip pressed, worn after, why]
    [['santaHat'], 'crown', ['crown'], 'the crown after the Santa hat takes the Santa hat off'],
    [['santaHat'], 'witchHat', ['witchHat'], 'the witch hat is a hat too'],
    [['santaHat'], 'maidHeadband', ['santaHat', 'maidHeadband'], 'the maid headband keeps any hat'],
    [['crown', 'maidHeadband'], 'headBow', ['headBow', 'maidHeadband'], 'the headband stays when hats change'],
    [['twintails', 'santaHat'], 'braids', ['santaHat', 'braids'], 'hair replaces hair, the hat stays'],
    [['earrings'], 'diamondEarrings', ['diamondEarrings'], 'one pair of earrings'],
    [['glasses', 'eyelashes'], 'sunglasses', ['eyelashes', 'sunglasses'], 'lashes are in no group'],
    [['scarf', 'monkRobe'], 'bowTie', ['monkRobe', 'bowTie'], 'the robe is not neckwear'],
    [['whiteSocks', 'pinkNails'], 'fishnetSocks', ['pinkNails', 'fishnetSocks'], 'one pair of socks'],
    [['crown', 'santaHat'], 'santaHat', ['crown'], 'taking an item off touches nothing else'],
  ];
  for (const [before, key, after, why] of cases) {
    const acc = bareMap();
    for (const k of before) acc[k] = true;
    const next = toggleItem(acc, key);
    assert.equal(next, after.includes(key), `${why}: the answer is the new state`);
    assert.deepEqual(worn(acc).sort(), [...after].sort(), why);
  }
  assert.equal(groupOf('maidHeadband'), null);
  assert.equal(groupOf('crown'), HAT_GROUP);
});

test('presets and clear take off every key, those only the stored record had included', () => {
  const fromRecord = () => ({ ...bareMap(), santaHat: true, scarf: true, oldHalo: true });
  const cases = [
    // [action, worn after]
    [(acc) => wearPreset(acc, 'maid'), ['maidHeadband', 'maidOutfit', 'fishnetSocks', 'blush']],
    [(acc) => wearPreset(acc, 'mermaid'), ['mermaidTail', 'crown', 'earrings', 'eyelashes']],
    [(acc) => wearPreset(acc, 'zen'), ['monkRobe', 'monkDots']],
    [(acc) => wearPreset(acc, 'cny'), ['cnyHat', 'cnyTangzhuang', 'blush']],
    [(acc) => wearPreset(acc, 'office'), ['bucketHat', 'glasses', 'tie']],
    [clearOutfit, []],
    [(acc) => wearRandomOutfit(acc, () => 0.99), ['yellowEyes']], // only the sure step wears an item
    [(acc) => wearDailyOutfit(acc, () => 0.99), []],
  ];
  for (const [act, after] of cases) {
    const acc = fromRecord();
    act(acc);
    assert.equal(acc.oldHalo, false, `${act}: the unknown key is cleared, not dropped`);
    assert.deepEqual(worn(acc).sort(), [...after].sort(), String(act));
  }
  const acc = fromRecord();
  assert.equal(wearPreset(acc, 'clear'), null, 'an unknown preset name');
  assert.equal(wearPreset(acc, 'toString'), null, 'a name from the prototype is no preset');
  assert.deepEqual(worn(acc), ['santaHat', 'scarf', 'oldHalo'], 'changes nothing');
  assert.equal(OUTFIT_PRESETS.zen.mode, 'zen');
});

test('the random outfit: each step decides first whether, then which; one eye item always', () => {
  const cases = [
    // [random numbers in the order drawn, worn after, why]
    [
      [0.7, 0.5, 0.99, 0.99, 0.5, 0.99, 0.99, 0.99, 0.99, 0.99, 0.99, 0.99],
      ['bucketHat', 'eyelashes'],
      'a hat under 0.75 (4th of 7), nothing else but the sure eye item (3rd of 4)',
    ],
    [
      [0.75, 0.45, 0.22, 0.1, 0.45, 0.28, 0.75, 0.8, 0.4, 0.4, 0.5],
      ['glasses'],
      'every chance exactly at its edge fails; the eye step still wears one',
    ],
    [
      [0, 0, 0, 0.99, 0, 0.99, 0, 0, 0, 0.99, 0, 0.99, 0, 0, 0, 0.99],
      [
        'santaHat',
        'braids',
        'headphones',
        'yellowEyes',
        'blush',
        'mustache',
        'cnyTangzhuang',
        'fishnetSocks',
        'glovesOnFeet',
        'pinkNails',
        'diamondEarrings',
      ],
      'every step wears an item',
    ],
  ];
  for (const [numbers, after, why] of cases) {
    const acc = bareMap();
    acc.witchHat = true;
    const random = scripted(numbers);
    wearRandomOutfit(acc, random);
    assert.deepEqual(worn(acc).sort(), [...after].sort(), why);
    assert.throws(() => random(), /more random numbers/, `${why}: every number was used`);
  }
});

test('the daily outfit: a preset without its pose, or the lighter mix', () => {
  const cases = [
    // [random numbers, worn after, why]
    [[0.44, 0.5], OUTFIT_PRESETS.zen.items, 'under 0.45 one preset, chosen uniformly (3rd of 5)'],
    [[0.44, 0.99], OUTFIT_PRESETS.office.items, 'the last preset'],
    [[0.45, 0.99, 0.99, 0.99, 0.99, 0.99, 0.99], [], 'the mix may wear nothing'],
    [
      [0.45, 0.74, 0.75, 0.4, 0.44, 0.2, 0.54, 0.9, 0.49, 0.5, 0.49],
      ['headBow', 'glasses', 'bowTie', 'yellowSocks', 'blush'],
      'each step of the mix with its own chance; the hair at its edge fails',
    ],
  ];
  for (const [numbers, after, why] of cases) {
    const acc = { ...bareMap(), mustache: true, oldHalo: true };
    const random = scripted(numbers);
    wearDailyOutfit(acc, random);
    assert.deepEqual(worn(acc).sort(), [...after].sort(), why);
    assert.equal(acc.oldHalo, false, `${why}: the record's own keys are cleared`);
    assert.throws(() => random(), /more random numbers/, `${why}: every number was used`);
  }
});

test('the daily outfit is due once a day, and only with the switch on', () => {
  const cases = [
    // [dailyRandomOutfit, lastRandomOutfitDate, today, due]
    [true, '2026-03-01', '2026-03-02', true],
    [true, '', '2026-03-02', true],
    [true, '2026-03-02', '2026-03-02', false],
    [true, '2026-03-03', '2026-03-02', true], // a clock set back is another day too
    [false, '2026-03-01', '2026-03-02', false],
  ];
  for (const [on, last, today, due] of cases) {
    assert.equal(
      dailyOutfitDue({ dailyRandomOutfit: on, lastRandomOutfitDate: last }, today),
      due,
      `switch ${on}, last ${last || 'never'}, today ${today}`,
    );
  }
});
