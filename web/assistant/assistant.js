// The assistant panel's work tools: binds the daily report, the focus countdown and the reminder
// editor, starts their timers, and registers the entry points the chat's commands call.
import { renderTodos, addTodo, deleteTodo, checkinUnfinishedTodo, hourlyCheckin, copyReport } from './todos.js';
import {
  renderCustomReminders,
  addCustomReminder,
  deleteReminder,
  checkReminders,
  startReminderClocks,
  setReminderKind,
} from './reminders.js';
import { startCalendar } from './calendar.js';
import { startChat } from './chat.js';
import { startMystic } from './mystic.js';
import { startAiSettingsCard } from './ai-settings-card.js';
import { startUpdateChecker } from './update.js';
import { startVoice } from './voice.js';
import { startProactive } from './proactive.js';
import { renderPomo, applyPomoMinutes, togglePomo, resetPomo, pomoOf, pomoRunning } from './pomo.js';

const REMINDER_CHECK_MS = 15000;
const CHECKIN_EVERY_MS = 60 * 60000;

/** Enter in `field` does what `action` does, except while an input method is composing. */
function onEnter(field, action) {
  if (!field) return;
  field.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing || e.keyCode === 229) return;
    e.preventDefault();
    action();
  });
}

export function startAssistant(app) {
  const { doc, clock } = app;
  const el = (id) => doc.getElementById(id);
  const click = (id, action) => {
    const b = el(id);
    if (b) b.addEventListener('click', action);
  };

  click('btn-todo-add', () => addTodo(app));
  onEnter(el('todo-input'), () => addTodo(app));
  click('btn-todo-checkin', () => checkinUnfinishedTodo(app, true));
  click('btn-copy-report', () => copyReport(app));

  const minutes = el('pomo-minutes-input');
  if (minutes) {
    minutes.value = String(pomoOf(app).total / 60);
    minutes.addEventListener('change', () => applyPomoMinutes(app, minutes.value));
  }
  click('btn-pomo-minus', () => applyPomoMinutes(app, (Number(app.state.pomoMinutes) || 30) - 30));
  click('btn-pomo-plus', () => applyPomoMinutes(app, (Number(app.state.pomoMinutes) || 30) + 30));
  click('btn-pomo-start', () => togglePomo(app));
  click('btn-pomo-reset', () => resetPomo(app));

  for (const b of doc.querySelectorAll('#rem-kind-switch [data-kind]')) {
    b.addEventListener('click', () => setReminderKind(app, b.dataset.kind));
  }
  setReminderKind(app, 'daily');
  click('btn-rem-add', () => addCustomReminder(app));
  onEnter(el('rem-text-input'), () => addCustomReminder(app));

  startReminderClocks(app);
  renderTodos(app);
  renderCustomReminders(app);
  renderPomo(app);
  clock.setInterval(() => checkReminders(app), REMINDER_CHECK_MS);
  clock.setInterval(() => hourlyCheckin(app), CHECKIN_EVERY_MS);

  startCalendar(app);
  startChat(app);
  startMystic(app);
  startAiSettingsCard(app);
  startUpdateChecker(app);
  startVoice(app);
  startProactive(app);
  Object.assign(app.features, {
    addTodo: (text) => addTodo(app, text),
    addCustomReminder: (spec) => addCustomReminder(app, spec),
    // The undo under a chat reply's note takes back what its tag added.
    deleteTodo: (id) => deleteTodo(app, id),
    deleteReminder: (id) => deleteReminder(app, id),
    focusRunning: () => pomoRunning(app),
    checkinUnfinishedTodo: (force) => checkinUnfinishedTodo(app, force),
    applyPomoMinutes: (m) => applyPomoMinutes(app, m),
    // The chat's focus command presses the start button; a running countdown keeps running.
    startFocus: () => {
      if (!pomoRunning(app)) togglePomo(app);
    },
    unfinishedTodos: () => (Array.isArray(app.state.todos) ? app.state.todos.filter((t) => !t.done) : []),
  });
}
