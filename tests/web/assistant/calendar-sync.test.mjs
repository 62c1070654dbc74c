process.env.TZ = 'Asia/Shanghai';

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fakeApp, fakeElements } from './fakes.mjs';
import {
  syncFeishuCaldav,
  checkMeetingAlerts,
  calendarOf,
  renderAgenda,
  upcoming,
} from '../../../web/assistant/calendar.js';

const NOW = new Date(2026, 11, 14, 9, 0).getTime();
const ics = (start, title) =>
  `<cal:calendar-data>BEGIN:VCALENDAR&#13;\nBEGIN:VEVENT&#13;\nDTSTART:${start}&#13;\nSUMMARY:${title}&#13;\nEND:VEVENT&#13;\nEND:VCALENDAR</cal:calendar-data>\n`;

function setup(answers, state = {}) {
  const elements = fakeElements(['feishu-user-input', 'feishu-pass-input', 'feishu-status', 'feishu-status-form']);
  const app = fakeApp({ now: NOW, state, elements });
  const calls = [];
  app.bridge = {
    syncFeishuCaldav: async (user, pass) => {
      calls.push([user, pass]);
      return answers.shift();
    },
  };
  const field = (id) => elements.get(id);
  return { app, calls, field };
}

test('binding: a refused password is not kept; a good one is, and the field is emptied', async () => {
  const { app, calls, field } = setup([
    { ics: '', error: '用户名或专属密码不正确' },
    { ics: ics('20261214T100000', '评审'), error: '' },
  ]);
  field('feishu-user-input').value = ' u1 ';
  field('feishu-pass-input').value = 'wrong';
  assert.equal(await syncFeishuCaldav(app, { announce: true, binding: true }), 'refused');
  assert.equal(field('feishu-status').textContent, '同步失败：用户名或专属密码不正确');
  assert.deepEqual([app.state.feishuCaldavUser, app.state.feishuCaldavPass, app.saves], ['', '', 0]);
  field('feishu-pass-input').value = 'right';
  assert.equal(await syncFeishuCaldav(app, { announce: true, binding: true }), 'ok');
  assert.deepEqual([app.state.feishuCaldavUser, app.state.feishuCaldavPass], ['u1', 'right']);
  assert.equal(field('feishu-pass-input').value, '', 'the field never keeps the password');
  assert.deepEqual(calls, [
    ['u1', 'wrong'],
    ['u1', 'right'],
  ]);
  assert.equal(field('feishu-status-form').textContent, '未来 3 日共 1 条日程 · 会前 5 分钟提醒');
  assert.equal(app.said.at(-1).values.title, '评审');
});

test('a periodic sync uses the stored credentials, never half-typed fields', async () => {
  const { app, calls, field } = setup([{ ics: ics('20261214T100000', 'a'), error: '' }], {
    feishuCaldavUser: 'u1',
    feishuCaldavPass: 'kept',
  });
  field('feishu-user-input').value = 'u1-typo';
  field('feishu-pass-input').value = 'half';
  await syncFeishuCaldav(app);
  assert.deepEqual(calls, [['u1', 'kept']]);
  assert.equal(app.said.length, 0, 'silent');
});

test('every request failed, or a host error: the agenda shown stays with a line saying so', async () => {
  const { app, field } = setup(
    [
      { ics: ics('20261214T100000', '周会'), error: '' },
      { ics: '\n\n\n', error: '' },
      { ics: '', error: '无法连接 caldav.feishu.cn' },
    ],
    { feishuCaldavUser: 'u', feishuCaldavPass: 'p' },
  );
  await syncFeishuCaldav(app);
  assert.equal(await syncFeishuCaldav(app), 'unreachable');
  assert.match(field('feishu-status').textContent, /^同步失败：无法连接/);
  assert.deepEqual(
    upcoming(app).map((e) => e.title),
    ['周会'],
  );
  assert.equal(await syncFeishuCaldav(app), 'failed');
  assert.equal(field('feishu-status').textContent, '同步失败：无法连接 caldav.feishu.cn');
  assert.deepEqual(
    upcoming(app).map((e) => e.title),
    ['周会'],
  );
});

test('a meeting 4 min 40 s away is announced once with 5 minutes left, not again after the next sync', async () => {
  const start = '20261214T090500'; // the first check, 20 s in, is 4 min 40 s before it
  const { app } = setup(
    [
      { ics: ics(start, '站会') + ics('20261214', '全天'), error: '' },
      { ics: ics(start, '站会'), error: '' },
    ],
    { feishuCaldavUser: 'u', feishuCaldavPass: 'p' },
  );
  await syncFeishuCaldav(app);
  app.clock.setInterval(() => checkMeetingAlerts(app), 20000);
  app.clock.advance(60000);
  await syncFeishuCaldav(app);
  app.clock.advance(120000);
  const alerts = app.said.filter((l) => l.kind === 'reminder');
  assert.deepEqual(
    alerts.map((l) => [l.text, l.values.title]),
    [['还有 5 分钟要开会啦！「{title}」，{name}准备入会～', '站会']],
  );
  assert.equal(app.pet.jumps, 1);
  assert.equal(calendarOf(app).alerted.size, 1);
});

test('an agenda title cannot reorder what the user reads: bidirectional controls are dropped', () => {
  const app = fakeApp({ now: NOW });
  const items = [];
  const list = { replaceChildren: () => (items.length = 0), append: (...nodes) => items.push(...nodes) };
  const titles = [];
  const createElement = () => {
    const n = { append() {}, textContent: '' };
    titles.push(n);
    return n;
  };
  app.doc = { ...app.doc, getElementById: (id) => (id === 'feishu-agenda' ? list : null), createElement };
  calendarOf(app).events = [
    { title: '评审\u202Egnp.exe\u2066', start: new Date(NOW + 3600000), end: new Date(NOW + 7200000), allDay: false },
  ];
  renderAgenda(app);
  assert.ok(
    titles.some((n) => n.textContent === '评审gnp.exe'),
    `the title without its controls: ${JSON.stringify(titles.map((n) => n.textContent))}`,
  );
});
