import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WardrobePanel } from '../../../web/shell/WardrobePanel.js';

// An app without a panel in its document, whose parts record what the wardrobe asks of them.
function recordingApp({ mode = 'walk', accessories = {}, state = {}, now = 0, random = () => 0.99 } = {}) {
  const calls = [];
  const note =
    (name) =>
    (...args) =>
      calls.push([name, ...args]);
  const pet = {
    mode,
    accessories: { ...accessories },
    setMode(m) {
      this.mode = m;
      calls.push(['setMode', m]);
    },
    triggerJump: note('triggerJump'),
  };
  const app = {
    pet,
    state: { dailyRandomOutfit: false, lastRandomOutfitDate: '', ...state },
    doc: { querySelectorAll: () => [], getElementById: () => null },
    features: {},
    random,
    clock: { now: () => now },
    dialogues: () => ({ accessories: { crown: 'crown line' } }),
    saveState: note('save'),
    say: note('say'),
    sayLine: (line) => calls.push(['sayLine', line.text]),
  };
  return { app, pet, calls, panel: new WardrobePanel(app) };
}

test('chips: a line for an item put on, none for one taken off; no robe, no tea pose', () => {
  const cases = [
    // [mode, worn, chip, calls, mode after, why]
    ['walk', {}, 'crown', [['save'], ['say', 'crown line', 3200]], 'walk', 'the item line, unforced'],
    ['walk', { crown: true }, 'crown', [['save']], 'walk', 'taking off is silent'],
    ['walk', {}, 'pinkNails', [['save'], ['say', undefined, 3200]], 'walk', 'a missing line shows nothing'],
    ['zen', { monkRobe: true }, 'monkRobe', [['setMode', 'walk'], ['save']], 'walk', 'the robe off ends zen'],
    ['dance', { monkRobe: true }, 'monkRobe', [['save']], 'dance', 'other poses go on'],
  ];
  for (const [mode, accessories, key, expected, modeAfter, why] of cases) {
    const { panel, pet, calls } = recordingApp({ mode, accessories });
    panel.toggleItem(key);
    assert.deepEqual(calls, expected, why);
    assert.equal(pet.mode, modeAfter, why);
  }
});

test('an unknown preset name changes nothing and says nothing', () => {
  const { panel, pet, calls } = recordingApp({ accessories: { crown: true } });
  panel.applyPreset('clear');
  panel.applyPreset('__proto__');
  assert.deepEqual(calls, []);
  assert.deepEqual(pet.accessories, { crown: true });
});

test('the daily outfit: decided once a local day, silently at start, announced from the switch', () => {
  const lateEvening = new Date(2026, 2, 2, 23, 59).getTime();
  const cases = [
    // [state, how, calls besides the outfit, last date after, why]
    [{ dailyRandomOutfit: true, lastRandomOutfitDate: '2026-03-01' }, 'start', [['save']], '2026-03-02', 'a new day'],
    [{ dailyRandomOutfit: true, lastRandomOutfitDate: '2026-03-02' }, 'start', [], '2026-03-02', 'the same day'],
    [{ dailyRandomOutfit: false, lastRandomOutfitDate: '' }, 'start', [], '', 'switched off'],
    [
      { dailyRandomOutfit: false, lastRandomOutfitDate: '2026-03-02' },
      'switch on',
      [['save'], ['save'], ['triggerJump'], ['sayLine', '今日随机穿搭已换好，怎么样，是不是挺好看？']],
      '2026-03-02',
      'turning the switch on dresses at once, even on a day already dressed',
    ],
  ];
  for (const [state, how, expected, lastAfter, why] of cases) {
    const { panel, pet, app, calls } = recordingApp({ state, now: lateEvening, accessories: { mustache: true } });
    if (how === 'start') panel.maybeRunDailyRandomOutfit();
    else panel.setDailyRandomOutfit(true);
    assert.deepEqual(calls, expected, why);
    assert.equal(app.state.lastRandomOutfitDate, lastAfter, why);
    assert.equal(pet.accessories.mustache, expected.length === 0, `${why}: the outfit changed or not`);
  }

  const { panel, pet, app, calls } = recordingApp({ state: { dailyRandomOutfit: true }, accessories: { crown: true } });
  panel.setDailyRandomOutfit(false);
  assert.equal(app.state.dailyRandomOutfit, false);
  assert.deepEqual(pet.accessories, { crown: true }, 'turning it off keeps the outfit');
  assert.deepEqual(calls, [['save'], ['sayLine', '已关闭每日随机变装，保持你现在的穿搭～']]);
});
