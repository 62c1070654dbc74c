import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createKeyboardWanted, isTextField } from '../../../web/shell/keyboard-wanted.js';

// Elements with a tag, a parent and a class list; `blur` takes the document's focus away.
function element(doc, tagName, { type, editable = false, parent = null } = {}) {
  const classes = new Set();
  const el = {
    tagName,
    type,
    isContentEditable: editable,
    parentElement: parent,
    classList: { contains: (c) => classes.has(c), add: (c) => classes.add(c) },
    blur() {
      if (doc.activeElement === el) doc.moveFocus(null);
    },
  };
  return el;
}

// A document and window that record their listeners; the page's focus and the tasks run later are
// moved by hand. `sent` is what the host was told.
function setup() {
  const listeners = [];
  const on = (target) => (type, fn) => listeners.push({ target, type, fn });
  const later = [];
  let observer = null;
  const doc = {
    activeElement: null,
    focused: true,
    hasFocus: () => doc.focused,
    addEventListener: on('doc'),
    /** Moves the focus to `el` (or nowhere) with the events a browser sends. */
    moveFocus(el) {
      const from = doc.activeElement;
      if (from) fire('doc', 'focusout', { target: from, relatedTarget: el });
      doc.activeElement = el;
      if (el) fire('doc', 'focusin', { target: el, relatedTarget: from });
    },
  };
  const win = {
    addEventListener: on('win'),
    MutationObserver: class {
      constructor(callback) {
        observer = callback;
      }
      observe() {}
    },
  };
  function fire(target, type, event = {}) {
    for (const l of listeners) if (l.target === target && l.type === type) l.fn({ type, ...event });
  }
  const stage = element(doc, 'div');
  const panel = element(doc, 'section', { parent: stage });
  const field = element(doc, 'input', { type: 'text', parent: panel });
  const other = element(doc, 'textarea', { parent: panel });
  const button = element(doc, 'button', { parent: panel });
  const sent = [];
  const keyboard = createKeyboardWanted({ doc, win, stage, send: (w) => sent.push(w), later: (fn) => later.push(fn) });
  return {
    doc,
    keyboard,
    sent,
    field,
    other,
    button,
    panel,
    fire,
    runLater: () => later.splice(0).forEach((fn) => fn()),
    classChanged: () => observer([]),
    closePanel() {
      panel.classList.add('hidden');
      observer([]);
    },
  };
}

test('text fields are the inputs typed into, textareas and editable elements', () => {
  const doc = { moveFocus() {} };
  const cases = [
    ['an input without a type', element(doc, 'INPUT'), true],
    ['a text input', element(doc, 'input', { type: 'text' }), true],
    ['a password input', element(doc, 'INPUT', { type: 'password' }), true],
    ['a number input', element(doc, 'input', { type: 'number' }), true],
    ['a time input', element(doc, 'input', { type: 'time' }), true],
    ['a textarea', element(doc, 'TEXTAREA'), true],
    ['an editable div', element(doc, 'DIV', { editable: true }), true],
    ['a checkbox', element(doc, 'input', { type: 'checkbox' }), false],
    ['a range slider', element(doc, 'input', { type: 'range' }), false],
    ['a file picker', element(doc, 'input', { type: 'file' }), false],
    ['a button input', element(doc, 'input', { type: 'BUTTON' }), false],
    ['a button', element(doc, 'BUTTON'), false],
    ['a plain div', element(doc, 'DIV'), false],
    ['nothing', null, false],
  ];
  for (const [name, el, expected] of cases) assert.equal(isTextField(el), expected, name);
});

test('a focused field asks once; the focus moving on to another field sends nothing more', () => {
  const { doc, sent, field, other, runLater } = setup();
  doc.moveFocus(field);
  assert.deepEqual(sent, [true], 'the field asked');
  doc.moveFocus(other);
  runLater();
  doc.moveFocus(field);
  runLater();
  assert.deepEqual(sent, [true], 'only changes go out');
});

test('each way of being done gives the keyboard back', () => {
  const cases = [
    ['the focus moves to a button', (s) => (s.doc.moveFocus(s.button), s.runLater())],
    ['the field loses the focus with the page', (s) => ((s.doc.focused = false), s.doc.moveFocus(null), s.runLater())],
    ['Escape', (s) => s.fire('win', 'keydown', { key: 'Escape' })],
    ['the pointer leaves the document', (s) => s.fire('doc', 'mouseout', { relatedTarget: null })],
    ['the field closes with its panel', (s) => s.closePanel()],
  ];
  for (const [name, done] of cases) {
    const s = setup();
    s.doc.moveFocus(s.field);
    done(s);
    assert.deepEqual(s.sent, [true, false], name);
  }
});

test('a closed panel takes the focus from its field; a change of class that hides none changes nothing', () => {
  const s = setup();
  s.doc.moveFocus(s.field);
  s.classChanged();
  assert.deepEqual(s.sent, [true], 'the field still shows');
  s.closePanel();
  assert.equal(s.doc.activeElement, null, 'the hidden field lost the focus');
  const t = setup();
  t.doc.moveFocus(t.button);
  t.closePanel();
  assert.deepEqual(t.sent, [], 'a button in a closed panel never asked, and nothing goes out');
});

test('keys typed elsewhere say nothing; a move within the page keeps the keyboard', () => {
  const s = setup();
  s.fire('win', 'keydown', { key: 'a' });
  s.fire('win', 'keydown', { key: 'Escape' });
  assert.deepEqual(s.sent, [], 'nothing was wanted, nothing given back');
  s.doc.moveFocus(s.field);
  s.fire('doc', 'mouseout', { relatedTarget: s.button });
  s.fire('win', 'keydown', { key: 'x' });
  assert.deepEqual(s.sent, [true], 'moving from one element to another is no leave');
});

test('after a leave the keyboard comes back with a press on the field, not with the pointer alone', () => {
  const s = setup();
  s.doc.moveFocus(s.field);
  s.fire('doc', 'mouseout', { relatedTarget: null });
  s.fire('doc', 'mouseover', { relatedTarget: null });
  assert.deepEqual(s.sent, [true, false], 'the pointer coming back over the page takes no keys');
  s.fire('doc', 'pointerdown', { target: s.button });
  assert.deepEqual(s.sent, [true, false], 'a press on a button takes no keys');
  s.fire('doc', 'pointerdown', { target: s.field });
  assert.deepEqual(s.sent, [true, false, true], 'a press on the field that kept the focus asks again');
});

test('a game has the keyboard from its start to its end, whenever the pointer is over the page', () => {
  const s = setup();
  s.keyboard.gameStarted();
  s.fire('win', 'keydown', { key: ' ' });
  s.fire('doc', 'mouseout', { relatedTarget: null });
  s.fire('doc', 'mouseover', { relatedTarget: null });
  s.keyboard.gameEnded();
  assert.deepEqual(
    s.sent,
    [true, false, true, false],
    'asked, given back on leave, asked on return, given back at the end',
  );

  const t = setup();
  t.keyboard.gameStarted();
  t.doc.moveFocus(t.field);
  t.keyboard.gameEnded();
  assert.deepEqual(t.sent, [true], 'a field that took the focus during the game keeps the keyboard after it');
  t.fire('doc', 'mouseover', { relatedTarget: null });
  assert.deepEqual(t.sent, [true], 'without the game, the pointer alone asks for nothing');
});
