import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TAFU_DIALOGUES as D } from '../../../web/dialogues/lines.js';

const ACCESSORY_KEYS = [
  'santaHat',
  'cnyHat',
  'chefHat',
  'bucketHat',
  'crown',
  'headBow',
  'doubleBuns',
  'twintails',
  'doraBob',
  'braids',
  'mermaidTail',
  'headphones',
  'earrings',
  'diamondEarrings',
  'glasses',
  'sunglasses',
  'yellowEyes',
  'eyelashes',
  'blush',
  'mustache',
  'scarf',
  'tie',
  'bowTie',
  'monkRobe',
  'cnyTangzhuang',
  'maidOutfit',
  'maidHeadband',
  'witchHat',
  'monkDots',
  'glovesOnFeet',
  'whiteSocks',
  'yellowSocks',
  'fishnetSocks',
  'pinkNails',
];
const POSE_MODES = [
  'walk',
  'dance',
  'typing',
  'zen',
  'cocktail',
  'wangzai',
  'blep',
  'heart',
  'offwork',
  'lie',
  'box',
  'skeptical',
  'cry',
  'sleep',
];

test('every table has its shape and row count', () => {
  const lists = {
    greeting: 4,
    idleChat: 56,
    click: 10,
    rapidPoke: 5,
    stretchFar: 5,
    snapBack: 4,
    fling: 5,
    turboTyping: 4,
  };
  for (const [key, rows] of Object.entries(lists)) {
    assert.ok(Array.isArray(D[key]), `${key} is a list`);
    assert.equal(D[key].length, rows, `${key} rows`);
    assert.equal(new Set(D[key]).size, rows, `${key} rows are all different`);
  }
  assert.equal(typeof D.pinOn, 'string');
  assert.equal(typeof D.pinOff, 'string');
  assert.deepEqual(Object.keys(D.accessories), [...ACCESSORY_KEYS, 'randomOutfit', 'clearOutfit']);
  assert.deepEqual(Object.keys(D.poses), POSE_MODES);
  assert.deepEqual(Object.keys(D.assistant), ['pomoStart', 'pomoPause', 'pomoDone', 'todoAdd', 'todoDone']);
  assert.deepEqual(Object.keys(D.settings), ['nameSaved', 'patrolBottom', 'patrolEdges', 'patrolStay', 'resetPos']);
});

test('idle chat: 32 rows address the user; the telling rows stand as written', () => {
  assert.equal(D.idleChat.filter((l) => l.includes('{name}')).length, 32);
  for (const row of [
    '{name}，今天喝水了吗？咖啡和奶茶不算水哦（虽然我也爱喝）。',
    '如果工作卡壳了，不如点我右键跳两分钟绳换换脑子？',
    '摸摸头能回血哦 {name}，不信你鼠标在我头顶搓两下试试。',
    '{name}，桌面有不要的废文件直接拖过来喂我，本鱼帮你嚼碎送进废纸篓！',
    '有纠结的事别硬猜啦，右键「玩个游戏 → 答案之书」，让塔芙帮你拍板！',
    '眼睛累了就看看远处 20 秒，本鱼这两颗大眼珠子替你盯着屏幕。',
    '连了外接屏的话，直接把我拖过去或者顶部菜单栏点「切换显示屏」，我也能跟过去陪你哦！',
    '冷知识：2025 年本鱼还在鱼卵里泡着，2026 年才破壳。因为大家老说我二，就自封 12 月 2 日当生日啦。',
  ]) {
    assert.ok(D.idleChat.includes(row), `idle row missing: ${row}`);
  }
});

test('lines built on slogans keep their fixed parts', () => {
  const cases = [
    [D.accessories.bowTie, '打上领结，今晚', '。'],
    [D.accessories.clearOutfit, '', '。回归原生态塔芙。'],
    [D.poses.cocktail, '', '！干杯 {name}。'],
    [D.poses.heart, '给你比个大心 {name}，', '。'],
    [D.poses.offwork, '下班喽，美哉！{name}快', '吧。'],
    [D.assistant.pomoDone, '叮咚！', '。{name}专注完成，快喝口水休息一下。'],
  ];
  for (const [line, start, end] of cases) {
    assert.ok(line.startsWith(start) && line.endsWith(end), line);
    assert.ok(line.length > start.length + end.length, `a slogan stands between the parts: ${line}`);
  }
  assert.ok(D.greeting[0].includes('{name}') && D.greeting[0].includes('塔芙'));
});

test('placeholders are the known ones only', () => {
  const all = [];
  const walk = (v) => (typeof v === 'string' ? all.push(v) : Object.values(v).forEach(walk));
  walk(D);
  for (const line of all) {
    for (const [ph] of line.matchAll(/\{[^}]*\}/g))
      assert.ok(['{name}', '{todo}', '{cm}'].includes(ph), `${ph} in ${line}`);
  }
  assert.ok(D.assistant.todoAdd.includes('{todo}') && D.assistant.todoDone.includes('{todo}'));
});
