// What a calendar can make one parse cost: old series never step through the decades before the
// window, a series keeps a bounded number of occurrences around now, the agenda and the prompt's
// calendar line are bounded, and ordinary events beside runaway ones still show.
process.env.TZ = 'Europe/Berlin';

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseICSText, getUpcomingFeishuEvents, formatDayPrefix } from '../../../web/assistant/calendar-parse.js';
import { buildTafuSystemPrompt } from '../../../web/assistant/persona.js';
import { fakeApp } from './fakes.mjs';

// Monday 14 December 2026, 09:00 in Berlin.
const NOW = new Date(2026, 11, 14, 9, 0).getTime();
const vcalendar = (events) => ['BEGIN:VCALENDAR', 'VERSION:2.0', ...events, 'END:VCALENDAR'].join('\r\n');
const vevent = (...lines) => ['BEGIN:VEVENT', ...lines, 'END:VEVENT'].join('\r\n');
// One event resource of a CalDAV answer, XML-escaped as the server sends it.
const resource = (i, ics) =>
  `<d:response><d:href>/cal/${i}.ics</d:href><d:propstat><d:prop><cal:calendar-data>` +
  `${ics.replace(/&/g, '&amp;').replace(/\r\n/g, '&#13;\n')}</cal:calendar-data></d:prop></d:propstat></d:response>\n`;
const list = (n) => Array.from({ length: n }, (_, i) => i).join(',');
const everyMinute = (i) =>
  vevent(
    `UID:minute-${i}`,
    'DTSTART:19700101T000000',
    `RRULE:FREQ=DAILY;BYHOUR=${list(24)};BYMINUTE=${list(60)}`,
    `SUMMARY:每分钟 ${i}`,
  );
const standup = vevent('UID:standup', 'DTSTART:20260105T100000', 'RRULE:FREQ=DAILY', 'SUMMARY:站会');
const labels = (events) => events.map((e) => `${formatDayPrefix(e.start, e.allDay, false, NOW)} ${e.title}`);

function calendarLine(events) {
  const app = fakeApp({ now: NOW, state: { todos: [], feishuCaldavUser: 'me', feishuCaldavPass: 'pw' } });
  app.calendar = { events, alerted: new Set(), bound: true };
  return buildTafuSystemPrompt(app, null)
    .split('\n')
    .find((l) => l.startsWith('飞书日历已绑定'));
}

test('a thousand every-minute series since 1970: a bounded agenda and prompt line, the ordinary series still there', () => {
  const resources = Array.from({ length: 1000 }, (_, i) => resource(i, vcalendar([everyMinute(i)])));
  const text = resources.join('') + resource(1000, vcalendar([standup]));
  assert.ok(text.length > 380000, `${text.length} characters, the size of the calendar that froze the page`);
  const events = parseICSText(text, NOW);
  assert.ok(events.length <= 1000, `${events.length} events`);
  const upcoming = getUpcomingFeishuEvents(events, 3, false, NOW);
  assert.deepEqual(
    labels(upcoming.filter((e) => e.title === '站会')),
    ['今天 10:00 站会', '明天 10:00 站会', '后天 10:00 站会', '12/17(周四) 10:00 站会'],
    'the series after them is expanded whole',
  );
  const line = calendarLine(events);
  assert.ok(line.length < 2000, `${line.length} characters`);
});

test('one every-minute series alone keeps a bounded run around now; the prompt lists today near now', () => {
  const events = parseICSText(vcalendar([everyMinute(0)]), NOW);
  const starts = events.map((e) => formatDayPrefix(e.start, false, false, NOW));
  assert.equal(events.length, 124, 'the latest 24 that are over, then 100 from now on');
  assert.deepEqual(
    [starts[0], starts[23], starts[24], starts.at(-1)],
    ['今天 08:36', '今天 08:59', '今天 09:00', '今天 10:39'],
  );

  const line = calendarLine(events);
  const today = line.split('：')[2].split('；未来')[0].split('；');
  assert.match(line, /共 124 项）/, 'the count is the full one');
  assert.equal(today.length, 20);
  assert.deepEqual([today[0], today[3]], ['今天(周一) 08:57 每分钟 0', '今天(周一) 09:00 每分钟 0']);
});

test('an old series with COUNT is counted on, not stepped through: its last occurrence is today', () => {
  // 14 December 2026 is 24,454 days after 1 January 1960, and 964 fortnights after Monday 1 January
  // 1990: more occurrences than any series may step through.
  const text = vcalendar([
    vevent('UID:d', 'DTSTART:19600101T110000', 'RRULE:FREQ=DAILY;COUNT=24455', 'SUMMARY:日更'),
    vevent('UID:w', 'DTSTART:19900101T120000', 'RRULE:FREQ=WEEKLY;INTERVAL=2;COUNT=965', 'SUMMARY:双周'),
    // With BY parts the count cannot be worked out: the series stays bounded and shows nothing.
    vevent('UID:b', 'DTSTART:19900101T130000', 'RRULE:FREQ=DAILY;BYHOUR=13,14;COUNT=99999', 'SUMMARY:不可数'),
  ]);
  assert.deepEqual(labels(getUpcomingFeishuEvents(parseICSText(text, NOW), 3, false, NOW)), [
    '今天 11:00 日更',
    '今天 12:00 双周',
  ]);
  assert.deepEqual(parseICSText(text, NOW + 86400000), [], 'and none after it');
});

test('past the agenda’s length the events over by now go first, the latest of them kept', () => {
  const fiveMinutes = Array.from({ length: 12 }, (_, i) => i * 5).join(',');
  const series = (n) =>
    vcalendar(
      Array.from({ length: n }, (_, i) =>
        vevent(
          `UID:s${i}`,
          'DTSTART:20260105T000000',
          `RRULE:FREQ=DAILY;BYHOUR=${list(24)};BYMINUTE=${fiveMinutes}`,
          `SUMMARY:五分钟 ${i}`,
        ),
      ),
    );
  const over = (events) => events.filter((e) => e.start.getTime() < NOW);
  // Each keeps 24 that are over (07:00 to 08:55) and 100 from now on.
  const nine = parseICSText(series(9), NOW);
  assert.deepEqual([nine.length, over(nine).length], [1000, 100]);
  assert.equal(formatDayPrefix(over(nine)[0].start, false, false, NOW), '今天 08:00', 'the latest of those over');
  const thirty = parseICSText(series(30), NOW);
  assert.deepEqual([thirty.length, over(thirty).length], [1000, 0]);
  assert.equal(thirty.filter((e) => e.start.getTime() === NOW).length, 30, 'every series from now on');
});
