// The Feishu calendar card on the real host against radicale on loopback: two calendars with series,
// exclusions, overrides, all-day, zero-length and New York events; a refused password kept nowhere;
// a meeting alert once; and a server gone keeping the agenda shown.
process.env.TZ = 'Asia/Shanghai';

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createConnection, createServer } from 'node:net';
import { startDesktop, startHost, sleep, waitFor } from './harness.mjs';
import { formatDayPrefix } from '../../../web/assistant/calendar-parse.js';

// The test host takes its CalDAV base from TAFU_TEST_CALDAV_BASE; radicale listens there.
let port;

const two = (n) => String(n).padStart(2, '0');
const stamp = (d) =>
  `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}T${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
const dateOnly = (d) => stamp(d).slice(0, 8);
const SHANGHAI =
  'BEGIN:VTIMEZONE\r\nTZID:Asia/Shanghai\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0800\r\nTZOFFSETTO:+0800\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n';
const NEW_YORK =
  'BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n' +
  'BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\n' +
  'BEGIN:STANDARD\r\nDTSTART:20071104T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n';

let desktop;
let radicale = null;
let root;

function writeCalendar(name, files) {
  const dir = join(root, 'collections', 'collection-root', 'alice', name);
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, '.Radicale.props'), JSON.stringify({ tag: 'VCALENDAR', 'D:displayname': name }));
  for (const [uid, body] of Object.entries(files)) {
    writeFileSync(
      join(dir, uid + '.ics'),
      `BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//tafu tests//EN\r\n${body}END:VCALENDAR\r\n`,
    );
  }
}

const vevent = (uid, lines) =>
  `BEGIN:VEVENT\r\nUID:${uid}\r\nDTSTAMP:20250101T000000Z\r\n${lines.join('\r\n')}\r\nEND:VEVENT\r\n`;

function accepts() {
  return new Promise((resolve) => {
    const s = createConnection({ host: '127.0.0.1', port: Number(port) }, () => (s.destroy(), resolve(true)));
    s.on('error', () => resolve(false));
  });
}

async function startRadicale() {
  writeFileSync(join(root, 'users'), 'alice:s3cret\n');
  writeFileSync(
    join(root, 'config'),
    `[server]\nhosts = 127.0.0.1:${port}\n[auth]\ntype = htpasswd\nhtpasswd_filename = ${join(root, 'users')}\n` +
      `htpasswd_encryption = plain\ndelay = 0\n[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = ${join(root, 'collections')}\n` +
      '[web]\ntype = none\n[logging]\nlevel = error\n',
  );
  radicale = spawn('radicale', ['--config', join(root, 'config')], { stdio: 'ignore' });
  await waitFor(accepts, 'radicale to listen');
}

// The fixture around `now`; answers the agenda the card must list, as [day label, title].
function fixture(now) {
  const today = new Date(now);
  today.setHours(0, 0, 0, 0);
  const day = (d, h, m = 0) => new Date(today.getFullYear(), today.getMonth(), today.getDate() + d, h, m);
  // Times late enough in the day never to have passed, and early enough to stay inside the server's range.
  const slot = new Date(now + 2 * 3600000);
  const h = slot.getHours() < 3 ? 21 : Math.min(slot.getHours(), 21);
  const twoYearsAgo = day(-728, h); // a whole number of weeks back: the same weekday as today
  const soon = new Date(Math.ceil((now + 5 * 60000 + 10000) / 1000) * 1000);
  writeCalendar('work', {
    standup:
      SHANGHAI +
      vevent('standup', [
        `DTSTART;TZID=Asia/Shanghai:${stamp(twoYearsAgo)}`,
        'DURATION:PT30M',
        'RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR',
        'SUMMARY:站会 <b>R&D</b>',
      ]),
    'old-five': vevent('old-five', [
      `DTSTART:${stamp(day(-728, h, 30))}`,
      'DURATION:PT30M',
      'RRULE:FREQ=WEEKLY;COUNT=5',
      'SUMMARY:早已结束',
    ]),
    sync:
      vevent('sync', [
        `DTSTART:${stamp(day(-5, h, 15))}`,
        'DURATION:PT15M',
        'RRULE:FREQ=DAILY',
        `EXDATE:${stamp(day(1, h, 15))}`,
        'SUMMARY:晨会',
      ]) +
      vevent('sync', [
        `RECURRENCE-ID:${stamp(day(2, h, 15))}`,
        `DTSTART:${stamp(day(2, h - 2, 45))}`,
        'DURATION:PT15M',
        'SUMMARY:晨会（改期）',
      ]) +
      vevent('sync', [
        `RECURRENCE-ID:${stamp(day(3, h, 15))}`,
        'STATUS:CANCELLED',
        `DTSTART:${stamp(day(3, h, 15))}`,
        'DURATION:PT15M',
        'SUMMARY:晨会',
      ]),
    review: vevent('review', [`DTSTART:${stamp(soon)}`, 'DURATION:PT30M', 'SUMMARY:评审会']),
  });
  writeCalendar('home', {
    yesterday: vevent('yesterday', [
      `DTSTART;VALUE=DATE:${dateOnly(day(-1, 0))}`,
      `DTEND;VALUE=DATE:${dateOnly(day(0, 0))}`,
      'SUMMARY:昨天全天',
    ]),
    today: vevent('today', [
      `DTSTART;VALUE=DATE:${dateOnly(day(0, 0))}`,
      `DTEND;VALUE=DATE:${dateOnly(day(1, 0))}`,
      'SUMMARY:今天全天',
    ]),
    zero: vevent('zero', [`DTSTART:${stamp(day(1, h, 40))}`, `DTEND:${stamp(day(1, h, 40))}`, 'SUMMARY:零长度']),
    // 08:00 in New York on the day after tomorrow is 20:00 or 21:00 the same day in Shanghai.
    ny:
      NEW_YORK +
      vevent('ny', [`DTSTART;TZID=America/New_York:${stamp(day(2, 8))}`, 'DURATION:PT1H', 'SUMMARY:纽约评审']),
  });
  // What must be listed, worked out without the parser.
  const nyUtc =
    Date.UTC(today.getFullYear(), today.getMonth(), today.getDate() + 2, 8) +
    (isNewYorkSummer(day(2, 8)) ? 4 : 5) * 3600000;
  const expected = [
    [day(0, 0), true, '今天全天'],
    [soon, false, '评审会'],
    [new Date(nyUtc), false, '纽约评审'],
    [day(1, h, 40), false, '零长度'],
    [day(2, h - 2, 45), false, '晨会（改期）'],
  ];
  for (let d = 0; d <= 3; d++) {
    if ([1, 3, 5].includes(day(d, h).getDay())) expected.push([day(d, h), false, '站会 <b>R&D</b>']);
    if (d === 0) expected.push([day(0, h, 15), false, '晨会']);
  }
  expected.sort((a, b) => a[0] - b[0]);
  return expected.map(([d, allDay, title]) => [formatDayPrefix(d, allDay, false, now), title]);
}

function isNewYorkSummer(d) {
  const name = new Intl.DateTimeFormat('en-US', { timeZone: 'America/New_York', timeZoneName: 'short' }).format(d);
  return name.includes('EDT');
}

// A loopback port nobody listens on yet.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port: free } = server.address();
      server.close(() => resolve(free));
    });
    server.on('error', reject);
  });
}

before(async () => {
  port = await freePort();
  root = mkdtempSync(join(tmpdir(), 'tafu-radicale-'));
  desktop = await startDesktop({ width: 1280, height: 800 });
});
after(async () => {
  radicale?.kill('SIGTERM');
  await desktop?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

const value = (host, expr) => host.evaluate(`return ${expr}`);
const status = (host) => value(host, "document.getElementById('feishu-status-form').textContent");
const agenda = (host) =>
  value(
    host,
    "[...document.querySelectorAll('#feishu-agenda li')].map((li) => [...li.children].map((c) => c.textContent))",
  );

test('the calendar against radicale: refused password, the agenda, one meeting alert, a server gone', async () => {
  const data = mkdtempSync(join(root, 'data-'));
  let host = await startHost(desktop, {
    env: { XDG_DATA_HOME: data, TZ: 'Asia/Shanghai', TAFU_TEST_CALDAV_BASE: `http://127.0.0.1:${port}` },
  });
  try {
    // The keyring is shared with the other tests of this session: start from nothing stored.
    await host.invoke('write_secret', { name: 'feishuCaldavPass', value: '' });
    await host.stop();
    host = await startHost(desktop, {
      env: { XDG_DATA_HOME: data, TZ: 'Asia/Shanghai', TAFU_TEST_CALDAV_BASE: `http://127.0.0.1:${port}` },
    });
    const expected = fixture(Date.now());
    await startRadicale();
    // Every line the bubble shows, in order.
    await host.evaluate(
      "window.__said = []; new MutationObserver(() => window.__said.push(document.getElementById('speech-text').textContent)).observe(document.getElementById('speech-text'), { childList: true, characterData: true, subtree: true }); return null",
    );
    const bind = (pass) =>
      host.evaluate(
        `document.getElementById('feishu-user-input').value = 'alice';
         document.getElementById('feishu-pass-input').value = ${JSON.stringify(pass)};
         document.getElementById('btn-feishu-sync').click(); return null`,
      );

    await bind('wrong');
    await waitFor(
      async () => (await status(host)) === '同步失败：用户名或专属密码不正确',
      'the credentials line',
      20000,
    );
    assert.deepEqual(await host.invoke('read_secret', { name: 'feishuCaldavPass' }), { ok: true, value: '' });
    const stored = JSON.parse((await value(host, "localStorage.getItem('tafu_pet_state_v3')")) || '{}');
    assert.equal(stored.feishuCaldavUser || '', '', 'a refused user name is not kept either');

    await bind('s3cret');
    await waitFor(async () => /^未来 3 日共/.test(await status(host)), 'the agenda', 30000);
    assert.deepEqual(await agenda(host), expected);
    assert.equal(await value(host, "document.querySelectorAll('#feishu-agenda b').length"), 0, 'titles are text');
    assert.deepEqual(await host.invoke('read_secret', { name: 'feishuCaldavPass' }), { ok: true, value: 's3cret' });
    assert.equal(await value(host, "document.getElementById('feishu-pass-input').value"), '');

    const alerts = () => value(host, "window.__said.filter((t) => t.includes('评审会') && t.startsWith('还有'))");
    await waitFor(async () => (await alerts()).length > 0, 'the meeting alert', 40000);
    assert.match((await alerts())[0], /^还有 5 分钟要开会啦！「评审会」/);
    await host.evaluate("document.getElementById('btn-feishu-refresh').click(); return null");
    await sleep(25000); // past the next sync and the next check
    assert.equal((await alerts()).length, 1, 'announced once, not again after the next sync');

    radicale.kill('SIGTERM');
    await waitFor(async () => !(await accepts()), 'radicale to stop');
    const before = await agenda(host);
    await host.evaluate("document.getElementById('btn-feishu-refresh').click(); return null");
    await waitFor(async () => /^同步失败：无法连接/.test(await status(host)), 'the unreachable line', 30000);
    assert.deepEqual(await agenda(host), before, 'the agenda shown stays');
  } finally {
    await host.stop();
  }
});
