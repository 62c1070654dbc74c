// The daily report: the to-do list with its progress bar, the hourly check-in and the copied text report.
// Every function takes the shared context `app`; the chat's commands call the same ones.

import { dropBidiControls } from './outside-text.js';

/** The longest to-do text, in characters: a pasted page or a hostile reply cannot bloat the record. */
export const TODO_MAX_CHARS = 200;
const TOO_LONG = `这条待办太长啦（超过 ${TODO_MAX_CHARS} 字），精简一下再记吧～`;
const ALL_CLEAR = '今日战报全部清空！{name}今天也太猛了，准备下班碰杯！';
const CHECKIN_ALL_DONE = '今天战报全部完成啦，{name}可以安心摸会儿鱼！';
const COPIED = '今日战报已复制到剪贴板！';
const NOT_COPIED = '今日战报没能复制到剪贴板，再试一次吧～';
const COPIED_FEEDBACK_MS = 1500;

const todosOf = (app) => (Array.isArray(app.state.todos) ? app.state.todos : []);

/** The creation time as an id, moved on past any id in `list` so two items added in one millisecond differ. */
export function newId(nowMs, list) {
  return list.reduce((id, item) => (item.id >= id ? item.id + 1 : id), nowMs);
}

/** Done count, total count and the done share in whole percent (0 for an empty list). */
export function todoProgress(todos) {
  const total = todos.length;
  const done = todos.filter((t) => t.done).length;
  return { done, total, percent: total === 0 ? 0 : Math.round((done / total) * 100) };
}

/** The copied report: a header with the name and the zh-CN date, then one numbered line per to-do. */
export function reportText(todos, userName, nowMs) {
  const date = new Date(nowMs).toLocaleDateString('zh-CN');
  const name = typeof userName === 'string' && userName !== '' ? userName : '朋友';
  const lines = [`【${name} ${date} TODO】`];
  if (todos.length === 0) lines.push('1. 暂无待办');
  todos.forEach((t, i) => lines.push(`${i + 1}. ${t.text}${t.done ? '（已完成）' : ''}`));
  return lines.join('\n');
}

export function renderTodos(app) {
  const { doc } = app;
  const todos = todosOf(app);
  const progress = todoProgress(todos);
  const text = doc.getElementById('report-progress');
  if (text) text.textContent = `${progress.done}/${progress.total}`;
  const bar = doc.getElementById('report-bar');
  if (bar) bar.style.width = `${progress.percent}%`;
  const list = doc.getElementById('todo-list');
  if (!list) return;
  list.replaceChildren();
  for (const todo of todos) {
    const item = doc.createElement('li');
    item.className = 'todo-item' + (todo.done ? ' done' : '');
    item.dataset.id = String(todo.id);
    const box = doc.createElement('input');
    box.type = 'checkbox';
    box.checked = !!todo.done;
    box.addEventListener('change', () => setTodoDone(app, todo.id, box.checked));
    const label = doc.createElement('span');
    label.className = 'todo-text';
    label.textContent = dropBidiControls(todo.text);
    const remove = doc.createElement('button');
    remove.type = 'button';
    remove.className = 'item-delete';
    remove.title = '删除';
    remove.textContent = '✕';
    remove.addEventListener('click', () => deleteTodo(app, todo.id));
    item.append(box, label, remove);
    list.append(item);
  }
}

/**
 * Adds a to-do at the top: `text` when given (the chat's command), otherwise the field's text, which
 * is then cleared. Answers the new to-do, or null for an empty text.
 */
export function addTodo(app, text) {
  const field = app.doc.getElementById('todo-input');
  const fromField = text === undefined;
  const value = dropBidiControls(fromField ? (field ? field.value : '') : text).trim();
  if (!value) return null;
  if (Array.from(value).length > TODO_MAX_CHARS) {
    if (fromField) app.say(TOO_LONG, 3400, { force: true });
    return null;
  }
  if (!Array.isArray(app.state.todos)) app.state.todos = [];
  const todo = { id: newId(app.clock.now(), app.state.todos), text: value, done: false };
  app.state.todos.unshift(todo);
  if (fromField && field) field.value = '';
  app.saveState();
  renderTodos(app);
  app.say(app.dialogues().assistant?.todoAdd, 3400, { force: true, values: { todo: value } });
  return todo;
}

export function setTodoDone(app, id, done) {
  const todo = todosOf(app).find((t) => t.id === id);
  if (!todo) return;
  const became = !todo.done && done;
  todo.done = !!done;
  app.saveState();
  renderTodos(app);
  if (!became) return;
  if (app.pet && typeof app.pet.triggerJump === 'function') app.pet.triggerJump();
  if (todosOf(app).some((t) => !t.done)) {
    app.say(app.dialogues().assistant?.todoDone, 4000, { force: true, values: { todo: todo.text } });
  } else {
    app.say(ALL_CLEAR, 4800, { force: true });
  }
}

export function deleteTodo(app, id) {
  app.state.todos = todosOf(app).filter((t) => t.id !== id);
  app.saveState();
  renderTodos(app);
}

/** Asks about one unfinished to-do picked at random; with none left, only a forced call answers. */
export function checkinUnfinishedTodo(app, force = false) {
  const open = todosOf(app).filter((t) => !t.done);
  if (open.length === 0) {
    if (force) app.say(CHECKIN_ALL_DONE, 3600, { force: true });
    return;
  }
  const todo = open[Math.floor(app.random() * open.length)];
  app.say('{name}，「{todo}」做完了吗？搞定了记得来打个勾～', 5200, {
    force: !!force,
    kind: 'reminder',
    values: { todo: todo.text },
  });
}

/** The hourly check-in: quiet while the pet sleeps or skips rope. */
export function hourlyCheckin(app) {
  const pet = app.pet || {};
  if (pet.mode === 'sleep' || (pet.jr && pet.jr.active)) return;
  checkinUnfinishedTodo(app, false);
}

/**
 * Copies the report. Answers whether the clipboard took it; the pet says so only then. Without any
 * clipboard facility the text has nowhere to go, and the pet says it could not be copied.
 */
export async function copyReport(app, button = app.doc.getElementById('btn-copy-report')) {
  const text = reportText(todosOf(app), app.state.userName, app.clock.now());
  let copied = false;
  const clipboard = app.win && app.win.navigator && app.win.navigator.clipboard;
  if (clipboard && typeof clipboard.writeText === 'function') {
    try {
      await clipboard.writeText(text);
      copied = true;
    } catch {
      copied = false;
    }
  }
  if (copied && button) {
    const label = button.textContent;
    button.textContent = '已复制';
    button.disabled = true;
    app.clock.setTimeout(() => {
      button.textContent = label;
      button.disabled = false;
    }, COPIED_FEEDBACK_MS);
  }
  app.say(copied ? COPIED : NOT_COPIED, 3600, { force: true });
  return copied;
}
