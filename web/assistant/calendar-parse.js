// The calendar's agenda from the CalDAV answer text: cleaning the XML-escaped calendar data, reading
// the VEVENT blocks, expanding recurring events into the window and the day labels. Recurrence rules
// and VTIMEZONE offsets are worked out by ical.js; the windows, bounds, dedupe and states are ours.
import ICAL from 'ical.js';

const DAY_MS = 86400000;
const WEEKDAYS = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'];
// Only these repeat; any other FREQ (a yearly birthday) gives no occurrences at all.
const FREQS = new Set(['DAILY', 'WEEKLY', 'MONTHLY']);
// An upper bound on the occurrences visited per series, so a malformed rule cannot spin.
const MAX_STEPS = 20000;

/** Local midnight of the day of `nowMs`. */
export function startOfToday(nowMs) {
  const d = new Date(nowMs);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

/** 23:59:59.999 local on the day `daysAhead` days after the day of `nowMs`. */
export function getFeishuWindowEndMs(daysAhead = 3, nowMs = Date.now()) {
  const d = new Date(nowMs);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + daysAhead, 23, 59, 59, 999).getTime();
}

/**
 * The calendar text inside the server's answer: CDATA markers and carriage returns gone, line feeds
 * and the XML entities decoded ("&amp;" last, so "&amp;lt;" stays "&lt;"), lines unfolded and unindented.
 */
export function cleanCalendarText(text) {
  return String(text ?? '')
    .replace(/<!\[CDATA\[|\]\]>/g, '')
    .replace(/&#(?:13|x0?d);/gi, '')
    .replace(/&#(?:10|x0?a);/gi, '\n')
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&amp;/g, '&')
    .replace(/\r?\n[ \t]/g, '')
    .replace(/^[ \t]+/gm, '');
}

// ---- Time zones ----

const UTC_NAME = /(^|[^\w/])(Etc\/)?(UTC|GMT)\b/i;
const intlZones = new Map();

function intlFormatter(zone) {
  if (!intlZones.has(zone)) {
    let f;
    try {
      f = new Intl.DateTimeFormat('en-US', {
        timeZone: zone,
        hourCycle: 'h23',
        year: 'numeric',
        month: 'numeric',
        day: 'numeric',
        hour: 'numeric',
        minute: 'numeric',
        second: 'numeric',
      });
    } catch {
      f = null;
    }
    intlZones.set(zone, f);
  }
  return intlZones.get(zone);
}

function intlOffsetMs(format, ms) {
  const p = {};
  for (const { type, value } of format.formatToParts(new Date(ms))) p[type] = Number(value);
  return Date.UTC(p.year, p.month - 1, p.day, p.hour, p.minute, p.second) - Math.floor(ms / 1000) * 1000;
}

/**
 * Turns a wall-clock time into milliseconds for one zone: "UTC", a VTIMEZONE of the data (an
 * ICAL.Timezone), an IANA name the runtime knows, or null for the machine's local wall clock.
 */
export function wallToMs(w, zone) {
  if (zone === 'UTC') return Date.UTC(w.year, w.month - 1, w.day, w.hour, w.minute, w.second);
  if (zone instanceof ICAL.Timezone) {
    const t = ICAL.Time.fromData({ ...w, isDate: false });
    return Date.UTC(w.year, w.month - 1, w.day, w.hour, w.minute, w.second) - zone.utcOffset(t) * 1000;
  }
  if (typeof zone === 'string') {
    const format = intlFormatter(zone);
    const guess = Date.UTC(w.year, w.month - 1, w.day, w.hour, w.minute, w.second);
    let ms = guess - intlOffsetMs(format, guess);
    ms = guess - intlOffsetMs(format, ms);
    return ms;
  }
  return new Date(w.year, w.month - 1, w.day, w.hour, w.minute, w.second).getTime();
}

/** The zone a property's parameters name, given the VTIMEZONEs of the data (see `wallToMs`). */
export function zoneOf(params, zones = new Map()) {
  const m = /TZID=("?)([^;:"]*)\1/i.exec(params || '');
  if (!m) return null;
  const tzid = m[2].trim();
  if (zones.has(tzid)) return zones.get(tzid);
  if (UTC_NAME.test(tzid)) return 'UTC';
  return intlFormatter(tzid) ? tzid : null;
}

/**
 * A date or date-time value as {ms, wall, zone, date}: "Z" is UTC, a TZID its zone (unknown ones the
 * local wall clock), eight digits a local date. Null for anything else.
 */
export function readICSDate(raw, params = '', zones) {
  const text = String(raw ?? '').trim();
  const value = text.slice(text.lastIndexOf(':') + 1);
  let m = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})(Z?)$/.exec(value);
  if (m) {
    const wall = { year: +m[1], month: +m[2], day: +m[3], hour: +m[4], minute: +m[5], second: +m[6] };
    const zone = m[7] ? 'UTC' : zoneOf(params, zones);
    return { ms: wallToMs(wall, zone), wall, zone, date: false };
  }
  m = /^(\d{4})(\d{2})(\d{2})$/.exec(value);
  if (m) {
    const wall = { year: +m[1], month: +m[2], day: +m[3], hour: 0, minute: 0, second: 0 };
    return { ms: wallToMs(wall, null), wall, zone: null, date: true };
  }
  return null;
}

/** `readICSDate` as a Date, or null. */
export function parseICSDate(raw, params = '', zones) {
  const d = readICSDate(raw, params, zones);
  return d ? new Date(d.ms) : null;
}

// ---- Recurrence ----

/**
 * Occurrence start times (ms) of the series starting at `start` (a `readICSDate` result) inside
 * [winStartMs, winEndMs], without the excluded ones. Each occurrence keeps the start's wall-clock
 * time in the start's own zone. Only DAILY, WEEKLY and MONTHLY rules repeat.
 */
export function expandRRuleInWindow(start, rrule, winStartMs, winEndMs, exDateSet = new Set()) {
  const parts = new Map();
  for (const part of String(rrule || '').split(';')) {
    const eq = part.indexOf('=');
    if (eq > 0) parts.set(part.slice(0, eq).trim().toUpperCase(), part.slice(eq + 1).trim());
  }
  const freq = (parts.get('FREQ') || '').toUpperCase();
  if (!FREQS.has(freq)) return [];
  // UNTIL is applied here in milliseconds: "Z" is UTC, none local, a date counts through 23:59:59.
  let endMs = winEndMs;
  if (parts.has('UNTIL')) {
    const until = readICSDate(parts.get('UNTIL'));
    if (until) endMs = Math.min(endMs, until.date ? until.ms + DAY_MS - 1000 : until.ms);
    parts.delete('UNTIL');
  }
  if (start.ms > endMs) return [];
  // A count that is not a positive number allows no occurrence (the iterator would read 0 as no limit).
  if (parts.has('COUNT') && !(parseInt(parts.get('COUNT'), 10) > 0)) return [];
  let recur;
  try {
    recur = ICAL.Recur.fromString([...parts].map(([k, v]) => `${k}=${v}`).join(';'));
  } catch {
    return [];
  }
  const from = parts.has('COUNT') ? start.wall : skipAhead(start.wall, freq, parts, winStartMs);
  if (!from) return [];
  if (from !== start.wall && freq === 'MONTHLY' && !parts.has('BYDAY') && !parts.has('BYMONTHDAY')) {
    recur.parts.BYMONTHDAY = [start.wall.day];
  }
  // ical.js refuses some rules only when it sets up or steps the iterator (a BYMONTHDAY in a weekly
  // rule, a week number out of range): such a series contributes nothing, the rest still shows.
  try {
    return occurrences(
      recur.iterator(ICAL.Time.fromData({ ...from, isDate: false })),
      start,
      winStartMs,
      endMs,
      exDateSet,
    );
  } catch {
    return [];
  }
}

function occurrences(iterator, start, winStartMs, endMs, exDateSet) {
  const out = [];
  for (let i = 0; i < MAX_STEPS; i++) {
    const t = iterator.next();
    if (!t) break;
    // No zone is more than a day off UTC: wall clocks far from the window need no conversion.
    const rough = Date.UTC(t.year, t.month - 1, t.day, t.hour, t.minute, t.second);
    if (rough < winStartMs - DAY_MS) continue;
    if (rough > endMs + DAY_MS) break;
    const ms = wallToMs(
      { year: t.year, month: t.month, day: t.day, hour: t.hour, minute: t.minute, second: t.second },
      start.zone,
    );
    if (ms > endMs) break;
    if (ms >= winStartMs && !exDateSet.has(ms)) out.push(ms);
  }
  return out;
}

/**
 * A series without COUNT started long ago: its start moved on by whole periods to two periods before
 * the window, so an old series costs a few steps. The moved start lies before the window, so the
 * iterator's first answer (the start itself) is never listed; a monthly start goes to the 1st, with
 * its day of the month kept by the caller as BYMONTHDAY.
 */
function skipAhead(wall, freq, parts, winStartMs) {
  const interval = Math.max(1, parseInt(parts.get('INTERVAL'), 10) || 1);
  const at = (y, m, d) => ({ ...wall, year: y, month: m, day: d });
  const startDay = Date.UTC(wall.year, wall.month - 1, wall.day);
  if (freq === 'MONTHLY') {
    const win = new Date(winStartMs);
    const months = (win.getFullYear() - wall.year) * 12 + win.getMonth() + 1 - wall.month;
    const k = Math.floor(months / interval) - 2;
    if (k <= 0) return wall;
    const moved = new Date(Date.UTC(wall.year, wall.month - 1 + k * interval, 1));
    return at(moved.getUTCFullYear(), moved.getUTCMonth() + 1, 1);
  }
  const periodDays = (freq === 'WEEKLY' ? 7 : 1) * interval;
  const k = Math.floor((winStartMs - startDay) / (periodDays * DAY_MS)) - 2;
  if (k <= 0) return wall;
  const moved = new Date(startDay + k * periodDays * DAY_MS);
  return at(moved.getUTCFullYear(), moved.getUTCMonth() + 1, moved.getUTCDate());
}

// ---- Blocks ----

function properties(block, name) {
  const found = [];
  for (const line of block.split('\n')) {
    if (!line.toUpperCase().startsWith(name)) continue;
    const rest = line.slice(name.length);
    if (rest !== '' && rest[0] !== ':' && rest[0] !== ';') continue;
    const colon = rest.indexOf(':');
    if (colon < 0) continue;
    found.push({ params: rest.slice(0, colon), value: rest.slice(colon + 1).trimEnd() });
  }
  return found;
}

const first = (block, name) => properties(block, name)[0] || null;

function unescapeText(value) {
  return value
    .trim()
    .replace(/\\,/g, ',')
    .replace(/\\[nN]/g, ' ')
    .replace(/\\;/g, ';')
    .replace(/\\\\/g, '\\');
}

// Every VTIMEZONE of the text, by TZID, as ical.js zones (a malformed one is skipped).
function timezones(text) {
  const zones = new Map();
  for (const m of text.matchAll(/BEGIN:VTIMEZONE[\s\S]*?END:VTIMEZONE/g)) {
    try {
      const component = new ICAL.Component(ICAL.parse(`BEGIN:VCALENDAR\n${m[0]}\nEND:VCALENDAR`));
      const zone = new ICAL.Timezone(component.getFirstSubcomponent('vtimezone'));
      if (zone.tzid) zones.set(zone.tzid, zone);
    } catch {
      // Unreadable zone data: its events fall back to the IANA name or the local clock.
    }
  }
  return zones;
}

function readBlock(block, zones, overrides) {
  const status = first(block, 'STATUS');
  const cancelled = !!status && /CANCELLED/i.test(status.value);
  const uidProp = first(block, 'UID');
  const uid = uidProp ? uidProp.value.trim() : '';
  const rid = first(block, 'RECURRENCE-ID');
  if (rid && uid) {
    const at = readICSDate(rid.value, rid.params, zones);
    if (at) {
      if (!overrides.has(uid)) overrides.set(uid, new Set());
      overrides.get(uid).add(at.ms);
    }
  }
  if (cancelled) return null;
  const summary = first(block, 'SUMMARY');
  const dtstart = first(block, 'DTSTART');
  if (!summary || !summary.value.trim() || !dtstart || !dtstart.value.trim()) return null;
  const allDay =
    (/(^|;)VALUE=DATE(?![\w-])/i.test(dtstart.params) || /^\d{8}$/.test(dtstart.value.trim())) &&
    !/T\d{6}/.test(dtstart.value);
  const start = readICSDate(dtstart.value, dtstart.params, zones);
  if (!start) return null;
  const dtend = first(block, 'DTEND');
  const end = dtend ? readICSDate(dtend.value, dtend.params, zones) : null;
  const durationMs = end && end.ms > start.ms ? end.ms - start.ms : allDay ? DAY_MS : 0;
  const rrule = first(block, 'RRULE');
  const exDates = new Set();
  for (const ex of properties(block, 'EXDATE')) {
    for (const part of ex.value.split(',')) {
      const at = readICSDate(part, ex.params, zones);
      if (at) exDates.add(at.ms);
    }
  }
  return {
    uid,
    title: unescapeText(summary.value),
    start,
    durationMs,
    allDay,
    rrule: rrule ? rrule.value.trim() : '',
    exDates,
    isOverride: !!rid,
  };
}

/** The agenda events of the answer text at `nowMs`: inside the window, de-duplicated, by start. */
export function parseICSText(text, nowMs = Date.now()) {
  const clean = cleanCalendarText(text);
  const zones = timezones(clean);
  const overrides = new Map();
  const parsed = [];
  for (const chunk of clean.split('BEGIN:VEVENT').slice(1)) {
    const endAt = chunk.indexOf('END:VEVENT');
    const event = readBlock(endAt < 0 ? chunk : chunk.slice(0, endAt), zones, overrides);
    if (event) parsed.push(event);
  }
  const today = startOfToday(nowMs);
  const winStart = today - DAY_MS;
  const winEnd = getFeishuWindowEndMs(3, nowMs);
  const seen = new Set();
  const events = [];
  for (const e of parsed) {
    let starts;
    if (e.rrule && !e.isOverride) {
      const excluded = new Set([...e.exDates, ...(overrides.get(e.uid) || [])]);
      starts = expandRRuleInWindow(e.start, e.rrule, winStart, winEnd, excluded);
    } else {
      starts = e.start.ms + e.durationMs >= today && e.start.ms <= winEnd ? [e.start.ms] : [];
    }
    for (const s of starts) {
      const end = s + e.durationMs;
      if ((end < today && s < today) || s > winEnd) continue;
      const id = `${s}_${e.title}`;
      if (seen.has(id)) continue;
      seen.add(id);
      events.push({ id, title: e.title, start: new Date(s), end: new Date(end), allDay: e.allDay });
    }
  }
  return events.sort((a, b) => a.start - b.start);
}

/** The events of the next `daysAhead` days still worth showing at `nowMs`. */
export function getUpcomingFeishuEvents(events, daysAhead = 3, includeTodayEnded = false, nowMs = Date.now()) {
  const today = startOfToday(nowMs);
  const end = getFeishuWindowEndMs(daysAhead, nowMs);
  return events
    .filter((e) => e.start.getTime() <= end)
    .filter((e) => {
      const s = e.start.getTime();
      const t = e.end.getTime();
      if (includeTodayEnded) return t >= today || s >= today;
      if (e.allDay) return t > today;
      return t > nowMs || nowMs - s < 15 * 60000;
    });
}

/** "今天 09:30", "明天(周二) 全天", "3/9(周一) 14:00" and so on, relative to the day of `nowMs`. */
export function formatDayPrefix(date, allDay = false, withWeekday = false, nowMs = Date.now()) {
  const d = new Date(date);
  const midnight = new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  const diff = Math.round((midnight - startOfToday(nowMs)) / DAY_MS);
  const two = (n) => String(n).padStart(2, '0');
  const time = allDay ? '全天' : `${two(d.getHours())}:${two(d.getMinutes())}`;
  const weekday = `(${WEEKDAYS[d.getDay()]})`;
  const near = ['今天', '明天', '后天'][diff];
  if (near !== undefined && diff >= 0) return `${near}${withWeekday ? weekday : ''} ${time}`;
  return `${d.getMonth() + 1}/${d.getDate()}${weekday} ${time}`;
}
