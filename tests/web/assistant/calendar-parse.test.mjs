// The machine's zone is fixed so local wall clocks, UTC and New York differ.
process.env.TZ = 'Asia/Shanghai';

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  parseICSText,
  parseICSDate,
  expandRRuleInWindow,
  readICSDate,
  cleanCalendarText,
  getUpcomingFeishuEvents,
  formatDayPrefix,
} from '../../../web/assistant/calendar-parse.js';

const fixture = readFileSync(new URL('./fixtures/two-calendars.xml', import.meta.url), 'utf8');
// Monday 14 December 2026.
const at = (day, h, m = 0) => new Date(2026, 11, day, h, m).getTime();
const NOW = at(14, 9);
const shown = (events, now = NOW) => events.map((e) => `${formatDayPrefix(e.start, e.allDay, false, now)} ${e.title}`);

test('two calendars: series, exclusions, overrides, all-day, zero-length, another zone, dedupe', () => {
  const events = parseICSText(fixture, NOW);
  assert.deepEqual(shown(getUpcomingFeishuEvents(events, 3, false, NOW), NOW), [
    '今天 全天 今天全天',
    '今天 09:00 晨会',
    '今天 10:00 站会 R&D &lt;周&gt;',
    '今天 18:00 健身',
    '明天 18:00 健身',
    '明天 22:00 纽约评审',
    '后天 10:00 站会 R&D &lt;周&gt;',
    '后天 14:00 月度复盘',
    '后天 15:00 晨会（改到下午）',
    '12/17(周四) 16:00 一对一',
  ]);
  const yesterday = events.find((e) => e.title === '昨天全天');
  assert.ok(yesterday, 'yesterday all-day ends at midnight today: parsed, but not upcoming');
  assert.equal(events.filter((e) => e.title === '生日').length, 0, 'yearly never listed');
});

test('a zero-length event stays listed until 15 minutes after its start', () => {
  const events = parseICSText(fixture, at(14, 8, 50));
  const zero = (now) => getUpcomingFeishuEvents(events, 3, false, now).some((e) => e.title === '零长度');
  assert.deepEqual(
    [zero(at(14, 8, 50)), zero(at(14, 8, 54)), zero(at(14, 8, 55)), zero(at(14, 9, 0))],
    [true, true, false, false],
  );
});

test('dates: Z and UTC names are UTC, an unknown TZID the local clock, a known zone its own offset', () => {
  const cases = [
    // [raw, params, ISO]
    ['20260105T020000Z', '', '2026-01-05T02:00:00.000Z'],
    ['20260105T100000', ';TZID=Asia/Shanghai', '2026-01-05T02:00:00.000Z'],
    ['20260105T100000', ';TZID=Etc/GMT', '2026-01-05T10:00:00.000Z'],
    ['20260105T100000', ';TZID=Mars/Olympus', '2026-01-05T02:00:00.000Z'],
    ['20260705T100000', ';TZID=America/New_York', '2026-07-05T14:00:00.000Z'],
    ['20260105T100000', ';TZID="America/New_York"', '2026-01-05T15:00:00.000Z'],
    ['DTSTART:20260105', '', '2026-01-04T16:00:00.000Z'],
  ];
  for (const [raw, params, iso] of cases) assert.equal(parseICSDate(raw, params).toISOString(), iso, raw + params);
  for (const raw of ['2026-01-05', '20260105T1000', '']) assert.equal(parseICSDate(raw), null, raw);
});

test('recurrence: monthly with an ordinal weekday, the 31st, date-only UNTIL, other FREQs, refused rules', () => {
  const start = (raw) => readICSDate(raw);
  const days = (list) => list.map((ms) => new Date(ms).toDateString().slice(4, 10));
  const win = [new Date(2026, 0, 1).getTime(), new Date(2026, 7, 1).getTime()];
  const cases = [
    // [start, rule, expected days]
    [
      '20260113T100000',
      'FREQ=MONTHLY;BYDAY=2TU',
      ['Jan 13', 'Feb 10', 'Mar 10', 'Apr 14', 'May 12', 'Jun 09', 'Jul 14'],
    ],
    ['20260131T100000', 'FREQ=MONTHLY', ['Jan 31', 'Mar 31', 'May 31', 'Jul 31']],
    // Old series without COUNT are moved on near the window first; the dates must not change.
    ['20230131T100000', 'FREQ=MONTHLY', ['Jan 31', 'Mar 31', 'May 31', 'Jul 31']],
    ['20230110T100000', 'FREQ=MONTHLY;INTERVAL=3;BYDAY=2TU', ['Jan 13', 'Apr 14', 'Jul 14']],
    [
      '20230103T100000',
      'FREQ=WEEKLY;INTERVAL=4;BYDAY=TU',
      ['Jan 27', 'Feb 24', 'Mar 24', 'Apr 21', 'May 19', 'Jun 16', 'Jul 14'],
    ],
    ['20230101T100000', 'FREQ=DAILY;INTERVAL=100', ['Jan 05', 'Apr 15', 'Jul 24']],
    ['20260101T100000', 'FREQ=DAILY;INTERVAL=60;UNTIL=20260302', ['Jan 01', 'Mar 02']],
    ['20260101T100000', 'FREQ=WEEKLY;INTERVAL=13;COUNT=2', ['Jan 01', 'Apr 02']],
    ['20000101T100000', 'FREQ=YEARLY', []],
    ['20260101T100000', 'FREQ=HOURLY', []],
    ['20260101T100000', 'INTERVAL=2', []],
    // Rules the parser takes but its iterator refuses: that series alone shows nothing.
    ['20260105T100000', 'FREQ=WEEKLY;BYMONTHDAY=5', []],
    ['20260105T100000', 'FREQ=MONTHLY;BYDAY=7MO', []],
    ['20260101T100000', 'FREQ=DAILY;COUNT=0', []],
    ['20260101T100000', 'FREQ=DAILY;COUNT=x', []],
  ];
  for (const [s, rule, expected] of cases)
    assert.deepEqual(days(expandRRuleInWindow(start(s), rule, ...win)), expected, rule);
  const excluded = new Set([new Date(2026, 0, 2, 10).getTime()]);
  assert.deepEqual(days(expandRRuleInWindow(start('20260101T100000'), 'FREQ=DAILY;COUNT=3', ...win, excluded)), [
    'Jan 01',
    'Jan 03',
  ]);
});

test('cleaning: CDATA, carriage returns, "&amp;" decoded last, folded and indented lines', () => {
  assert.equal(
    cleanCalendarText('<![CDATA[SUMMARY:a&amp;lt;b&#x0D;&#xA;UID:1&#13;&#10;DTSTART:2]]>'),
    'SUMMARY:a&lt;b\nUID:1\nDTSTART:2',
  );
  assert.equal(cleanCalendarText('SUMMARY:long\r\n  title\n\tend'), 'SUMMARY:long titleend');
});

test('day labels: today, tomorrow, the day after with an optional weekday, other days by date', () => {
  const cases = [
    // [date, allDay, withWeekday, label]
    [at(14, 9, 5), false, false, '今天 09:05'],
    [at(15, 0), true, true, '明天(周二) 全天'],
    [at(16, 23, 59), false, true, '后天(周三) 23:59'],
    [at(17, 8), false, false, '12/17(周四) 08:00'],
    [at(13, 8), false, false, '12/13(周日) 08:00'],
  ];
  for (const [d, allDay, wd, label] of cases) assert.equal(formatDayPrefix(new Date(d), allDay, wd, NOW), label);
});
