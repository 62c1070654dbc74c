import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fakeApp, fakeElements } from '../assistant/fakes.mjs';
import {
  DesktopNotices,
  bindNotifySwitch,
  NO_SERVICE_NOTE,
  PREVIEW_NOTE,
  MAX_BODY_CHARS,
} from '../../../web/shell/desktop-notify.js';
import { checkReminders, startReminderClocks } from '../../../web/assistant/reminders.js';
import { togglePomo, tickPomo } from '../../../web/assistant/pomo.js';
import { checkMeetingAlerts, calendarOf } from '../../../web/assistant/calendar.js';
import { OffworkClock } from '../../../web/shell/day-offwork.js';

const at = (h, m, s = 0) => new Date(2026, 11, 14, h, m, s).getTime(); // a Monday
const flush = () => new Promise((r) => setTimeout(r, 0));

// A host that records every notice and the listeners the page gave it; `answer` is what it replies.
function fakeBridge(answer = { shown: true, error: '' }) {
  const listeners = {};
  return {
    sent: [],
    answer,
    listeners,
    sendNotification(notice) {
      this.sent.push(notice);
      return Promise.resolve(this.answer);
    },
    onVisibility: (cb) => (listeners.visibility = cb),
    onNotificationClick: (cb) => (listeners.click = cb),
  };
}

function appWith({ bridge = fakeBridge(), now = at(10, 0), state = {}, ids = [] } = {}) {
  const elements = fakeElements(['desktop-notify-note', ...ids]);
  const app = fakeApp({ now, state: { userName: '阿青', ...state }, elements });
  app.bridge = bridge;
  app.opened = [];
  app.panels = { openPanel: (id) => app.opened.push(id) };
  app.notices = new DesktopNotices(app);
  app.notices.install();
  return { app, bridge, elements };
}

test('each reminder kind: said while the pet shows, sent (and held) while it is hidden, said again once it shows', async () => {
  const cases = [
    {
      about: 'reminder',
      fire(app) {
        app.state.customReminders = [{ id: 9, type: 'daily', time: '10:00', text: '喝水 <b>&</b>', enabled: true }];
        checkReminders(app, at(10, 0, 5));
      },
      title: '塔芙提醒',
      body: '10:00 了！喝水 <b>&</b>',
    },
    {
      about: 'reminder',
      fire(app) {
        app.state.customReminders = [{ id: 3, type: 'interval', minutes: 1, text: '站起来', enabled: true }];
        startReminderClocks(app, at(9, 59));
        checkReminders(app, at(10, 0, 1));
      },
      title: '塔芙提醒',
      body: '阿青，站起来',
    },
    {
      about: 'meeting',
      fire(app) {
        const start = new Date(app.clock.now() + 4 * 60000 + 40000);
        calendarOf(app).events = [{ id: 'm1', title: '评审会', start, end: start, allDay: false }];
        checkMeetingAlerts(app);
      },
      title: '会议提醒',
      body: '还有 5 分钟要开会啦！「评审会」，阿青准备入会～',
    },
    {
      about: 'focus',
      fire(app) {
        app.state.pomoMinutes = 1;
        app.doc.getElementById = () => null;
        togglePomo(app);
        app.clock.advance(61000);
        tickPomo(app);
      },
      title: '专注计时结束',
      body: null, // the line table's
    },
    {
      about: 'offwork',
      fire(app) {
        app.state.hasUnboxed = true;
        app.state.offworkTime = '10:10';
        new OffworkClock(app).tick();
      },
      title: '下班倒计时',
      body: '还有 10 分钟下班！收收尾准备溜咯～',
    },
  ];
  for (const c of cases) {
    for (const hidden of [false, true]) {
      const { app, bridge } = appWith();
      if (hidden) bridge.listeners.visibility({ visible: false });
      const saidBefore = app.said.length;
      c.fire(app);
      const name = `${c.about} (${c.body ?? 'line'}) with the pet ${hidden ? 'hidden' : 'shown'}`;
      const lines = app.said.slice(saidBefore).filter((l) => l.kind === 'reminder');
      if (!hidden) {
        assert.equal(lines.length, 1, `${name}: said once`);
        assert.deepEqual(bridge.sent, [], `${name}: nothing sent with the switch off`);
        continue;
      }
      assert.equal(lines.length, 0, `${name}: not said into the hidden bubble`);
      assert.equal(bridge.sent.length, 1, `${name}: one notice`);
      assert.equal(bridge.sent[0].about, c.about, name);
      assert.equal(bridge.sent[0].title, c.title, name);
      if (c.body) assert.equal(bridge.sent[0].body, c.body, `${name}: the line as said, its name filled`);
      else assert.ok(bridge.sent[0].body.length > 0, name);
      bridge.listeners.visibility({ visible: true });
      const again = app.said.slice(saidBefore).filter((l) => l.kind === 'reminder');
      assert.equal(again.length, 1, `${name}: said once the pet shows`);
      assert.equal(again[0].force, true, name);
    }
  }
});

test('with "桌面通知" on a reminder is sent while the pet shows too; switching on sends a sample', async () => {
  const box = { checked: false, disabled: false, handlers: {}, addEventListener: (t, f) => (box.handlers[t] = f) };
  const { app, bridge } = appWith();
  bindNotifySwitch(app, box);
  box.checked = true;
  box.handlers.change();
  assert.equal(app.state.desktopNotify, true);
  assert.ok(app.saves > 0, 'saved at once');
  assert.deepEqual(
    bridge.sent.map((n) => [n.title, n.about]),
    [['桌面通知已打开', 'settings']],
  );
  app.state.customReminders = [{ id: 1, type: 'daily', time: '10:00', text: '开会', enabled: true }];
  checkReminders(app, at(10, 0, 5));
  assert.equal(bridge.sent.length, 2, 'sent');
  assert.equal(app.said.filter((l) => l.kind === 'reminder').length, 1, 'and said');
});

test('no notification service: the line still comes when the pet shows, and the settings say so', async () => {
  const { app, bridge, elements } = appWith({ bridge: fakeBridge({ shown: false, error: 'no_service' }) });
  const note = elements.get('desktop-notify-note');
  bridge.listeners.visibility({ visible: false });
  app.state.customReminders = [{ id: 1, type: 'daily', time: '10:00', text: '开会', enabled: true }];
  checkReminders(app, at(10, 0, 5));
  await flush();
  assert.equal(note.textContent, NO_SERVICE_NOTE);
  assert.equal(note.hidden, false);
  bridge.listeners.visibility({ visible: true });
  assert.equal(app.said.filter((l) => l.kind === 'reminder').length, 1, 'the pet says it once shown');

  // Without a host there is nothing to send to: the switch cannot be used.
  const preview = appWith({ bridge: null });
  const box = { checked: false, disabled: false, addEventListener() {} };
  bindNotifySwitch(preview.app, box);
  assert.equal(box.disabled, true);
  assert.equal(preview.elements.get('desktop-notify-note').textContent, PREVIEW_NOTE);
});

test('lines missed while hidden: the latest three, one after another; a long line is cut to the host bound', () => {
  const { app, bridge } = appWith();
  bridge.listeners.visibility({ visible: false });
  for (let i = 1; i <= 5; i++) app.notices.remind('reminder', `第 ${i} 条`, 1000, { force: true, kind: 'reminder' });
  app.notices.remind('reminder', '长'.repeat(MAX_BODY_CHARS + 50), 1000, { kind: 'reminder' });
  assert.equal(bridge.sent.length, 6, 'each goes to the desktop');
  assert.equal(Array.from(bridge.sent[5].body).length, MAX_BODY_CHARS);
  bridge.listeners.visibility({ visible: true });
  assert.deepEqual(
    app.said.map((l) => l.text.slice(0, 5)),
    ['第 4 条'],
    'the first at once',
  );
  app.clock.advance(5000);
  assert.deepEqual(
    app.said.map((l) => l.text.slice(0, 5)),
    ['第 4 条', '第 5 条', '长长长长长'],
    'the rest in turn',
  );
  bridge.listeners.visibility({ visible: true });
  assert.equal(app.said.length, 3, 'a second show says nothing again');
});

test('a clicked notice opens what it is about', () => {
  const sections = ['rem-details', 'feishu-cal-details', 'pomo-details', 'offwork-details'];
  const { app, bridge, elements } = appWith({ ids: sections });
  const cases = [
    ['reminder', 'panel-assistant', 'rem-details'],
    ['meeting', 'panel-assistant', 'feishu-cal-details'],
    ['focus', 'panel-assistant', 'pomo-details'],
    ['offwork', 'panel-assistant', 'offwork-details'],
    ['settings', 'panel-settings', null],
    ['elsewhere', null, null],
  ];
  for (const [about, panel, section] of cases) {
    app.opened = [];
    for (const id of sections) elements.get(id).open = false;
    bridge.listeners.click(about);
    assert.deepEqual(app.opened, panel ? [panel] : [], about);
    for (const id of sections) assert.equal(!!elements.get(id).open, id === section, `${about}: ${id}`);
  }
});
