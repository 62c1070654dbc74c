// The Feishu calendar card: binding, syncing through the host's CalDAV command at start, every 10
// minutes and on demand, the agenda list, and the meeting alerts five minutes ahead. Syncs other than
// the bind button's use the stored credentials; the password lives in the secret store only.
import { parseICSText, getUpcomingFeishuEvents, formatDayPrefix } from './calendar-parse.js';
import { checkAddress, ADDRESS_RULE_LINE } from './address-rule.js';
import { remind } from '../shell/desktop-notify.js';
import { dropBidiControls } from './outside-text.js';

const FIRST_SYNC_MS = 3500;
const SYNC_EVERY_MS = 10 * 60000;
const ALERT_EVERY_MS = 20000;
const ALERT_MINUTES = 5.2;
const LIST_MAX = 14;
const CREDENTIALS_ERROR = '用户名或专属密码不正确';

const STATUS = {
  missing: '请填写飞书 CalDAV 用户名和专属密码',
  syncing: '正在同步飞书日历...',
  preview: '浏览器预览受跨域限制，请在桌面端安装后同步',
  synced: '已同步 · 会前 5 分钟提醒',
  unreachable: '同步失败：无法连接飞书日历服务器，先显示上次的日程',
  unreachableOwn: '同步失败：无法连接日历服务器，先显示上次的日程',
  badServer: '同步失败：服务器' + ADDRESS_RULE_LINE.replace(/^接口/, ''),
};

/** The calendar's page-lifetime data. */
export function calendarOf(app) {
  if (!app.calendar) app.calendar = { events: [], alerted: new Set(), bound: false };
  return app.calendar;
}

const el = (app, id) => app.doc.getElementById(id);
const storedUser = (app) => String(app.state.feishuCaldavUser || '').trim();
const storedPass = (app) => String(app.state.feishuCaldavPass || '').trim();
// The user's own CalDAV server, "" for the built-in one.
const storedServer = (app) => String(app.state.caldavServer || '').trim();
export const isBound = (app) => storedUser(app) !== '' && storedPass(app) !== '';

function setStatus(app, text) {
  for (const id of ['feishu-status-form', 'feishu-status']) {
    const line = el(app, id);
    if (line) line.textContent = text;
  }
}

function showView(app, bound) {
  const form = el(app, 'feishu-bind-view');
  const view = el(app, 'feishu-bound-view');
  if (form) form.classList.toggle('hidden', bound);
  if (view) view.classList.toggle('hidden', !bound);
  const title = el(app, 'feishu-cal-title');
  const name = storedServer(app) ? '日历' : '飞书日历';
  if (title) title.textContent = isBound(app) ? name : name + '（会前 5 分钟提醒）';
}

/** The events still worth showing (see `getUpcomingFeishuEvents` of the parser) at the page's now. */
export function upcoming(app, daysAhead = 3, includeTodayEnded = false) {
  return getUpcomingFeishuEvents(calendarOf(app).events, daysAhead, includeTodayEnded, app.clock.now());
}

export function renderAgenda(app) {
  const list = el(app, 'feishu-agenda');
  if (!list) return;
  list.replaceChildren();
  const now = app.clock.now();
  const shown = upcoming(app).slice(0, LIST_MAX);
  if (shown.length === 0) {
    const empty = app.doc.createElement('li');
    empty.className = 'agenda-empty';
    empty.textContent = '未来三日暂无日程，安心干活～';
    list.append(empty);
    return;
  }
  for (const e of shown) {
    const item = app.doc.createElement('li');
    item.className = 'agenda-item';
    const when = app.doc.createElement('span');
    when.className = 'agenda-when';
    when.textContent = formatDayPrefix(e.start, e.allDay, false, now);
    const title = app.doc.createElement('span');
    title.className = 'agenda-title';
    title.textContent = dropBidiControls(e.title);
    item.append(when, title);
    list.append(item);
  }
}

/** Takes a sync's answer text as the new agenda; `announce` has the pet tell the first event. */
export function applyICSText(app, text, announce) {
  const cal = calendarOf(app);
  cal.events = parseICSText(text, app.clock.now());
  showView(app, true);
  renderAgenda(app);
  const next = upcoming(app);
  setStatus(app, next.length > 0 ? `未来 3 日共 ${next.length} 条日程 · 会前 5 分钟提醒` : STATUS.synced);
  if (!announce) return;
  if (next.length > 0) {
    const e = next[0];
    const when = formatDayPrefix(e.start, e.allDay, false, app.clock.now());
    app.say('飞书日历已同步！接下来有「{title}」（' + when + '）～', 4400, { force: true, values: { title: e.title } });
  } else {
    app.say('飞书日历同步成功！未来三天暂无日程，安心干活～', 4400, { force: true });
  }
}

// Another server: the password kept belongs to the old one and goes, and so does its agenda.
function forgetAccount(app) {
  const cal = calendarOf(app);
  app.state.feishuCaldavPass = '';
  app.saveState();
  cal.events = [];
  renderAgenda(app);
}

/**
 * One sync. `binding` takes the credentials and the server from the card's fields and stores them
 * once the server answered as a calendar server and did not refuse them (a new server first drops
 * the password and agenda of the old one); otherwise the stored ones are used. `announce` is set for
 * a sync the user started. Answers "ok", "refused", "unreachable", "bad-server",
 * "failed", "missing", "stale" (the account changed meanwhile: the answer is dropped) or "preview".
 */
export async function syncFeishuCaldav(app, { announce = false, binding = false } = {}) {
  if (app.store && app.store.secretsReady) await app.store.secretsReady;
  const cal = calendarOf(app);
  const userField = el(app, 'feishu-user-input');
  const passField = el(app, 'feishu-pass-input');
  const serverField = el(app, 'feishu-server-input');
  const user = binding ? String(userField ? userField.value : '').trim() : storedUser(app);
  const pass = binding ? String(passField ? passField.value : '').trim() : storedPass(app);
  let server = binding ? String(serverField ? serverField.value : '').trim() : storedServer(app);
  if (!user || !pass) {
    if (announce) setStatus(app, STATUS.missing);
    return 'missing';
  }
  if (server !== '') {
    const checked = checkAddress(server);
    if (!checked.ok) {
      setStatus(app, STATUS.badServer);
      return 'bad-server';
    }
    server = checked.href;
  }
  setStatus(app, STATUS.syncing);
  const bridge = app.bridge;
  if (!bridge || typeof bridge.syncFeishuCaldav !== 'function') {
    setStatus(app, STATUS.preview);
    return 'preview';
  }
  if (binding && server !== storedServer(app)) forgetAccount(app);
  const seq = (cal.seq = (cal.seq || 0) + 1);
  const answer = (await bridge.syncFeishuCaldav(user, pass, server)) || {};
  // A later binding, or a sync of another account than the one now kept: this answer is not theirs.
  const changed = user !== storedUser(app) || pass !== storedPass(app) || server !== storedServer(app);
  if (binding ? seq !== cal.seq : changed) return 'stale';
  const error = typeof answer.error === 'string' ? answer.error : '';
  if (error === CREDENTIALS_ERROR) {
    setStatus(app, '同步失败：' + error);
    return 'refused';
  }
  if (error) {
    setStatus(app, '同步失败：' + error);
    return 'failed';
  }
  const text = typeof answer.ics === 'string' ? answer.ics : '';
  // No calendar server answered (every request failed): nothing is kept, and the agenda shown stays.
  if (answer.found === false || text.trim() === '') {
    setStatus(app, server ? STATUS.unreachableOwn : STATUS.unreachable);
    return 'unreachable';
  }
  if (binding) {
    app.state.feishuCaldavUser = user;
    app.state.feishuCaldavPass = pass;
    app.state.caldavServer = server;
    app.saveState();
    if (passField) passField.value = '';
    if (serverField) serverField.value = server;
  }
  applyICSText(app, text, announce);
  return 'ok';
}

/** The 20-second check: a timed meeting starting within 5.2 minutes is announced once. */
export function checkMeetingAlerts(app) {
  const cal = calendarOf(app);
  const now = app.clock.now();
  // A meeting that has begun is never announced again: its mark goes, so a pet that runs for weeks
  // keeps only the marks of meetings still ahead.
  for (const id of cal.alerted) {
    const e = cal.events.find((event) => event.id === id);
    if (!e || e.start.getTime() <= now) cal.alerted.delete(id);
  }
  for (const e of cal.events) {
    if (e.allDay || cal.alerted.has(e.id)) continue;
    const minutes = (e.start.getTime() - now) / 60000;
    if (minutes <= 0 || minutes > ALERT_MINUTES) continue;
    cal.alerted.add(e.id);
    if (app.pet && typeof app.pet.triggerJump === 'function') app.pet.triggerJump();
    const left = Math.max(1, Math.round(minutes));
    remind(app, 'meeting', `还有 ${left} 分钟要开会啦！「{title}」，{name}准备入会～`, 8200, {
      force: true,
      kind: 'reminder',
      values: { title: e.title },
    });
  }
}

export function startCalendar(app) {
  const { clock } = app;
  const click = (id, action) => {
    const b = el(app, id);
    if (b) b.addEventListener('click', action);
  };
  click('btn-feishu-sync', () => syncFeishuCaldav(app, { announce: true, binding: true }));
  click('btn-feishu-refresh', () => syncFeishuCaldav(app, { announce: true }));
  click('btn-feishu-rebind', () => {
    const user = el(app, 'feishu-user-input');
    if (user) user.value = storedUser(app);
    const server = el(app, 'feishu-server-input');
    if (server) server.value = storedServer(app);
    showView(app, false);
  });
  const ready = app.store && app.store.secretsReady ? app.store.secretsReady : Promise.resolve();
  ready.then(() => {
    const user = el(app, 'feishu-user-input');
    if (user) user.value = storedUser(app);
    const server = el(app, 'feishu-server-input');
    if (server) server.value = storedServer(app);
    if (!isBound(app)) return;
    showView(app, true);
    renderAgenda(app);
    clock.setTimeout(() => syncFeishuCaldav(app), FIRST_SYNC_MS);
  });
  clock.setInterval(() => {
    if (isBound(app)) syncFeishuCaldav(app);
  }, SYNC_EVERY_MS);
  clock.setInterval(() => checkMeetingAlerts(app), ALERT_EVERY_MS);
  Object.assign(app.features, {
    syncFeishuCaldav: (announce) => syncFeishuCaldav(app, { announce: !!announce }),
    getUpcomingFeishuEvents: (daysAhead = 3, includeTodayEnded = false) => upcoming(app, daysAhead, includeTodayEnded),
    formatDayPrefix: (date, allDay = false, withWeekday = false) =>
      formatDayPrefix(date, allDay, withWeekday, app.clock.now()),
  });
}
