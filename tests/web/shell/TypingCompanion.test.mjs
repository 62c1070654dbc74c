import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TypingCompanion, CHAT_LIKE_PANELS } from '../../../web/shell/TypingCompanion.js';
import { fakeDoc, fakeWin } from './jumprope-fakes.mjs';

/** A companion on a hand-moved clock; `calls` records keystrokes and remarks. */
function setup({ typingReact = true, open = [], game = false } = {}) {
  const calls = [];
  const clock = { ms: 1_000_000 };
  const { els, getElementById } = fakeDoc(
    CHAT_LIKE_PANELS,
    CHAT_LIKE_PANELS.filter((id) => !open.includes(id)),
  );
  const win = fakeWin();
  const app = {
    doc: { getElementById },
    win,
    state: { typingReact },
    features: {},
    pet: {
      typingReact,
      jr: { active: game },
      triggerKeystroke: (rate) => calls.push(['keystroke', rate]),
    },
    dialogues: () => ({ turboTyping: ['fast!'] }),
    pick: (list) => list[0],
    say: (text, ms, options) => calls.push(['say', text, ms, options]),
  };
  const companion = new TypingCompanion(app, () => clock.ms);
  companion.build();
  return { app, companion, calls, clock, els, win };
}

const remarks = (calls) => calls.filter((c) => c[0] === 'say');

test('one host key report makes the pet type at 2.5 though the computed rate is 0.25', () => {
  const { app, calls } = setup();
  app.features.onGlobalKey();
  assert.deepEqual(calls, [['keystroke', 2.5]]);
});

test('host reports: the rate over 4 s, and at most one remark per 15 s from 16 reports on', () => {
  const { app, calls, clock } = setup();
  // 16 reports in 4 s (one per 250 ms poll), then typing on for 20 s.
  const remarkTimes = [];
  for (let i = 0; i < 96; i++) {
    app.features.onGlobalKey();
    if (remarks(calls).length > remarkTimes.length) remarkTimes.push(i * 250);
    clock.ms += 250;
  }
  const rates = calls.filter((c) => c[0] === 'keystroke').map((c) => c[1]);
  assert.deepEqual(rates.slice(0, 10), [2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5]);
  assert.equal(rates[15], 4, '16 reports within 4 s: 4 a second');
  assert.equal(rates.at(-1), 4.25, 'the window keeps 4 s of reports (17 entries)');
  assert.deepEqual(remarkTimes, [3750, 19000], 'the 16th report, then the first report more than 15 s later');
  assert.deepEqual(remarks(calls)[0], ['say', 'fast!', 3400, undefined], 'for 3400 ms, unforced');
});

test('no reaction while a chat-like panel shows, during a game, or with the setting off', () => {
  const cases = [
    ...CHAT_LIKE_PANELS.map((id) => [{ open: [id] }, `${id} open`]),
    [{ game: true }, 'a game on'],
    [{ typingReact: false }, 'typing reaction off'],
  ];
  for (const [options, why] of cases) {
    const { app, companion, calls, clock } = setup(options);
    for (let i = 0; i < 20; i++) {
      app.features.onGlobalKey();
      clock.ms += 100;
    }
    assert.deepEqual(calls, [], why);
    assert.deepEqual(companion.keyTimestamps, [], `${why}: nothing remembered`);
  }
});

test('typing in the page: the rate over 1.5 s, a remark above 5.2 keys a second at most every 6.5 s', () => {
  const { calls, clock, win } = setup();
  for (let i = 0; i < 8; i++) {
    win.key('a');
    clock.ms += 150;
  }
  const rates = calls.filter((c) => c[0] === 'keystroke').map((c) => c[1]);
  assert.deepEqual(
    rates.map((r) => Math.round(r * 100) / 100),
    [0.67, 1.33, 2, 2.67, 3.33, 4, 4.67, 5.33],
  );
  assert.deepEqual(remarks(calls), [['say', 'fast!', 3000, undefined]], 'the eighth key passes 5.2 a second');
  for (let i = 0; i < 40; i++) {
    win.key('a');
    clock.ms += 150;
  }
  assert.equal(remarks(calls).length, 1, 'within 6.5 s, no second remark');
  clock.ms = 1_000_000 + 7 * 150 + 6501;
  win.key('a');
  assert.equal(remarks(calls).length, 2, 'after 6.5 s, the next one');
});

test('page keys that do not count, and a remark shared between the two sources', () => {
  const { app, calls, clock, win } = setup();
  for (const [key, extra] of [
    ['Shift', {}],
    ['CapsLock', {}],
    ['Tab', {}],
    ['Escape', {}],
    ['c', { ctrlKey: true }],
    ['v', { metaKey: true }],
    ['x', { altKey: true }],
  ]) {
    win.key(key, extra);
  }
  assert.deepEqual(calls, [], 'modifier keys and held modifiers are not typing');

  // Host reports bring a remark; fast page typing soon after waits out the 6.5 s.
  for (let i = 0; i < 16; i++) {
    app.features.onGlobalKey();
    clock.ms += 200;
  }
  assert.equal(remarks(calls).length, 1);
  clock.ms += 3000;
  for (let i = 0; i < 10; i++) {
    win.key('a');
    clock.ms += 100;
  }
  assert.equal(remarks(calls).length, 1, 'the page remark waits for 6.5 s after the host one');
});

test('in the page the remark does not depend on the setting; the keystroke does', () => {
  const { calls, clock, win } = setup({ typingReact: false });
  for (let i = 0; i < 10; i++) {
    win.key('a');
    clock.ms += 100;
  }
  assert.equal(calls.filter((c) => c[0] === 'keystroke').length, 0);
  assert.equal(remarks(calls).length, 1);
});
