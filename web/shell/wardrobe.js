// The wardrobe's rules, apart from the page: which items exist, which clash, the outfit presets and the
// random pickers. Every function works on the engine's accessory map in place (key to boolean), so keys
// the map holds only because the stored record had them are cleared like the others.

/** The item chips by section, in their order on the panel. */
export const WARDROBE_SECTIONS = [
  {
    title: '发型与头饰',
    items: [
      ['doraBob', '朵拉头'],
      ['twintails', '双马尾'],
      ['braids', '麻花辫'],
      ['doubleBuns', '双丸子头'],
      ['maidHeadband', '女仆发箍'],
      ['witchHat', '紫色女巫帽'],
      ['monkDots', '戒疤'],
      ['headBow', '头顶蝴蝶结'],
      ['crown', '小皇冠'],
      ['santaHat', '圣诞帽'],
      ['cnyHat', '新年财神帽'],
      ['chefHat', '厨师帽'],
      ['bucketHat', '渔夫帽'],
      ['headphones', '头戴耳机'],
      ['earrings', '珍珠耳环'],
      ['diamondEarrings', '钻石耳环'],
    ],
  },
  {
    title: '眼部与妆容',
    items: [
      ['glasses', '眼镜'],
      ['sunglasses', '墨镜'],
      ['yellowEyes', '绿眼睛'],
      ['eyelashes', '大睫毛'],
      ['blush', '腮红'],
      ['mustache', '小胡子'],
    ],
  },
  {
    title: '服饰',
    items: [
      ['maidOutfit', '女仆裙'],
      ['scarf', '酒红围巾'],
      ['tie', '打工人领带'],
      ['bowTie', '领结'],
      ['monkRobe', '开悟袈裟'],
      ['cnyTangzhuang', '新年唐装'],
    ],
  },
  {
    title: '腿部与脚部',
    items: [
      ['mermaidTail', '美人鱼尾'],
      ['glovesOnFeet', '手套（左右两脚）'],
      ['whiteSocks', '白袜子'],
      ['yellowSocks', '黄袜子'],
      ['fishnetSocks', '渔网袜'],
      ['pinkNails', '粉色渐变美甲'],
    ],
  },
];

// Exclusive groups: at most one member worn. The order is also the random pickers' order.
export const HAT_GROUP = ['santaHat', 'cnyHat', 'chefHat', 'bucketHat', 'crown', 'headBow', 'witchHat'];
export const HAIR_GROUP = ['doubleBuns', 'twintails', 'doraBob', 'braids'];
export const EAR_GROUP = ['earrings', 'diamondEarrings'];
export const EYE_GROUP = ['glasses', 'sunglasses'];
export const NECK_GROUP = ['scarf', 'tie', 'bowTie'];
export const SOCK_GROUP = ['whiteSocks', 'yellowSocks', 'fishnetSocks'];

const GROUPS = [HAT_GROUP, HAIR_GROUP, EAR_GROUP, EYE_GROUP, NECK_GROUP, SOCK_GROUP];

/** The exclusive group of `key`, or null when the item clashes with nothing. */
export function groupOf(key) {
  return GROUPS.find((group) => group.includes(key)) || null;
}

/** One-click outfits; a preset with `mode` also strikes that pose. Lines are spoken forced, 3600 ms. */
export const OUTFIT_PRESETS = {
  maid: {
    label: '女仆全套',
    items: ['maidHeadband', 'maidOutfit', 'fishnetSocks', 'blush'],
    mode: null,
    line: '欢迎回来，{name}主人～ 女仆全套已就位！',
  },
  mermaid: {
    label: '美人鱼公主',
    items: ['mermaidTail', 'crown', 'earrings', 'eyelashes'],
    mode: null,
    line: '美人鱼公主塔芙上线！今天也要优雅摸鱼～',
  },
  zen: {
    label: '开悟高僧',
    items: ['monkRobe', 'monkDots'],
    mode: 'zen',
    line: '我开悟了，已超脱竞争的零和博弈。{name}喝杯茶吧。',
  },
  cny: {
    label: '拜年财神',
    items: ['cnyHat', 'cnyTangzhuang', 'blush'],
    mode: null,
    line: '恭喜发财！{name}新年万事如意，奇遇连连！',
  },
  office: {
    label: '潮酷职场',
    items: ['bucketHat', 'glasses', 'tie'],
    mode: null,
    line: '潮酷职场塔芙打卡上班！{name}今天也顺顺利利。',
  },
};

export const PRESET_NAMES = Object.keys(OUTFIT_PRESETS);

/** Takes every item off, the keys the engine does not know included. */
export function clearOutfit(acc) {
  for (const key of Object.keys(acc)) acc[key] = false;
}

/**
 * A chip press: puts the item on or takes it off, and answers whether it is now worn. Putting an item
 * on takes off every other member of its group first.
 */
export function toggleItem(acc, key) {
  const next = !acc[key];
  const group = next ? groupOf(key) : null;
  if (group) for (const member of group) acc[member] = false;
  acc[key] = next;
  return next;
}

/** Dresses the preset `name` alone; answers the preset, or null for an unknown name (nothing changes). */
export function wearPreset(acc, name) {
  const preset = Object.hasOwn(OUTFIT_PRESETS, name) ? OUTFIT_PRESETS[name] : null;
  if (!preset) return null;
  clearOutfit(acc);
  for (const key of preset.items) acc[key] = true;
  return preset;
}

// One member of `list`, chosen uniformly; a list of one needs no draw.
const pickOne = (list, random) =>
  list.length === 1 ? list[0] : list[Math.min(list.length - 1, Math.floor(random() * list.length))];

// Each step wears one of its items with its probability: first whether (a sure step draws nothing),
// then which.
function wearSteps(acc, steps, random) {
  for (const [items, chance] of steps) {
    if (chance >= 1 || random() < chance) acc[pickOne(items, random)] = true;
  }
}

// The random-outfit button: every decision independent; one eye item is always worn.
const RANDOM_OUTFIT_STEPS = [
  [HAT_GROUP, 0.75],
  [HAIR_GROUP, 0.45],
  [['headphones'], 0.22],
  [['glasses', 'sunglasses', 'eyelashes', 'yellowEyes'], 1],
  [['blush'], 0.45],
  [['mustache'], 0.28],
  [['scarf', 'tie', 'bowTie', 'monkRobe', 'cnyTangzhuang'], 0.75],
  [SOCK_GROUP, 0.8],
  [['glovesOnFeet'], 0.4],
  [['pinkNails'], 0.4],
  [EAR_GROUP, 0.5],
];

/** The random outfit: everything off, then each step drawn on its own. */
export function wearRandomOutfit(acc, random) {
  clearOutfit(acc);
  wearSteps(acc, RANDOM_OUTFIT_STEPS, random);
}

const DAILY_PRESET_CHANCE = 0.45;
const DAILY_STEPS = [
  [HAT_GROUP, 0.75],
  [HAIR_GROUP, 0.4],
  [EYE_GROUP, 0.45],
  [NECK_GROUP, 0.55],
  [SOCK_GROUP, 0.5],
  [['blush'], 0.5],
];

/** The day's outfit: often one preset's items (without its pose or line), else a lighter random mix. */
export function wearDailyOutfit(acc, random) {
  if (random() < DAILY_PRESET_CHANCE) {
    wearPreset(acc, pickOne(PRESET_NAMES, random));
    return;
  }
  clearOutfit(acc);
  wearSteps(acc, DAILY_STEPS, random);
}

/** Whether a start on `today` (YYYY-MM-DD) dresses the day's outfit. */
export function dailyOutfitDue(state, today) {
  return !!state.dailyRandomOutfit && state.lastRandomOutfitDate !== today;
}
