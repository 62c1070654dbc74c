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

test('a day of meetings every half hour: each announced once, and only the marks of meetings ahead are kept', async () => {
  const stamp = (minutes) => {
    const d = new Date(NOW + minutes * 60000);
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}T${two(d.getHours())}${two(d.getMinutes())}00`;
  };
  const day = Array.from({ length: 20 }, (_, i) => ics(stamp(30 * i + 10), `碰头${i}`)).join('');
  const { app } = setup([{ ics: day, error: '' }], { feishuCaldavUser: 'u', feishuCaldavPass: 'p' });
  await syncFeishuCaldav(app);
  app.clock.setInterval(() => checkMeetingAlerts(app), 20000);
  let most = 0;
  for (let t = 0; t < 10 * 60; t++) {
    app.clock.advance(60000);
    most = Math.max(most, calendarOf(app).alerted.size);
  }
  const alerts = app.said.filter((l) => l.kind === 'reminder').map((l) => l.values.title);
  assert.deepEqual(
    alerts,
    Array.from({ length: 20 }, (_, i) => `碰头${i}`),
  );
  assert.equal(most, 1, 'one mark at a time: the meeting about to begin');
  assert.equal(calendarOf(app).alerted.size, 0);
});

// The card with a server field, a host that answers per server, and a sync it can hold back.
function setupServers(answerFor, state = {}) {
  const elements = fakeElements([
    'feishu-user-input',
    'feishu-pass-input',
    'feishu-server-input',
    'feishu-status',
    'feishu-status-form',
  ]);
  const app = fakeApp({ now: NOW, state, elements });
  const calls = [];
  app.bridge = {
    syncFeishuCaldav: (user, pass, server) => {
      calls.push([user, pass, server]);
      return answerFor(server, user, pass);
    },
  };
  const field = (id) => elements.get(id);
  const bind = (server, user = 'alice', pass = 's3cret') => {
    field('feishu-server-input').value = server;
    field('feishu-user-input').value = user;
    field('feishu-pass-input').value = pass;
    return syncFeishuCaldav(app, { announce: true, binding: true });
  };
  return { app, calls, field, bind };
}

const kept = (app) => [app.state.feishuCaldavUser, app.state.feishuCaldavPass, app.state.caldavServer];

test('the user own server: refused by the address rule before any request, kept only once it answered as CalDAV', async () => {
  const answers = {
    'https://dav.example.com/': { ics: ics('20261214T100000', '自家周会'), error: '', found: true },
    'https://web.example.com/': { ics: '', error: '这个地址不是 CalDAV 日历服务器', found: false },
  };
  const { app, calls, field, bind } = setupServers(async (server) => answers[server]);
  for (const bad of ['http://dav.example.com/', 'https://alice:pw@dav.example.com/', 'https://a\\@b.example/', 'dav']) {
    assert.equal(await bind(bad), 'bad-server', bad);
    assert.match(field('feishu-status').textContent, /^同步失败：服务器地址需以 https:\/\/ 开头/, bad);
  }
  assert.deepEqual(calls, [], 'the host is not asked for a refused address');

  assert.equal(await bind(' https://web.example.com '), 'failed');
  assert.equal(field('feishu-status').textContent, '同步失败：这个地址不是 CalDAV 日历服务器');
  assert.deepEqual(kept(app), ['', '', ''], 'nothing is kept for a server that is not one');

  assert.equal(await bind('https://dav.example.com'), 'ok');
  assert.deepEqual(kept(app), ['alice', 's3cret', 'https://dav.example.com/'], 'kept in its normalised form');
  assert.equal(field('feishu-server-input').value, 'https://dav.example.com/');
  assert.deepEqual(calls.at(-1), ['alice', 's3cret', 'https://dav.example.com/']);

  // The periodic sync goes to the kept server with the kept password only.
  field('feishu-server-input').value = 'https://half.example/';
  await syncFeishuCaldav(app);
  assert.deepEqual(calls.at(-1), ['alice', 's3cret', 'https://dav.example.com/']);
});

test('switching servers: the old password and agenda go at once, and a late answer of the old server is dropped', async () => {
  let releaseOld;
  const { app, calls, bind } = setupServers(
    (server) => {
      if (server === 'https://old.example/' && releaseOld === undefined)
        return new Promise(
          (r) => (releaseOld = () => r({ ics: ics('20261214T110000', '旧会议'), error: '', found: true })),
        );
      if (server === 'https://new.example/') return Promise.resolve({ ics: '', error: '用户名或专属密码不正确' });
      return Promise.resolve({ ics: ics('20261214T100000', '旧周会'), error: '', found: true });
    },
    { feishuCaldavUser: 'alice', feishuCaldavPass: 'old-pass', caldavServer: 'https://old.example/' },
  );
  releaseOld = null; // the first sync of the old server answers at once
  await syncFeishuCaldav(app);
  assert.deepEqual(
    upcoming(app).map((e) => e.title),
    ['旧周会'],
  );

  releaseOld = undefined;
  const periodic = syncFeishuCaldav(app); // the old server, held back
  await new Promise((r) => setTimeout(r, 0));
  assert.equal(await bind('https://new.example/', 'alice', 'wrong-for-new'), 'refused');
  assert.deepEqual(kept(app), ['alice', '', 'https://old.example/'], 'the old password is gone; nothing new kept');
  assert.deepEqual(upcoming(app), [], 'no agenda of the old server');
  releaseOld();
  assert.equal(await periodic, 'stale');
  assert.deepEqual(upcoming(app), [], 'the old server answering late changes nothing');
  assert.deepEqual(
    calls.map((c) => c[2]),
    ['https://old.example/', 'https://old.example/', 'https://new.example/'],
  );
});

test('binding the built-in server while no server answers keeps nothing', async () => {
  const { app, field, bind } = setupServers(async () => ({ ics: '\n\n', error: '', found: false }));
  assert.equal(await bind(''), 'unreachable');
  assert.match(field('feishu-status').textContent, /^同步失败：无法连接飞书日历服务器/);
  assert.deepEqual(kept(app), ['', '', '']);
});
