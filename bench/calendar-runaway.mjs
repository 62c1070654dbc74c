// What a runaway calendar costs the page: 1,000 events, each a series that repeats every
// minute since 1970 (RRULE:FREQ=DAILY;BYHOUR=0,…,23;BYMINUTE=0,…,59), in one calendar as a CalDAV
// server sends it, and one ordinary daily series after them. In headless Chromium on the page's
// bundled parser and persona prompt: how long a sync holds the page (parse and expansion, then the
// agenda's filter), how long one chat's prompt takes and how long its calendar line is, how many
// agenda events there are, and the JavaScript heap the agenda keeps and the heap the parse needed.
//   node bench/calendar-runaway.mjs [events]
// Prints the median and the longest of 7 syncs after 2 warm-up ones.
import { build } from 'esbuild';
import { launchBrowser } from '../tests/e2e/page/harness.mjs';

const EVENTS = Number(process.argv[2]) || 1000;
const RUNS = 7;
const WARMUP = 2;

const list = (n) => Array.from({ length: n }, (_, i) => i).join(',');
const vevent = (...lines) => ['BEGIN:VEVENT', ...lines, 'END:VEVENT'];
const runaway = (i) =>
  vevent(
    `UID:minute-${i}`,
    'DTSTART:19700101T000000',
    `RRULE:FREQ=DAILY;BYHOUR=${list(24)};BYMINUTE=${list(60)}`,
    `SUMMARY:每分钟 ${i}`,
  );
const ics = [
  'BEGIN:VCALENDAR',
  'VERSION:2.0',
  ...Array.from({ length: EVENTS }, (_, i) => runaway(i)).flat(),
  ...vevent('UID:standup', 'DTSTART:20260105T100000', 'RRULE:FREQ=DAILY', 'SUMMARY:站会'),
  'END:VCALENDAR',
];
const text =
  '<d:multistatus xmlns:d="DAV:" xmlns:cal="urn:ietf:params:xml:ns:caldav"><d:response><d:href>/cal/</d:href>' +
  `<d:propstat><d:prop><cal:calendar-data>${ics.join('&#13;\n')}</cal:calendar-data></d:prop></d:propstat>` +
  '</d:response></d:multistatus>\n';

const web = new URL('../web/assistant/', import.meta.url).pathname;
const bundle = await build({
  stdin: {
    contents:
      "export { parseICSText, getUpcomingFeishuEvents } from './calendar-parse.js';\n" +
      "export { buildTafuSystemPrompt } from './persona.js';\n",
    resolveDir: web,
  },
  bundle: true,
  format: 'iife',
  globalName: 'calendar',
  write: false,
});

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
  const cdp = await page.context().newCDPSession(page);
  const heap = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const get = (name) => metrics.find((m) => m.name === name).value;
    return { used: get('JSHeapUsedSize'), total: get('JSHeapTotalSize') };
  };
  await cdp.send('Performance.enable');
  await page.evaluate((t) => (window.answer = t), text);
  await cdp.send('HeapProfiler.collectGarbage');
  const before = await heap();
  const syncs = [];
  let after = null;
  let peakTotal = 0;
  for (let i = 0; i < RUNS + WARMUP; i++) {
    const run = await page.evaluate(() => {
      const { parseICSText, getUpcomingFeishuEvents } = window.calendar;
      window.agenda = null;
      const t0 = performance.now();
      const events = parseICSText(window.answer, Date.now());
      const listed = getUpcomingFeishuEvents(events, 3, false, Date.now()).length;
      const ms = performance.now() - t0;
      window.agenda = events;
      return { ms, events: events.length, listed };
    });
    peakTotal = Math.max(peakTotal, (await heap()).total);
    if (i >= WARMUP) syncs.push(run);
    await cdp.send('HeapProfiler.collectGarbage');
    after = await heap();
  }
  const prompt = await page.evaluate(() => {
    const state = { todos: [], feishuCaldavUser: 'me', feishuCaldavPass: 'pw' };
    const app = {
      state,
      clock: { now: () => Date.now() },
      calendar: { events: window.agenda, alerted: new Set(), bound: true },
    };
    const t0 = performance.now();
    const text = window.calendar.buildTafuSystemPrompt(app, null);
    const ms = performance.now() - t0;
    const line = text.split('\n').find((l) => l.startsWith('飞书日历已绑定')) || '';
    return { ms, length: text.length, line: line.length };
  });
  const times = syncs.map((s) => s.ms).sort((a, b) => a - b);
  const mb = (bytes) => (bytes / 1048576).toFixed(1);
  console.log(
    `${EVENTS} every-minute series since 1970 and one daily series (${(Buffer.byteLength(text) / 1024).toFixed(0)} KB):`,
  );
  console.log(
    `  sync (parse, expansion, agenda filter) holds the page: median ${times[times.length >> 1].toFixed(0)} ms, ` +
      `longest ${times.at(-1).toFixed(0)} ms`,
  );
  console.log(`  agenda: ${syncs[0].events} events, ${syncs[0].listed} listed as upcoming`);
  console.log(
    `  chat prompt: ${prompt.ms.toFixed(1)} ms, ${prompt.length} characters, the calendar line ${prompt.line}`,
  );
  console.log(
    `  JS heap: ${mb(before.used)} MB with the answer text alone, ${mb(after.used)} MB keeping the agenda ` +
      `(after GC), heap size at most ${mb(peakTotal)} MB right after a parse`,
  );
} finally {
  await browser.close();
}
