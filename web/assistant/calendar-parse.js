// The calendar's agenda from the CalDAV answer text: cleaning the XML-escaped calendar data, reading
// the VEVENT blocks, expanding recurring events into the window and the day labels. Recurrence rules
// and VTIMEZONE offsets are worked out by ical.js; the windows, bounds, dedupe and states are ours.
import ICAL from 'ical.js';

const DAY_MS = 86400000;
const HOUR_MS = 3600000;
const WEEKDAYS = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'];
// Only these repeat; any other FREQ (a yearly birthday) gives no occurrences at all.
const FREQS = new Set(['DAILY', 'WEEKLY', 'MONTHLY']);
// What one parse may cost, whatever the server sends: the iterator steps of all series together
// (about 0.2 s), shared out in two rounds so that runaway series cannot starve the others: first a
// few steps each, enough for an ordinary rule, then what is left among the series that needed more;
// the occurrences one series keeps (those not over yet, and the latest few that are); and the
// agenda's length.
const STEP_BUDGET = 50000;
const FIRST_STEPS_MIN = 16;
const FIRST_STEPS_MAX = 64;
const SERIES_STEPS_MAX = 5000;
const SERIES_KEPT = 100;
const SERIES_ENDED_KEPT = 24;
const MAX_EVENTS = 1000;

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

// The name alone, so that a Windows name such as "(UTC-05:00) Eastern Time (US & Canada)" or
// "GMT Standard Time" (London) is never taken for UTC.
const UTC_NAME = /^(Etc\/)?(UTC|GMT)$/i;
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
  const tzid = String(parametersOf(params).tzid ?? '').trim();
  if (!tzid) return null;
  if (zones.has(tzid)) return zones.get(tzid);
  if (UTC_NAME.test(tzid)) return 'UTC';
  return intlFormatter(tzid) ? tzid : null;
}

/**
 * A date or date-time value as {ms, wall, zone, date}: "Z" is UTC, a TZID its zone (unknown ones the
 * local wall clock), eight digits a local date. Null for anything else. The parameters are those of
 * a property line (see `propertyLine`), or their text as it follows the name (";TZID=...").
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
 * `bounds` limits the cost: `steps` iterator steps; `kept` occurrences at or after `endedBeforeMs`
 * (the first ones), besides at most `endedKept` before it (the latest ones). The steps taken are
 * written back as `bounds.used`, and `bounds.cut` says whether the steps ran out.
 */
export function expandRRuleInWindow(start, rrule, winStartMs, winEndMs, exDateSet = new Set(), bounds = {}) {
  bounds.used = 0;
  bounds.cut = false;
  const parts = new Map();
  for (const part of String(rrule || '').split(';')) {
    const eq = part.indexOf('=');
    if (eq > 0) parts.set(part.slice(0, eq).trim().toUpperCase(), part.slice(eq + 1).trim());
  }
  const freq = (parts.get('FREQ') || '').toUpperCase();
  if (!FREQS.has(freq)) return [];
  // UNTIL is applied here in milliseconds: "Z" is UTC; without it the wall clock of the series' own
  // zone (the local one for a floating series), so where the machine is cannot move the last
  // occurrence; a date counts through 23:59:59 of that day there.
  let endMs = winEndMs;
  if (parts.has('UNTIL')) {
    const until = readICSDate(parts.get('UNTIL'));
    if (until) {
      const lastSecond = until.date ? { ...until.wall, hour: 23, minute: 59, second: 59 } : until.wall;
      endMs = Math.min(endMs, until.zone === 'UTC' ? until.ms : wallToMs(lastSecond, start.zone));
    }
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
  const moved = skipAhead(start.wall, freq, parts, winStartMs);
  if (moved.periods > 0 && recur.count) recur.count -= moved.periods;
  if (recur.count !== null && recur.count <= 0) return [];
  if (moved.periods > 0 && freq === 'MONTHLY' && !parts.has('BYDAY') && !parts.has('BYMONTHDAY')) {
    recur.parts.BYMONTHDAY = [start.wall.day];
  }
  const limits = {
    steps: bounds.steps ?? SERIES_STEPS_MAX,
    kept: bounds.kept ?? Infinity,
    endedKept: bounds.endedKept ?? Infinity,
    endedBeforeMs: bounds.endedBeforeMs ?? -Infinity,
  };
  // ical.js refuses some rules only when it sets up or steps the iterator (a BYMONTHDAY in a weekly
  // rule, a week number out of range): such a series contributes nothing, the rest still shows.
  try {
    const iterator = recur.iterator(ICAL.Time.fromData({ ...moved.wall, isDate: false }));
    return occurrences(iterator, start, winStartMs, endMs, exDateSet, limits, bounds);
  } catch {
    return [];
  }
}

function occurrences(iterator, start, winStartMs, endMs, exDateSet, limits, bounds) {
  const ended = [];
  const kept = [];
  while (bounds.used < limits.steps && kept.length < limits.kept) {
    bounds.used++;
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
    if (ms < winStartMs || exDateSet.has(ms)) continue;
    if (ms >= limits.endedBeforeMs) kept.push(ms);
    else if (ended.push(ms) > limits.endedKept) ended.shift();
  }
  bounds.cut = bounds.used >= limits.steps;
  return ended.concat(kept);
}

/**
 * A series started long ago: its start moved on by whole periods to a period before the window,
 * so an old series costs a few steps, never decades of them. The moved start lies before the window,
 * so the iterator's first answer (the start itself) is never listed; a monthly start goes to the
 * 1st, with its day of the month kept by the caller as BYMONTHDAY. A series with COUNT moves only
 * when each period holds exactly one occurrence (daily or weekly, no BY parts), so the periods
 * passed over are the occurrences used up. Answers the start and the number of periods passed.
 */
function skipAhead(wall, freq, parts, winStartMs) {
  const stay = { wall, periods: 0 };
  if (parts.has('COUNT') && (freq === 'MONTHLY' || [...parts.keys()].some((k) => k.startsWith('BY')))) return stay;
  const interval = Math.max(1, parseInt(parts.get('INTERVAL'), 10) || 1);
  const at = (y, m, d) => ({ ...wall, year: y, month: m, day: d });
  const startDay = Date.UTC(wall.year, wall.month - 1, wall.day);
  if (freq === 'MONTHLY') {
    const win = new Date(winStartMs);
    const months = (win.getFullYear() - wall.year) * 12 + win.getMonth() + 1 - wall.month;
    const k = Math.floor(months / interval) - 1;
    if (k <= 0) return stay;
    const moved = new Date(Date.UTC(wall.year, wall.month - 1 + k * interval, 1));
    return { wall: at(moved.getUTCFullYear(), moved.getUTCMonth() + 1, 1), periods: k };
  }
  const periodDays = (freq === 'WEEKLY' ? 7 : 1) * interval;
  const k = Math.floor((winStartMs - startDay) / (periodDays * DAY_MS)) - 1;
  if (k <= 0) return stay;
  const moved = new Date(startDay + k * periodDays * DAY_MS);
  return { wall: at(moved.getUTCFullYear(), moved.getUTCMonth() + 1, moved.getUTCDate()), periods: k };
}

// ---- Blocks ----

// Property lines are split as RFC 5545 has it, by ical.js with no value types known, so every value
// stays the text it was: a ":" or ";" inside a quoted parameter value belongs to that value.
const RAW_LINES = { value: {}, param: {}, property: {}, propertyGroups: false };

/**
 * One property line as {params, type, value}: the parameters by lower-case name, the VALUE
 * parameter's type in lower case ("date", or "unknown" without one) and the raw value. A line whose
 * parameters do not parse (an unclosed quote) keeps the value after its first ":" and no parameters.
 */
export function propertyLine(line) {
  try {
    const [, params, type, value] = ICAL.parse.property(line, RAW_LINES);
    return { params, type, value: String(value ?? '') };
  } catch {
    const colon = line.indexOf(':');
    return { params: {}, type: 'unknown', value: colon < 0 ? '' : line.slice(colon + 1) };
  }
}

function parametersOf(params) {
  if (params && typeof params === 'object') return params;
  return params ? propertyLine(`X${params}:`).params : {};
}

function properties(block, name) {
  const found = [];
  for (const line of block.split('\n')) {
    if (!line.toUpperCase().startsWith(name)) continue;
    const rest = line.slice(name.length);
    if (rest !== '' && rest[0] !== ':' && rest[0] !== ';') continue;
    if (!rest.includes(':')) continue;
    const property = propertyLine(line.trimEnd());
    found.push({ ...property, value: property.value.trimEnd() });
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
  const allDay = (dtstart.type === 'date' || /^\d{8}$/.test(dtstart.value.trim())) && !/T\d{6}/.test(dtstart.value);
  const start = readICSDate(dtstart.value, dtstart.params, zones);
  if (!start) return null;
  const dtend = first(block, 'DTEND');
  const end = dtend ? readICSDate(dtend.value, dtend.params, zones) : null;
  const durationMs = end && end.ms > start.ms ? end.ms - start.ms : allDay ? DAY_MS : 0;
  // A whole-day span is a number of days: in milliseconds it would carry a 23- or 25-hour day of the
  // start to every occurrence.
  const dayNumber = (w) => Date.UTC(w.year, w.month - 1, w.day) / DAY_MS;
  const days = allDay ? Math.max(1, end && end.date ? dayNumber(end.wall) - dayNumber(start.wall) : 1) : 0;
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
    days,
    allDay,
    rrule: rrule ? rrule.value.trim() : '',
    exDates,
    isOverride: !!rid,
  };
}

// The end of one occurrence: whole days on from its local midnight, or its length on from its start.
function endOf(event, startMs) {
  if (!event.allDay) return startMs + event.durationMs;
  const d = new Date(startMs);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + event.days).getTime();
}

const notOver = (e, nowMs) => e.end.getTime() > nowMs || e.start.getTime() >= nowMs;

/**
 * The occurrences of every series (a recurring event that is no override), by event, within the
 * step budget: a first round of a few steps each, then a second that shares what is left among the
 * series whose steps ran out, each expanded again with its share.
 */
function expandAll(parsed, overrides, today, winStart, winEnd, nowMs) {
  const series = parsed.filter((e) => e.rrule && !e.isOverride);
  const found = new Map();
  let stepsLeft = STEP_BUDGET;
  const expand = (e, steps) => {
    // The longest an occurrence lasts (an hour more for a day that has one): one that started
    // before today by more than that is over, so the series need not step through it.
    const spanMs = e.allDay ? e.days * DAY_MS + HOUR_MS : e.durationMs;
    const excluded = new Set([...e.exDates, ...(overrides.get(e.uid) || [])]);
    const bounds = { steps, kept: SERIES_KEPT, endedKept: SERIES_ENDED_KEPT, endedBeforeMs: nowMs - spanMs };
    const from = Math.max(winStart, today - spanMs - HOUR_MS);
    found.set(e, expandRRuleInWindow(e.start, e.rrule, from, winEnd, excluded, bounds));
    stepsLeft -= bounds.used;
    return bounds.cut;
  };
  const first = Math.min(FIRST_STEPS_MAX, Math.max(FIRST_STEPS_MIN, Math.floor(STEP_BUDGET / (series.length || 1))));
  const hungry = [];
  for (const e of series) {
    if (stepsLeft <= 0) found.set(e, []);
    else if (expand(e, Math.min(first, stepsLeft))) hungry.push(e);
  }
  const share = Math.min(SERIES_STEPS_MAX, Math.floor(stepsLeft / (hungry.length || 1)));
  if (share > first) for (const e of hungry) if (stepsLeft >= share) expand(e, share);
  return found;
}

/**
 * The agenda events of the answer text at `nowMs`: inside the window, de-duplicated, by start, and
 * bounded (see the limits above): past `MAX_EVENTS` the ones over by now go first, then the latest.
 */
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
  const occurrences = expandAll(parsed, overrides, today, winStart, winEnd, nowMs);
  const seen = new Set();
  let events = [];
  for (const e of parsed) {
    const starts = occurrences.get(e) || (endOf(e, e.start.ms) >= today && e.start.ms <= winEnd ? [e.start.ms] : []);
    for (const s of starts) {
      const end = endOf(e, s);
      if ((end < today && s < today) || s > winEnd) continue;
      const id = `${s}_${e.title}`;
      if (seen.has(id)) continue;
      seen.add(id);
      events.push({ id, title: e.title, start: new Date(s), end: new Date(end), allDay: e.allDay });
    }
  }
  events.sort((a, b) => a.start - b.start);
  if (events.length > MAX_EVENTS) {
    const open = events.filter((e) => notOver(e, nowMs)).slice(0, MAX_EVENTS);
    const over = events.filter((e) => !notOver(e, nowMs));
    events = over.slice(over.length - (MAX_EVENTS - open.length)).concat(open);
    events.sort((a, b) => a.start - b.start);
  }
  return events;
}

/**
 * The events of the next `daysAhead` days still worth showing at `nowMs`. An event that ends at
 * today's midnight (yesterday's whole-day one) is over, even with `includeTodayEnded`.
 */
export function getUpcomingFeishuEvents(events, daysAhead = 3, includeTodayEnded = false, nowMs = Date.now()) {
  const today = startOfToday(nowMs);
  const end = getFeishuWindowEndMs(daysAhead, nowMs);
  return events
    .filter((e) => e.start.getTime() <= end)
    .filter((e) => {
      const s = e.start.getTime();
      const t = e.end.getTime();
      if (includeTodayEnded) return t > today || s >= today;
      if (e.allDay) return t > today;
      return t > nowMs || nowMs - s < 15 * 60000;
    });
}

/**
 * At most `limit` of the sorted `events`, one run of them: from a few that are over just before the
 * first one not over at `nowMs`, so a crowded day still shows what is on now and next.
 */
export function nearNow(events, nowMs, limit) {
  if (events.length <= limit) return events;
  const firstOpen = events.findIndex((e) => notOver(e, nowMs));
  const open = firstOpen < 0 ? events.length : firstOpen;
  const from = Math.max(0, Math.min(open - 3, events.length - limit));
  return events.slice(from, from + limit);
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
