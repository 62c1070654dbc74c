// User-editable reminders: daily at a wall-clock time, or repeating every N minutes. The fired-today
// keys and the last-fire times live for the page only (`app.reminderRuntime`), so intervals count from
// the page's start and a daily minute missed while the page was not running is not made up.

import { newId } from './todos.js';
import { remind } from '../shell/desktop-notify.js';
import { dropBidiControls } from './outside-text.js';

/** The longest reminder text, in characters. */
export const REMINDER_MAX_CHARS = 100;
const TOO_LONG = `这条提醒太长啦（超过 ${REMINDER_MAX_CHARS} 字），精简一下再记吧～`;
const DEFAULT_INTERVAL = 45;
const DEFAULT_DAILY_TIME = '19:30';

const two = (n) => String(n).padStart(2, '0');
export const hhmm = (date) => `${two(date.getHours())}:${two(date.getMinutes())}`;

/** The page-lifetime data of the reminders, made on first use. */
export function reminderRuntime(app) {
  if (!app.reminderRuntime) app.reminderRuntime = { firedToday: new Set(), lastFire: new Map() };
  return app.reminderRuntime;
}

const remindersOf = (app) => (Array.isArray(app.state.customReminders) ? app.state.customReminders : []);
const isEnabled = (r) => r.enabled !== false;
const isInterval = (r) => r.type === 'interval';

/** An interval reminder's minutes: 45 when missing or 0, at least 1. */
export function intervalMinutes(r) {
  const m = Number(r.minutes) || DEFAULT_INTERVAL;
  return Math.max(1, m);
}

/** A minutes field's value as an interval: 45 when not a number or 0, clamped to 1..480. */
export function clampIntervalField(value) {
  const m = parseInt(value, 10) || DEFAULT_INTERVAL;
  return Math.min(480, Math.max(1, m));
}

/** Every interval reminder counts from `nowMs` (the page's start). */
export function startReminderClocks(app, nowMs = app.clock.now()) {
  const { lastFire } = reminderRuntime(app);
  for (const r of remindersOf(app)) if (isInterval(r)) lastFire.set(r.id, nowMs);
}

/**
 * The 15-second check at `nowMs`: fires every enabled interval reminder whose interval has passed
 * since its last firing, and every enabled daily reminder of this minute not yet fired today.
 */
export function checkReminders(app, nowMs = app.clock.now()) {
  const { firedToday, lastFire } = reminderRuntime(app);
  const now = new Date(nowMs);
  const minute = hhmm(now);
  const day = `${now.getFullYear()}-${now.getMonth()}-${now.getDate()}`;
  for (const r of remindersOf(app)) {
    if (!isEnabled(r)) continue;
    if (isInterval(r)) {
      const last = lastFire.get(r.id);
      if (last === undefined || nowMs - last < intervalMinutes(r) * 60000) continue;
      lastFire.set(r.id, nowMs);
      jump(app);
      remind(app, 'reminder', '{name}，{text}', 6200, { force: true, kind: 'reminder', values: { text: r.text } });
    } else {
      const key = `${day}_custom_${r.id}_${r.time}`;
      if (r.time !== minute || firedToday.has(key)) continue;
      firedToday.add(key);
      if (String(r.text).includes('下班') && app.pet && typeof app.pet.setMode === 'function') {
        app.pet.setMode('offwork');
      }
      jump(app);
      remind(app, 'reminder', '{time} 了！{text}', 7200, {
        force: true,
        kind: 'reminder',
        values: { time: r.time, text: r.text },
      });
    }
  }
}

function jump(app) {
  if (app.pet && typeof app.pet.triggerJump === 'function') app.pet.triggerJump();
}

/**
 * Adds a reminder. `spec` (the chat's command) gives {type, time|minutes, text}; without it the
 * editor's fields are read and the text field cleared. Answers the reminder, or null for no text.
 */
export function addCustomReminder(app, spec) {
  const { doc } = app;
  const field = (id) => doc.getElementById(id);
  const fromEditor = spec === undefined;
  const textField = field('rem-text-input');
  const type = fromEditor ? currentKind(doc) : spec.type === 'interval' ? 'interval' : 'daily';
  const text = dropBidiControls(fromEditor ? (textField ? textField.value : '') : (spec.text ?? '')).trim();
  if (!text) return null;
  if (Array.from(text).length > REMINDER_MAX_CHARS) {
    if (fromEditor) app.say(TOO_LONG, 3400, { force: true });
    return null;
  }
  const nowMs = app.clock.now();
  if (!Array.isArray(app.state.customReminders)) app.state.customReminders = [];
  const id = newId(nowMs, app.state.customReminders);
  let reminder;
  if (type === 'interval') {
    const minutes = clampIntervalField(fromEditor ? field('rem-minutes-input')?.value : spec.minutes);
    reminder = { id, type, minutes, text, enabled: true };
    reminderRuntime(app).lastFire.set(reminder.id, nowMs);
    app.say(`记好啦！每隔 ${minutes} 分钟循环提醒{name}：{text}`, 3400, { force: true, values: { text } });
  } else {
    const time = (fromEditor ? field('rem-time-input')?.value : spec.time) || DEFAULT_DAILY_TIME;
    reminder = { id, type, time, text, enabled: true };
    app.say(`记好啦！每天 ${time} 提醒{name}：{text}`, 3400, { force: true, values: { text } });
  }
  app.state.customReminders.push(reminder);
  if (fromEditor && textField) textField.value = '';
  app.saveState();
  renderCustomReminders(app);
  return reminder;
}

export function setReminderEnabled(app, id, enabled) {
  const r = remindersOf(app).find((x) => x.id === id);
  if (!r) return;
  r.enabled = !!enabled;
  if (r.enabled && isInterval(r)) reminderRuntime(app).lastFire.set(r.id, app.clock.now());
  app.saveState();
  renderCustomReminders(app);
}

export function deleteReminder(app, id) {
  app.state.customReminders = remindersOf(app).filter((r) => r.id !== id);
  reminderRuntime(app).lastFire.delete(id);
  app.saveState();
  renderCustomReminders(app);
}

function currentKind(doc) {
  const chosen = doc.querySelector('#rem-kind-switch [data-kind].active');
  return chosen && chosen.dataset.kind === 'interval' ? 'interval' : 'daily';
}

/** Shows the time field for daily reminders and the minutes field for interval ones. */
export function setReminderKind(app, kind) {
  const { doc } = app;
  for (const b of doc.querySelectorAll('#rem-kind-switch [data-kind]')) {
    b.classList.toggle('active', b.dataset.kind === kind);
  }
  const daily = doc.getElementById('rem-daily-fields');
  const interval = doc.getElementById('rem-interval-fields');
  if (daily) daily.classList.toggle('hidden', kind === 'interval');
  if (interval) interval.classList.toggle('hidden', kind !== 'interval');
}

export function renderCustomReminders(app) {
  const { doc } = app;
  const all = remindersOf(app);
  for (const r of all) {
    if (r.enabled === undefined) r.enabled = true;
    if (!r.type) r.type = 'daily';
  }
  const list = doc.getElementById('custom-rem-list');
  if (!list) return;
  list.replaceChildren();
  const daily = all.filter((r) => !isInterval(r)).sort((a, b) => String(a.time).localeCompare(String(b.time)));
  const interval = all.filter(isInterval);
  const group = (label, items, badge) => {
    if (items.length === 0) return;
    const head = doc.createElement('li');
    head.className = 'rem-group-label';
    head.textContent = label;
    list.append(head);
    for (const r of items) list.append(reminderItem(app, r, badge(r)));
  };
  group('每天定时', daily, (r) => r.time);
  group('循环提醒', interval, (r) => `每${intervalMinutes(r)}分`);
}

function reminderItem(app, r, badgeText) {
  const { doc } = app;
  const item = doc.createElement('li');
  item.className = 'rem-item' + (r.enabled ? '' : ' done');
  item.dataset.id = String(r.id);
  const box = doc.createElement('input');
  box.type = 'checkbox';
  box.checked = !!r.enabled;
  box.addEventListener('change', () => setReminderEnabled(app, r.id, box.checked));
  const badge = doc.createElement('b');
  badge.className = 'rem-badge';
  badge.textContent = badgeText;
  const text = doc.createElement('span');
  text.className = 'rem-text';
  text.textContent = dropBidiControls(r.text);
  const remove = doc.createElement('button');
  remove.type = 'button';
  remove.className = 'item-delete';
  remove.title = '删除';
  remove.textContent = '✕';
  remove.addEventListener('click', () => deleteReminder(app, r.id));
  item.append(box, badge, text, remove);
  return item;
}
