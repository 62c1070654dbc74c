import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseState, serializeState, defaultState, localDateString, STORAGE_KEY } from '../../../web/shell/state.js';

const ORDER = [
  'userName',
  'hasUnboxed',
  'scale',
  'patrolMode',
  'hoverMenu',
  'autoChat',
  'typingReact',
  'soundEnabled',
  'jrBest',
  'eatenCount',
  'pomoMinutes',
  'feishuCaldavUser',
  'caldavServer',
  'birthMonth',
  'birthDay',
  'city',
  'fortuneLastDate',
  'fortuneCache',
  'aiProvider',
  'aiKeyProvider',
  'aiKeyAddress',
  'aiBaseUrl',
  'aiModel',
  'localModelBase',
  'localModel',
  'userMemories',
  'lastProactiveChatTs',
  'dailyRandomOutfit',
  'lastRandomOutfitDate',
  'offworkEnabled',
  'desktopNotify',
  'offworkTime',
  'lastOffworkDate',
  'lastFridayEggDate',
  'lastBirthdayEggDate',
  'isLiraeMama',
  'ambientVolume',
  'dockIcons',
  'customReminders',
  'accessories',
  'todos',
];
const SIX_ICONS = ['chat', 'voice', 'pin', 'wardrobe', 'assistant', 'settings'];

test('the storage key is the only one', () => {
  assert.equal(STORAGE_KEY, 'tafu_pet_state_v3');
});

test('zeros and empties load as defaults where the rule is "falsy", and stay where it is "missing"', () => {
  const s = parseState(
    '{"scale":0,"pomoMinutes":0,"userName":"","ambientVolume":0,"hoverMenu":false,"dockIcons":[],"todos":[],"foo":1}',
  );
  assert.equal(s.scale, 0.68, 'scale 0 takes the default');
  assert.equal(s.pomoMinutes, 30, 'pomoMinutes 0 takes the default');
  assert.equal(s.userName, '朋友', 'an empty name takes the default');
  assert.equal(s.ambientVolume, 0, 'a stored volume of 0 stays');
  assert.equal(s.hoverMenu, false, 'a stored false stays');
  assert.deepEqual(s.dockIcons, SIX_ICONS, 'an empty dock list takes the six defaults');
  assert.deepEqual(s.todos, [], 'an empty to-do list stays empty');
  assert.equal('foo' in s, false, 'unknown fields are dropped');
});

test('the next save drops unknown fields and writes every key in order, without the secrets', () => {
  const s = parseState('{"foo":1,"todos":[],"userName":"阿青"}');
  s.aiApiKey = 'sk-secret-1';
  s.feishuCaldavPass = 'caldav-secret-2';
  const text = serializeState(s, { scarf: true });
  assert.deepEqual(Object.keys(JSON.parse(text)), ORDER);
  assert.ok(!text.includes('sk-secret-1') && !text.includes('caldav-secret-2'), 'no secret in the stored text');
  assert.ok(!text.includes('foo'));
});

test('unparsable or non-object text gives a first launch', () => {
  for (const text of [null, '', '{not json', '[1,2]', 'null', '42', '"text"']) {
    assert.deepEqual(parseState(text), defaultState(), `stored ${JSON.stringify(text)}`);
  }
  const d = defaultState();
  assert.equal(d.hasUnboxed, false);
  assert.equal(d.customReminders.length, 6);
  assert.deepEqual(
    d.customReminders.map((r) => [r.id, r.type, r.time ?? r.minutes, r.enabled]),
    [
      [1, 'daily', '09:30', true],
      [2, 'daily', '12:30', true],
      [3, 'daily', '13:30', true],
      [4, 'daily', '19:30', true],
      [5, 'interval', 45, true],
      [6, 'interval', 60, true],
    ],
  );
  assert.ok(d.customReminders[0].text.startsWith('开工啦！') && d.customReminders[0].text.endsWith('～'));
  assert.deepEqual(d.todos, [
    { id: 1, text: '右键固定双脚，把塔芙头拉超长', done: false },
    { id: 2, text: '试试给塔芙换上围巾和手套', done: false },
  ]);
});

test('load rules, one case per rule', () => {
  const cases = [
    // [field, stored value, loaded value]
    ['hasUnboxed', false, false],
    ['hasUnboxed', true, true],
    ['patrolMode', '', 'bottom'],
    ['patrolMode', 'edges', 'edges'],
    ['autoChat', false, false],
    ['offworkEnabled', false, false],
    ['offworkTime', '', '18:30'],
    ['aiProvider', null, 'free'],
    ['fortuneCache', 0, null],
    ['userMemories', 'not a list', []],
    ['userMemories', ['likes tea'], ['likes tea']],
    ['isLiraeMama', 'yes', true],
    ['isLiraeMama', 0, false],
    ['dockIcons', 'chat', SIX_ICONS],
    ['dockIcons', ['noise'], ['noise']],
    ['customReminders', [], []],
    ['customReminders', null, 'six defaults'],
    ['customReminders', false, 'six defaults'],
    ['customReminders', 0, 'six defaults'],
    ['customReminders', '', 'six defaults'],
    ['todos', { odd: 1 }, { odd: 1 }],
    ['accessories', null, {}],
    ['accessories', { scarf: true, unknownHat: true }, { scarf: true, unknownHat: true }],
    ['scale', 'big', 'big'],
  ];
  for (const [field, stored, expected] of cases) {
    const s = parseState(JSON.stringify({ [field]: stored }));
    const want = expected === 'six defaults' ? defaultState().customReminders : expected;
    assert.deepEqual(s[field], want, `${field} stored as ${JSON.stringify(stored)}`);
  }
});

test('defaults are fresh for every load', () => {
  const a = defaultState();
  a.dockIcons.push('noise');
  a.todos.length = 0;
  const b = defaultState();
  assert.deepEqual(b.dockIcons, SIX_ICONS);
  assert.equal(b.todos.length, 2);
});

test('saving writes isLiraeMama strictly and accessories from the engine map', () => {
  const s = defaultState();
  s.isLiraeMama = 1;
  s.accessories = { crown: true };
  const stored = JSON.parse(serializeState(s, { scarf: true, extra: true }));
  assert.equal(stored.isLiraeMama, true, 'written as a boolean, not as 1');
  assert.deepEqual(stored.accessories, { scarf: true, extra: true });
  assert.deepEqual(
    JSON.parse(serializeState(s)).accessories,
    { crown: true },
    "the record's own map without an engine",
  );
});

test('the user name loads as text', () => {
  const cases = [
    // [stored name, loaded name]
    ['小林', '小林'],
    ['', '朋友'],
    [2024, '2024'],
    [0, '0'],
    [null, '朋友'],
    [true, '朋友'],
    [['小林'], '朋友'],
    [{ first: '小林' }, '朋友'],
  ];
  for (const [stored, loaded] of cases) {
    assert.equal(parseState(JSON.stringify({ userName: stored })).userName, loaded, `stored ${JSON.stringify(stored)}`);
  }
});

test('dates in the record are local calendar days, zero-padded', () => {
  const cases = [
    // [local time, written as]
    [new Date(2026, 2, 2, 0, 0, 0), '2026-03-02'],
    [new Date(2026, 2, 2, 23, 59, 59, 999), '2026-03-02'],
    [new Date(2026, 11, 31, 12), '2026-12-31'],
    [new Date(2027, 0, 1, 0, 0, 1), '2027-01-01'],
  ];
  for (const [date, text] of cases) assert.equal(localDateString(date.getTime()), text, date.toString());
});
