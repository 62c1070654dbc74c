// The chat's test context: fakeApp with the real work tools behind `app.features`, a tiny document
// for the chat panel's elements, and a record of what the shell was asked to do.
import { fakeApp } from './fakes.mjs';
import { addTodo, deleteTodo } from '../../../web/assistant/todos.js';
import { addCustomReminder, deleteReminder } from '../../../web/assistant/reminders.js';
import { applyPomoMinutes, togglePomo, pomoRunning, pomoOf } from '../../../web/assistant/pomo.js';

// Just enough of an element: class list, children, text set as text, listeners, removal.
class FakeElement {
  constructor(tag, doc) {
    this.tagName = tag.toUpperCase();
    this.doc = doc;
    this.children = [];
    this.parent = null;
    this.value = '';
    this.classes = new Set();
    this.listeners = {};
    this.ownText = '';
    this.scrollTop = 0;
  }
  get className() {
    return [...this.classes].join(' ');
  }
  set className(v) {
    this.classes = new Set(String(v).split(/\s+/).filter(Boolean));
  }
  get classList() {
    const c = this.classes;
    return {
      add: (n) => c.add(n),
      remove: (n) => c.delete(n),
      contains: (n) => c.has(n),
      toggle: (n, on = !c.has(n)) => (on ? c.add(n) : c.delete(n), on),
    };
  }
  // Markup is never parsed: the text is kept as it is, and only text.
  set textContent(v) {
    this.ownText = String(v);
    this.children = [];
  }
  get textContent() {
    return this.ownText + this.children.map((c) => c.textContent).join('');
  }
  get scrollHeight() {
    return 1000 + this.children.length;
  }
  appendChild(child) {
    child.parent = this;
    this.children.push(child);
    return child;
  }
  replaceWith(other) {
    if (!this.parent) return;
    const at = this.parent.children.indexOf(this);
    other.parent = this.parent;
    this.parent.children[at] = other;
    this.parent = null;
  }
  remove() {
    if (!this.parent) return;
    this.parent.children = this.parent.children.filter((c) => c !== this);
    this.parent = null;
  }
  addEventListener(type, fn) {
    (this.listeners[type] ||= []).push(fn);
  }
  focus() {
    this.doc.focused = this;
  }
}

/** An app whose document holds the chat panel (hidden unless `open`) with its list and field. */
export function chatApp({ state = {}, open = true, now = new Date(2026, 11, 14, 10, 0).getTime() } = {}) {
  const doc = { focused: null };
  const els = new Map();
  const make = (id, tag = 'div') => {
    const el = new FakeElement(tag, doc);
    el.id = id;
    els.set(id, el);
    return el;
  };
  const panel = make('panel-chat');
  if (!open) panel.classList.add('hidden');
  make('chat-messages');
  make('chat-input', 'input');
  Object.assign(doc, {
    getElementById: (id) => els.get(id) || null,
    createElement: (tag) => new FakeElement(tag, doc),
    querySelector: () => null,
    querySelectorAll: () => [],
  });

  const app = fakeApp({ now, state: { todos: [], customReminders: [], userMemories: [], ...state } });
  app.doc = doc;
  app.win = { navigator: { onLine: true } };
  const calls = [];
  app.calls = calls;
  app.pet.chatState = 'none';
  app.pet.accessories = {};
  app.pet.jiggle = (s) => calls.push(['jiggle', s]);
  app.togglePanel = (id) => {
    calls.push(['togglePanel', id]);
    const el = els.get(id);
    if (el) el.classList.toggle('hidden');
  };
  app.positionPanelBesidePet = (el) => calls.push(['position', el.id]);
  app.panels = { openPanel: (id) => calls.push(['openPanel', id]) };
  app.perform = (id) => calls.push(['perform', id]);
  Object.assign(app.features, {
    addTodo: (text) => addTodo(app, text),
    addCustomReminder: (spec) => addCustomReminder(app, spec),
    deleteTodo: (id) => deleteTodo(app, id),
    deleteReminder: (id) => deleteReminder(app, id),
    focusRunning: () => pomoRunning(app),
    applyPomoMinutes: (m) => applyPomoMinutes(app, m),
    startFocus: () => {
      if (!pomoRunning(app)) togglePomo(app);
    },
    applyOutfitPreset: (name) => calls.push(['preset', name]),
    clearOutfit: () => calls.push(['preset', 'clear']),
    isChatPanelOpen: () => !panel.classList.contains('hidden'),
  });
  return { app, doc, els, calls, pomo: () => ({ minutes: pomoOf(app).total / 60, running: pomoRunning(app) }) };
}

/** What the work tools hold now, as short strings. */
export function workEffects(app) {
  return [
    ...app.state.todos.map((t) => `todo:${t.text}`),
    ...app.state.customReminders.map((r) => `${r.type}:${r.time}:${r.text}`),
  ];
}

/** The bubbles of the panel as [class, text]. */
export function bubbles(els) {
  return els.get('chat-messages').children.map((b) => [b.className, b.textContent]);
}
