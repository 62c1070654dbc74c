import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SpeechBubble } from '../../../web/shell/SpeechBubble.js';

// Just enough of an element: a class list and text.
function fakeElement(classes = []) {
  const set = new Set(classes);
  return {
    textContent: '',
    classList: {
      add: (c) => set.add(c),
      remove: (c) => set.delete(c),
      contains: (c) => set.has(c),
      toggle: (c, on) => (on ? set.add(c) : set.delete(c)),
    },
  };
}

// A clock whose time and timers move only when told.
function fakeClock(start = 1000) {
  let now = start;
  let timers = [];
  let next = 1;
  return {
    now: () => now,
    setTimeout: (fn, ms) => {
      timers.push({ id: next, at: now + ms, fn });
      return next++;
    },
    clearTimeout: (id) => (timers = timers.filter((t) => t.id !== id)),
    advance(ms) {
      now += ms;
      const due = timers.filter((t) => t.at <= now);
      timers = timers.filter((t) => t.at > now);
      due.forEach((t) => t.fn());
    },
  };
}

function makeBubble(state = { userName: '小林' }) {
  const pet = { isTalking: false, accessories: {} };
  const clock = fakeClock();
  const bubble = fakeElement(['speech-bubble', 'hidden']);
  const text = fakeElement();
  const speech = new SpeechBubble({ bubble, text, state, getPet: () => pet, clock });
  const shown = () => (bubble.classList.contains('hidden') ? null : text.textContent);
  return { speech, pet, clock, bubble, shown };
}

test('during a voice reply lock only voice and reminder lines show', () => {
  const { speech, clock, shown } = makeBubble();
  speech.voiceReplyLockUntil = clock.now() + 5000;
  speech.say('普通的话');
  speech.say('强行插话', 3000, { force: true });
  assert.equal(shown(), null, 'chat lines, forced or not, are dropped during the lock');
  speech.say('喝水时间到啦', 3000, { force: true, kind: 'reminder' });
  assert.equal(shown(), '喝水时间到啦');
  speech.say('语音回复', 3000, { force: true, kind: 'voice' });
  assert.equal(shown(), '语音回复');
  clock.advance(5001);
  speech.say('锁过了', 3000, { force: true });
  assert.equal(shown(), '锁过了');
});

test('a reminder line has the reminder look until it hides, and a later line drops it', () => {
  const { speech, clock, bubble, pet } = makeBubble();
  speech.say('提醒你喝水', 2000, { kind: 'reminder' });
  assert.equal(bubble.classList.contains('is-reminder'), true);
  speech.say('别的', 2000, { force: true });
  assert.equal(bubble.classList.contains('is-reminder'), false);
  speech.say('再提醒', 2000, { force: true, kind: 'reminder' });
  clock.advance(2000);
  assert.equal(bubble.classList.contains('is-reminder'), false);
  assert.equal(bubble.classList.contains('hidden'), true);
  assert.equal(pet.isTalking, false);
});

test('the default display time is 3800 ms; a bad duration takes the default', () => {
  const { speech, clock, shown } = makeBubble();
  speech.say('默认时长');
  clock.advance(3799);
  assert.equal(shown(), '默认时长');
  clock.advance(1);
  assert.equal(shown(), null);
  speech.say('坏时长', 'soon');
  clock.advance(3799);
  assert.equal(shown(), '坏时长');
  clock.advance(1);
  assert.equal(shown(), null);
});

test('another feature holding the busy flag keeps unforced lines out', () => {
  const { speech, pet, shown } = makeBubble();
  pet.isTalking = true; // the birthday song sings
  speech.say('插不进去');
  assert.equal(shown(), null);
});

test('a missing line shows nothing and leaves a showing one alone', () => {
  const { speech, shown } = makeBubble();
  speech.say('在说话', 3000);
  for (const missing of [undefined, null, '']) speech.say(missing, 3000, { force: true });
  assert.equal(shown(), '在说话');
});

test('bidirectional controls in a line never reach the bubble', () => {
  const { speech, shown } = makeBubble();
  speech.say('会议\u202e改到明天\u2067了\u2069', 3000, { force: true, values: { x: '\u202a' } });
  assert.equal(shown(), '会议改到明天了');
});
