import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fakeApp } from './fakes.mjs';
import {
  addTodo,
  setTodoDone,
  checkinUnfinishedTodo,
  copyReport,
  reportText,
  todoProgress,
} from '../../../web/assistant/todos.js';
import {
  addCustomReminder,
  checkReminders,
  setReminderEnabled,
  startReminderClocks,
  clampIntervalField,
} from '../../../web/assistant/reminders.js';
import {
  applyPomoMinutes,
  togglePomo,
  resetPomo,
  pomoLeft,
  clampPomoMinutes,
  formatLeft,
} from '../../../web/assistant/pomo.js';

const at = (h, m, s = 0, day = 14) => new Date(2026, 11, day, h, m, s).getTime();
const MIN = 60000;

test('to-dos: progress in whole percent, the all-clear line for the last one, unticking says nothing', () => {
  assert.deepEqual(todoProgress([]), { done: 0, total: 0, percent: 0 });
  assert.deepEqual(todoProgress([{ done: true }, { done: false }, { done: false }]), {
    done: 1,
    total: 3,
    percent: 33,
  });

  const app = fakeApp({ now: at(10, 0), state: { todos: [] } });
  // Two in the same millisecond (a chat command right after a click) still get their own ids.
  addTodo(app, '  写周报 ');
  addTodo(app, '发版本');
  assert.equal(addTodo(app, '   '), null, 'an empty text adds nothing');
  assert.deepEqual(
    app.state.todos.map((t) => t.text),
    ['发版本', '写周报'],
    'newest first, trimmed',
  );
  assert.equal(app.said[0].values.todo, '写周报');

  const [newer, older] = app.state.todos;
  setTodoDone(app, older.id, true);
  assert.equal(app.said.at(-1).text, app.dialogues().assistant.todoDone);
  assert.equal(app.said.at(-1).values.todo, '写周报');
  setTodoDone(app, newer.id, true);
  assert.match(app.said.at(-1).text, /^今日战报全部清空！/);
  assert.equal(app.pet.jumps, 2);
  const before = app.said.length;
  setTodoDone(app, newer.id, false);
  assert.equal(app.said.length, before, 'unticking is silent');
});

test('check-in: a random unfinished item as a reminder, the forced all-done line, silence when unforced', () => {
  const app = fakeApp({ now: at(10, 0), state: { todos: [{ id: 1, text: '{name} 的 {todo}', done: false }] } });
  checkinUnfinishedTodo(app, false);
  assert.deepEqual(
    { ...app.said[0] },
    {
      text: '{name}，「{todo}」做完了吗？搞定了记得来打个勾～',
      ms: 5200,
      force: false,
      kind: 'reminder',
      values: { todo: '{name} 的 {todo}' },
    },
    'the item text goes in as a value, never as template',
  );
  app.state.todos[0].done = true;
  checkinUnfinishedTodo(app, false);
  assert.equal(app.said.length, 1);
  checkinUnfinishedTodo(app, true);
  assert.match(app.said[1].text, /^今天战报全部完成啦/);
});

test('the copied report: header with the name and date, numbered lines, and a line saying whether it was copied', async () => {
  const now = new Date(2026, 2, 5, 9).getTime();
  assert.equal(reportText([], '', now), '【朋友 2026/3/5 TODO】\n1. 暂无待办');
  assert.equal(
    reportText(
      [
        { text: 'a', done: true },
        { text: 'b', done: false },
      ],
      '小林',
      now,
    ),
    '【小林 2026/3/5 TODO】\n1. a（已完成）\n2. b',
  );
  const cases = [
    // [clipboard, copied]
    [{ writeText: async () => {} }, true],
    [
      {
        writeText: async () => {
          throw new Error('denied');
        },
      },
      false,
    ],
    [undefined, false],
  ];
  for (const [clipboard, copied] of cases) {
    const app = fakeApp({ now, clipboard });
    assert.equal(await copyReport(app, null), copied);
    assert.equal(app.said[0].text === '今日战报已复制到剪贴板！', copied, String(clipboard && clipboard.writeText));
  }
});

test('reminders: a same-time daily pair fires once each per day; the off-work text switches the mode', () => {
  const app = fakeApp({
    now: at(19, 29, 50),
    state: {
      customReminders: [
        { id: 1, time: '19:30', text: '记得下班打卡哦～' },
        { id: 2, type: 'daily', time: '19:30', text: '关电脑', enabled: true },
        { id: 3, type: 'daily', time: '19:30', text: '关着的', enabled: false },
      ],
    },
  });
  startReminderClocks(app);
  checkReminders(app);
  assert.equal(app.said.length, 0);
  for (const s of [10, 15, 30, 45]) checkReminders(app, at(19, 30, s));
  assert.deepEqual(
    app.said.map((l) => l.values.text),
    ['记得下班打卡哦～', '关电脑'],
  );
  assert.equal(app.said[0].text, '{time} 了！{text}');
  assert.equal(app.pet.mode, 'offwork');
  checkReminders(app, at(19, 30, 5, 15));
  assert.equal(app.said.length, 4, 'again the next day');
  checkReminders(app, at(19, 31, 0, 16));
  assert.equal(app.said.length, 4, 'a minute missed is not made up');
});

test('interval reminders: first between 45:00 and 45:15 after adding, then from each firing; re-enabling restarts', () => {
  const app = fakeApp({ now: at(10, 0), state: { customReminders: [] } });
  const r = addCustomReminder(app, { type: 'interval', minutes: 45, text: '喝水' });
  assert.equal(app.said[0].text, '记好啦！每隔 45 分钟循环提醒{name}：{text}');
  const fired = [];
  const spy = app.say;
  app.say = (...a) => {
    fired.push(app.clock.now());
    spy(...a);
  };
  // The page's own 15-second check, offset from the reminder's creation.
  app.clock.advance(7000);
  const id = app.clock.setInterval(() => checkReminders(app), 15000);
  app.clock.advance(100 * MIN);
  assert.ok(fired[0] >= at(10, 45) && fired[0] < at(10, 45, 15), new Date(fired[0]).toTimeString());
  assert.ok(fired[1] - fired[0] >= 45 * MIN && fired[1] - fired[0] < 45 * MIN + 15000);
  setReminderEnabled(app, r.id, false);
  app.clock.advance(50 * MIN);
  const count = fired.length;
  setReminderEnabled(app, r.id, true);
  const enabledAt = app.clock.now();
  app.clock.advance(44 * MIN);
  assert.equal(fired.length, count, 'nothing before a full interval from enabling');
  app.clock.advance(MIN);
  assert.ok(fired.at(-1) - enabledAt >= 45 * MIN);
  app.clock.clearInterval(id);
  assert.deepEqual([0, 'x', '', 999, -3, 7.6].map(clampIntervalField), [45, 45, 45, 480, 1, 7]);
});

test('daily reminder added without a time uses 19:30; an empty text adds nothing', () => {
  const app = fakeApp({ now: at(9, 0), state: { customReminders: [] } });
  assert.equal(addCustomReminder(app, { type: 'daily', text: ' ' }), null);
  const r = addCustomReminder(app, { type: 'daily', text: '站会' });
  assert.equal(r.time, '19:30');
  assert.equal(app.said[0].text, '记好啦！每天 19:30 提醒{name}：{text}');
});

test('the countdown: minutes field rules, wall-clock time left, restart after running out', () => {
  assert.deepEqual([0, '', 'x', 999, 360.4, -5, 2.5, '45'].map(clampPomoMinutes), [30, 30, 30, 360, 360, 1, 3, 45]);
  assert.deepEqual([1800, 59, 0, 21600].map(formatLeft), ['30:00', '00:59', '00:00', '360:00']);

  const app = fakeApp({ now: at(14, 0), state: { pomoMinutes: 1 } });
  togglePomo(app);
  assert.equal(app.pet.mode, 'typing');
  assert.equal(app.said[0].text, app.dialogues().assistant.pomoStart);
  app.clock.advance(20000);
  togglePomo(app);
  assert.equal(pomoLeft(app), 40, 'paused at 40 s');
  app.clock.advance(5 * MIN);
  assert.equal(pomoLeft(app), 40, 'a pause stops the time');
  togglePomo(app);
  // A suspended page: no ticks for 30 s, then one tick.
  app.clock.jump(30000);
  assert.equal(pomoLeft(app), 10);
  app.clock.advance(10000);
  assert.equal(app.said.at(-1).text, app.dialogues().assistant.pomoDone);
  assert.equal(app.said.at(-1).kind, 'reminder');
  assert.equal(app.pet.mode, 'walk');
  assert.equal(pomoLeft(app), 0);
  togglePomo(app);
  assert.equal(pomoLeft(app), 60, 'starting after it ran out begins at the full length');

  assert.equal(applyPomoMinutes(app, 0), 30);
  assert.equal(app.state.pomoMinutes, 30);
  assert.equal(pomoLeft(app), 1800, 'applying stops a running countdown at the full length');
  assert.equal(app.pet.mode, 'walk', 'a countdown stopped by a new length ends the typing pose');
  togglePomo(app);
  app.clock.advance(MIN);
  resetPomo(app);
  assert.equal(pomoLeft(app), 1800);
  assert.equal(app.pet.mode, 'walk', 'a reset countdown ends the typing pose');
});

test('to-do and reminder texts: bounded in length, and bidirectional overrides never stored or shown', () => {
  const app = fakeApp({ now: at(10, 0), state: { todos: [], customReminders: [] } });
  assert.equal(addTodo(app, 'a'.repeat(201)), null, 'a to-do over 200 characters is refused');
  assert.equal(addCustomReminder(app, { type: 'daily', time: '09:00', text: 'a'.repeat(101) }), null);
  assert.deepEqual([app.state.todos, app.state.customReminders], [[], []]);
  assert.equal(addTodo(app, '付\u202e款\u2066给\u2069谁').text, '付款给谁');
  assert.equal(addCustomReminder(app, { type: 'daily', time: '09:00', text: '\u202d开会\u202c' }).text, '开会');
});
