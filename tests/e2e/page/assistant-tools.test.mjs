// The assistant panel's work tools in Chromium with a fake clock and the recording pet: the daily
// report, the reminder editor and its firing, and the focus countdown.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

async function openAssistant(s) {
  const head = await s.pet('pet.getHeadWorldPos()');
  await s.page.mouse.move(head.x, head.y);
  await s.page.click('#btn-assistant');
  assert.equal(await s.page.isVisible('#panel-assistant'), true);
}

const texts = (s, selector) => s.page.$$eval(selector, (list) => list.map((e) => e.textContent.trim()));

test('the daily report: Enter adds as text, ticking moves the bar, the copied report and its line', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false, userName: '小林', todos: [] } });
  try {
    await s.run(7000);
    await openAssistant(s);
    assert.equal(await s.page.textContent('#report-progress'), '0/0');
    await s.page.fill('#todo-input', '<b>写周报</b>');
    await s.page.press('#todo-input', 'Enter');
    await s.page.fill('#todo-input', '发版本');
    await s.page.click('#btn-todo-add');
    assert.deepEqual(await texts(s, '#todo-list .todo-text'), ['发版本', '<b>写周报</b>']);
    assert.equal(await s.page.$$eval('#todo-list b', (l) => l.length), 0, 'the text is never markup');
    assert.equal(await s.page.inputValue('#todo-input'), '');

    await s.page.click('#todo-list li:last-child input');
    assert.equal(await s.page.textContent('#report-progress'), '1/2');
    assert.equal(await s.page.$eval('#report-bar', (b) => b.style.width), '50%');
    assert.match(await s.bubble(), /小林搞定了「<b>写周报<\/b>」/);
    await s.page.click('#todo-list li:first-child input');
    assert.match(await s.bubble(), /^今日战报全部清空！小林/);

    await s.page.evaluate(() => {
      Object.defineProperty(navigator, 'clipboard', {
        value: { writeText: async (t) => void (window.__copied = t) },
        configurable: true,
      });
    });
    await s.page.click('#btn-copy-report');
    await s.run(10);
    assert.equal(
      await s.page.evaluate(() => window.__copied),
      '【小林 2026/3/2 TODO】\n1. 发版本（已完成）\n2. <b>写周报</b>（已完成）',
    );
    assert.equal(await s.bubble(), '今日战报已复制到剪贴板！');
    assert.equal((await s.page.textContent('#btn-copy-report')).trim(), '已复制');
    await s.run(1600);
    assert.equal((await s.page.textContent('#btn-copy-report')).trim(), '复制今日战报');

    await s.page.click('#todo-list li:first-child .item-delete');
    assert.equal(await s.page.textContent('#report-progress'), '1/1');
    assert.deepEqual(
      JSON.parse(await s.storedState()).todos.map((t) => [t.text, t.done]),
      [['<b>写周报</b>', true]],
    );
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('reminders: the kind switch, the grouped list, a daily one firing at its minute, and the countdown', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false, customReminders: [] } });
  try {
    await s.run(7000);
    await openAssistant(s);
    await s.page.click('#rem-details summary');
    assert.equal(await s.page.isVisible('#rem-minutes-input'), false);
    await s.page.click('#rem-kind-switch [data-kind="interval"]');
    assert.equal(await s.page.isVisible('#rem-time-input'), false);
    await s.page.fill('#rem-minutes-input', '0');
    await s.page.fill('#rem-text-input', '喝水');
    await s.page.press('#rem-text-input', 'Enter');
    await s.page.click('#rem-kind-switch [data-kind="daily"]');
    await s.page.fill('#rem-time-input', '10:01');
    await s.page.fill('#rem-text-input', '<i>站会</i>');
    await s.page.click('#btn-rem-add');
    assert.deepEqual(await texts(s, '#custom-rem-list li'), [
      '每天定时',
      '10:01<i>站会</i>✕',
      '循环提醒',
      '每45分喝水✕',
    ]);

    await s.run(54000); // the check at 10:01:00
    assert.equal(await s.bubble(), '10:01 了！<i>站会</i>');
    assert.equal((await s.pet("pet.calls.filter(([c]) => c === 'triggerJump').length")) > 0, true);

    await s.page.click('#pomo-details summary');
    await s.page.fill('#pomo-minutes-input', '999');
    await s.page.press('#pomo-minutes-input', 'Tab');
    assert.equal(await s.page.inputValue('#pomo-minutes-input'), '360');
    await s.page.click('#btn-pomo-minus');
    await s.page.click('#btn-pomo-minus');
    assert.equal(await s.page.textContent('#pomo-display'), '300:00');
    await s.page.click('#btn-pomo-start');
    assert.equal(await s.pet('pet.mode'), 'typing');
    await s.run(61000);
    assert.equal(await s.page.textContent('#pomo-display'), '298:59');
    await s.page.click('#btn-pomo-start');
    assert.equal((await s.page.textContent('#btn-pomo-start')).trim(), '继续专注');
    await s.page.click('#btn-pomo-reset');
    assert.equal(await s.page.textContent('#pomo-display'), '300:00');
    assert.equal(JSON.parse(await s.storedState()).pomoMinutes, 300);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('the calendar card: bind, the agenda as text with day labels, rebind shows the form with the user name', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false } });
  try {
    await s.run(7000);
    await openAssistant(s);
    await s.page.click('#feishu-cal-details summary');
    assert.equal(await s.page.textContent('#feishu-status-form'), '未同步');
    // The host's answer: one calendar, XML-escaped, with a meeting today at 14:00 and one tomorrow.
    await s.page.evaluate(() => {
      const ics = [
        'BEGIN:VCALENDAR',
        'BEGIN:VEVENT',
        'DTSTART:20260302T140000',
        'SUMMARY:&lt;img src=x onerror=alert(1)&gt; 评审',
        'END:VEVENT',
        'BEGIN:VEVENT',
        'DTSTART:20260303T093000',
        'SUMMARY:周会',
        'END:VEVENT',
        'END:VCALENDAR',
      ].join('&#13;\n');
      window.tafuDesktop.syncFeishuCaldav = async (user, pass) => {
        window.__synced = [user, pass];
        return { ics: `<cal:calendar-data>${ics}</cal:calendar-data>`, error: '' };
      };
    });
    await s.page.fill('#feishu-user-input', 'alice');
    await s.page.fill('#feishu-pass-input', 'pw');
    await s.page.click('#btn-feishu-sync');
    await s.run(50);
    assert.deepEqual(await s.page.evaluate(() => window.__synced), ['alice', 'pw']);
    assert.equal(await s.page.isVisible('#feishu-bound-view'), true);
    assert.equal(await s.page.textContent('#feishu-status'), '未来 3 日共 2 条日程 · 会前 5 分钟提醒');
    assert.deepEqual(await texts(s, '#feishu-agenda li'), [
      '今天 14:00<img src=x onerror=alert(1)> 评审',
      '明天 09:30周会',
    ]);
    assert.equal(await s.page.$$eval('#feishu-agenda img', (l) => l.length), 0);
    assert.equal(await s.page.textContent('#feishu-cal-title'), '飞书日历');
    assert.match(await s.bubble(), /^飞书日历已同步！接下来有「<img src=x onerror=alert\(1\)> 评审」（今天 14:00）～$/);
    await s.page.click('#btn-feishu-rebind');
    assert.equal(await s.page.isVisible('#feishu-bind-view'), true);
    assert.equal(await s.page.inputValue('#feishu-user-input'), 'alice');
    assert.equal(await s.page.inputValue('#feishu-pass-input'), '', 'the password is never shown');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});
