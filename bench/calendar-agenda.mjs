// Cost of turning a CalDAV sync answer into the agenda: three calendars of 300 events each (a tenth
// of them recurring: daily, weekly with weekdays, monthly with an ordinal weekday, in their own
// zone), XML-escaped as the server sends them, parsed and expanded into the window, then filtered
// for the list. Runs in headless Chromium on the page's bundled parser.
//   node bench/calendar-agenda.mjs
// Prints the median and 95th percentile over 40 runs after 5 warm-up runs.
import { build } from 'esbuild';
import { launchBrowser } from '../tests/e2e/page/harness.mjs';

const RUNS = 40;
const WARMUP = 5;

const two = (n) => String(n).padStart(2, '0');
const stamp = (d) =>
  `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}T${two(d.getHours())}${two(d.getMinutes())}00`;
const RULES = ['FREQ=DAILY', 'FREQ=WEEKLY;BYDAY=MO,WE,FR', 'FREQ=MONTHLY;BYDAY=2TU', 'FREQ=WEEKLY;INTERVAL=2'];

function calendar(c, now) {
  const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0'];
  for (let i = 0; i < 300; i++) {
    const recurring = i % 10 === 0;
    // Singles spread over two months around now; series began up to two years ago.
    const offsetDays = recurring ? -((i * 7) % 730) : (i % 60) - 30;
    const start = new Date(now + offsetDays * 86400000);
    start.setHours(8 + (i % 10), (i % 4) * 15, 0, 0);
    const zone = i % 3 === 0 ? ';TZID=America/New_York' : '';
    lines.push('BEGIN:VEVENT', `UID:c${c}-e${i}`, `DTSTART${zone}:${stamp(start)}`);
    lines.push(`DTEND${zone}:${stamp(new Date(start.getTime() + 1800000))}`);
    if (recurring) lines.push(`RRULE:${RULES[(i / 10) % RULES.length]}`);
    lines.push(`SUMMARY:会议 ${c}-${i} R&D`, 'END:VEVENT');
  }
  lines.push('END:VCALENDAR');
  const escaped = lines.join('&#13;\n').replace(/&(?!#13;)/g, '&amp;');
  return `<d:response><d:propstat><d:prop><cal:calendar-data>${escaped}</cal:calendar-data></d:prop></d:propstat></d:response>`;
}

const bundle = await build({
  entryPoints: [new URL('../web/assistant/calendar-parse.js', import.meta.url).pathname],
  bundle: true,
  format: 'iife',
  globalName: 'calendarParse',
  write: false,
});
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
  const now = Date.now();
  const text = [0, 1, 2].map((c) => calendar(c, now)).join('\n');
  const result = await page.evaluate(
    ({ text, runs, warmup }) => {
      const { parseICSText, getUpcomingFeishuEvents } = window.calendarParse;
      const times = [];
      let listed = 0;
      for (let i = 0; i < runs + warmup; i++) {
        const t0 = performance.now();
        const events = parseICSText(text, Date.now());
        listed = getUpcomingFeishuEvents(events, 3, false, Date.now()).length;
        if (i >= warmup) times.push(performance.now() - t0);
      }
      times.sort((a, b) => a - b);
      return { median: times[times.length >> 1], p95: times[Math.floor(times.length * 0.95)], listed };
    },
    { text, runs: RUNS, warmup: WARMUP },
  );
  console.log(
    `3 × 300 events (${text.length} characters): median ${result.median.toFixed(1)} ms, ` +
      `p95 ${result.p95.toFixed(1)} ms, ${result.listed} events listed`,
  );
} finally {
  await browser.close();
}
