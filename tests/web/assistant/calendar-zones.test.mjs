// Calendars as real servers write their zones, read on a machine whose own zone keeps daylight
// saving and differs from every series' zone, so a time read in the wrong zone shows.
process.env.TZ = 'Europe/Berlin';

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { parseICSText, getUpcomingFeishuEvents, formatDayPrefix } from '../../../web/assistant/calendar-parse.js';
import { buildTafuSystemPrompt } from '../../../web/assistant/persona.js';
import { checkMeetingAlerts } from '../../../web/assistant/calendar.js';
import { fakeApp } from './fakes.mjs';

// Monday 14 December 2026, 09:00 in Berlin (08:00 UTC).
const at = (day, h, m = 0) => new Date(2026, 11, day, h, m).getTime();
const NOW = at(14, 9);
const labels = (events, now = NOW) => events.map((e) => `${formatDayPrefix(e.start, e.allDay, false, now)} ${e.title}`);
const upcoming = (text, now = NOW) => labels(getUpcomingFeishuEvents(parseICSText(text, now), 3, false, now), now);
const vcalendar = (...lines) => ['BEGIN:VCALENDAR', 'VERSION:2.0', ...lines, 'END:VCALENDAR'].join('\r\n');
const vevent = (...lines) => ['BEGIN:VEVENT', ...lines, 'END:VEVENT'].join('\r\n');

test('Windows zone names: a quoted TZID with ":" keeps its VTIMEZONE; without one it is the local clock, never UTC', () => {
  const exchange = readFileSync(new URL('./fixtures/exchange-windows-zones.ics', import.meta.url), 'utf8');
  // Bangkok 16:00 is 10:00 in Berlin (its Wednesday is excluded in the same quoted zone);
  // New York 08:00 in winter is 14:00.
  assert.deepEqual(upcoming(exchange), ['今天 10:00 曼谷周会', '今天 14:00 纽约评审']);
  // The meeting alert comes five minutes before the real start, not at the wall clock of the name.
  const app = fakeApp({ now: at(14, 9, 50) });
  app.calendar = { events: parseICSText(exchange, NOW), alerted: new Set(), bound: true };
  const alerted = [];
  for (const minute of [50, 56, 57, 58]) {
    app.clock.jump(at(14, 9, minute) - app.clock.now());
    checkMeetingAlerts(app);
    alerted.push(app.said.map((s) => `${s.text.match(/\d+ 分钟/)[0]} ${s.values.title}`));
  }
  assert.deepEqual(alerted.at(0), [], 'ten minutes before: nothing yet');
  assert.deepEqual(alerted.at(-1), ['4 分钟 曼谷周会'], 'once, about five minutes before 10:00');

  const windowsName = '"(UTC-05:00) Eastern Time (US & Canada)"';
  const noZoneData = vcalendar(vevent(`DTSTART;TZID=${windowsName}:20261214T110000`, 'SUMMARY:无时区数据'));
  assert.deepEqual(upcoming(noZoneData), ['今天 11:00 无时区数据'], 'read as the local wall clock, not as UTC');

  const utcNames = vcalendar(
    vevent('DTSTART;TZID="UTC":20261214T110000', 'SUMMARY:协调世界时'),
    vevent('DTSTART;TZID=Etc/GMT:20261214T120000', 'SUMMARY:格林尼治'),
  );
  assert.deepEqual(upcoming(utcNames), ['今天 12:00 协调世界时', '今天 13:00 格林尼治']);
});

test('an UNTIL without "Z" is read in the series’ own zone, dates through the end of that day there', () => {
  const text = vcalendar(
    // New York 09:00 is 15:00 in Berlin; the last one is today's.
    vevent(
      'UID:ny',
      'DTSTART;TZID=America/New_York:20261201T090000',
      'DTEND;TZID=America/New_York:20261201T093000',
      'RRULE:FREQ=DAILY;UNTIL=20261214T090000',
      'SUMMARY:纽约站会',
    ),
    // Los Angeles 20:00 is 05:00 the next day in Berlin; the last one is that of 14 December there
    // (today's, from the 13th, is over by now).
    vevent(
      'UID:la',
      'DTSTART;TZID=America/Los_Angeles:20261201T200000',
      'DTEND;TZID=America/Los_Angeles:20261201T203000',
      'RRULE:FREQ=DAILY;UNTIL=20261214',
      'SUMMARY:洛杉矶晚会',
    ),
    // With "Z" it stays UTC: today's, at 14:00 UTC, is after 13:00 UTC.
    vevent(
      'UID:ny-z',
      'DTSTART;TZID=America/New_York:20261201T090000',
      'RRULE:FREQ=DAILY;UNTIL=20261214T130000Z',
      'SUMMARY:已截止',
    ),
  );
  assert.deepEqual(upcoming(text), ['今天 15:00 纽约站会', '明天 05:00 洛杉矶晚会']);
});

test('whole-day spans count in days: a series that starts on the 25-hour day keeps one-day occurrences', () => {
  // Berlin leaves summer time on 25 October 2026: that day has 25 hours.
  const text = vcalendar(
    vevent('UID:water', 'DTSTART;VALUE=DATE:20261025', 'DTEND;VALUE=DATE:20261026', 'RRULE:FREQ=DAILY', 'SUMMARY:浇花'),
    vevent(
      'UID:trip',
      'DTSTART;VALUE=DATE:20261025',
      'DTEND;VALUE=DATE:20261027',
      'RRULE:FREQ=WEEKLY;INTERVAL=1',
      'SUMMARY:两天',
    ),
  );
  const events = parseICSText(text, NOW);
  assert.deepEqual(labels(getUpcomingFeishuEvents(events, 3, false, NOW)), [
    '12/13(周日) 全天 两天',
    '今天 全天 浇花',
    '明天 全天 浇花',
    '后天 全天 浇花',
    '12/17(周四) 全天 浇花',
  ]);
  const today = events.find((e) => e.title === '浇花' && e.start.getTime() === at(14, 0));
  assert.equal(today.end.getTime(), at(15, 0), 'ends at the next midnight');
  const trip = events.find((e) => e.title === '两天');
  assert.equal(trip.end.getTime(), at(15, 0), 'a two-day span ends two midnights on');
});

test('the chat prompt: a whole-day event that ended at midnight is not in today’s list', () => {
  const text = vcalendar(
    vevent('UID:y', 'DTSTART;VALUE=DATE:20261213', 'DTEND;VALUE=DATE:20261214', 'SUMMARY:昨天全天'),
    vevent('UID:t', 'DTSTART;VALUE=DATE:20261214', 'DTEND;VALUE=DATE:20261215', 'SUMMARY:今天全天'),
    vevent('UID:late', 'DTSTART:20261213T230000', 'DTEND:20261214T000000', 'SUMMARY:昨晚加班'),
    vevent('UID:m', 'DTSTART:20261214T080000', 'DTEND:20261214T083000', 'SUMMARY:早会'),
  );
  const app = fakeApp({ now: NOW, state: { todos: [], feishuCaldavUser: 'me', feishuCaldavPass: 'pw' } });
  app.calendar = { events: parseICSText(text, NOW), alerted: new Set(), bound: true };
  const line = buildTafuSystemPrompt(app, null)
    .split('\n')
    .find((l) => l.startsWith('飞书日历已绑定'));
  assert.equal(
    line.split('；未来')[0],
    '飞书日历已绑定：今日全部日程（含已结束/进行中，共 2 项）：今天(周一) 全天 今天全天；今天(周一) 08:00 早会[已结束]',
  );
});
