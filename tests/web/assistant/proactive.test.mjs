// The morning greeting, the proactive question and the quick-reply bar on a fake clock, with the
// real speech bubble and panel manager over a tiny document.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chatApp, bubbles } from './chat-fakes.mjs';
import { startProactive, maybeTriggerProactiveChat } from '../../../web/assistant/proactive.js';
import { NO_TEXT_LINE } from '../../../web/assistant/quick-reply.js';
import { chatHistory } from '../../../web/assistant/chat-panel.js';
import { SpeechBubble } from '../../../web/shell/SpeechBubble.js';
import { PanelManager } from '../../../web/shell/PanelManager.js';

const MIN = 60000;
const HOUR = 60 * MIN;
const at = (day, h, m = 0) => new Date(2026, 11, day, h, m).getTime();
const LUNCH = '对了 小林，你今天中午想吃点啥呀？跟本鱼说说，我帮你参谋参谋～';

// An AI whose answers the test hands out; it records each request.
function scriptedAI() {
  const requests = [];
  return {
    requests,
    callAI: (app, messages, options) =>
      new Promise((resolve) => requests.push({ messages: structuredClone(messages), options, resolve })),
    buildPrompt: () => 'PROMPT',
    weatherFor: () => ({ summary: '上海 · 晴' }),
  };
}

function fire(el, type, event = {}) {
  for (const fn of el.listeners[type] || []) fn({ preventDefault() {}, ...event });
}

/** A started app at `now`: the chat panel closed, the bar and the bubble in the document. */
function proactiveApp({ now, state = {}, random = () => 0 } = {}) {
  const ctx = chatApp({ open: false, now, state: { hasUnboxed: true, userName: '小林', ...state } });
  const { app, doc, els, calls } = ctx;
  for (const [id, hidden] of [
    ['quick-reply-hud', true],
    ['quick-reply-input', false],
    ['btn-quick-reply-send', false],
    ['btn-quick-reply-close', false],
    ['speech-bubble', true],
    ['speech-text', false],
  ]) {
    const el = doc.createElement('div');
    el.id = id;
    if (hidden) el.classList.add('hidden');
    els.set(id, el);
  }
  const capture = [];
  doc.addEventListener = (type, fn, useCapture) => capture.push({ type, fn, useCapture });
  ctx.press = () => capture.filter((l) => l.type === 'keydown' && l.useCapture).forEach((l) => l.fn({}));

  const speech = new SpeechBubble({
    bubble: els.get('speech-bubble'),
    text: els.get('speech-text'),
    state: app.state,
    getPet: () => app.pet,
    clock: app.clock,
  });
  app.say = (text, ms, options = {}) => {
    app.said.push({ text, ms, ...options });
    speech.say(text, ms, options);
  };
  app.random = random;
  app.updateDockVisibility = () => {};
  app.panels = new PanelManager(app);
  app.closeAllOverlaysExcept = (keepId) => app.panels.closeAllOverlaysExcept(keepId);
  app.features.openFortunePanel = (options) => calls.push(['fortune', options]);
  ctx.ai = scriptedAI();
  startProactive(app, ctx.ai);
  ctx.bubble = () =>
    els.get('speech-bubble').classList.contains('hidden') ? null : els.get('speech-text').textContent;
  ctx.barOpen = () => !els.get('quick-reply-hud').classList.contains('hidden');
  ctx.greetings = () => app.said.filter((s) => /今日运势/.test(s.text)).map((s) => s.text.slice(0, 3));
  ctx.fortunes = () => calls.filter((c) => c[0] === 'fortune').map((c) => c[1].wakeReason);
  return ctx;
}

test('the morning greeting: once a day at start, forced, then the fortune opens', () => {
  const s = proactiveApp({ now: at(14, 8, 0) });
  s.app.clock.advance(4200);
  assert.deepEqual(s.app.said.at(-1), {
    text: '早上好 {name}！新的一天又开始了，来看看今日运势吧～',
    ms: 4800,
    force: true,
  });
  assert.equal(s.bubble(), '早上好 小林！新的一天又开始了，来看看今日运势吧～');
  assert.equal(s.app.pet.jumps, 1);
  assert.equal(s.app.state.fortuneLastDate, '2026-12-14', 'the day counts before the fortune answers');
  assert.deepEqual(s.fortunes(), [], 'the fortune waits for the greeting');
  s.app.clock.advance(1050);
  assert.deepEqual(
    s.app.calls.find((c) => c[0] === 'fortune'),
    ['fortune', { manual: false, wakeReason: 'launch' }],
  );
  s.press();
  s.app.clock.advance(3 * HOUR);
  assert.equal(s.greetings().length, 1, 'once a day');

  const again = proactiveApp({ now: at(14, 15, 0), state: { fortuneLastDate: '2026-12-14' } });
  again.app.clock.advance(30 * MIN);
  assert.deepEqual(again.greetings(), [], 'a second start the same day');

  const boxed = proactiveApp({ now: at(14, 15, 0), state: { hasUnboxed: false } });
  boxed.app.clock.advance(30 * MIN);
  assert.deepEqual(boxed.greetings(), [], 'nothing before the unboxing');
});

test('started at 05:30: no greeting at start; a wake after 06:00 or activity after 09:00 brings it', () => {
  const woke = proactiveApp({ now: at(14, 5, 30) });
  woke.press();
  woke.app.clock.advance(10 * MIN);
  assert.deepEqual(woke.greetings(), [], 'staying up late');
  woke.app.clock.sleep(2 * HOUR); // suspended at 05:40, resumed at 07:40
  woke.app.clock.advance(MIN);
  assert.deepEqual(woke.greetings(), [], 'the wake check comes 1.5 s after the tick');
  woke.app.clock.advance(1500 + 1050);
  assert.deepEqual(woke.greetings(), ['早上好']);
  assert.deepEqual(woke.fortunes(), ['idle-return']);

  const allNight = proactiveApp({ now: at(14, 5, 30) });
  allNight.app.clock.advance(at(14, 9, 30) - at(14, 5, 30));
  assert.deepEqual(allNight.greetings(), [], 'nobody at the desk since 05:30');
  allNight.press();
  allNight.app.clock.advance(MIN + 1050);
  assert.deepEqual(allNight.greetings(), ['早上好']);
  assert.deepEqual(allNight.fortunes(), ['always-on']);
});

test('the greeting waits while the pet is busy and comes the next minute after', () => {
  const busy = [
    ['a panel open', (s, on) => s.els.get('panel-chat').classList.toggle('hidden', !on)],
    ['the jump-rope game', (s, on) => (s.app.pet.jr = { active: on })],
    ['the pet dragged', (s, on) => (s.app.pet.isDragging = on)],
  ];
  for (const [name, set] of busy) {
    const s = proactiveApp({ now: at(14, 14, 0) });
    set(s, true);
    s.press();
    s.app.clock.advance(4200 + 3 * MIN);
    assert.deepEqual(s.greetings(), [], name);
    set(s, false);
    s.app.clock.advance(MIN);
    assert.deepEqual(s.greetings(), ['下午好'], `${name}: after it ends`);
  }
});

test('the proactive question: every check of its conditions', () => {
  const base = { hour: 14, min: 0, lastAgoH: 43, idleMin: 1, random: 0.1 };
  const cases = [
    ['asks', {}, true],
    ['41 h after the last', { lastAgoH: 41 }, false],
    ['at 09:59', { hour: 9, min: 59 }, false],
    ['at 20:59', { hour: 20, min: 59 }, true],
    ['at 21:00', { hour: 21 }, false],
    ['idle 11 minutes', { idleMin: 11 }, false],
    ['the dice above 0.22', { random: 0.23 }, false],
    ['a panel open', { busy: (s) => s.els.get('panel-chat').classList.remove('hidden') }, false],
    ['in the fortune box', { busy: (s) => (s.app.pet.mode = 'fortuneBox') }, false],
    ['the bar already open', { busy: (s) => s.els.get('quick-reply-hud').classList.remove('hidden') }, false],
    ['not unboxed', { state: { hasUnboxed: false } }, false],
  ];
  for (const [name, change, asks] of cases) {
    const c = { ...base, ...change };
    const now = at(14, c.hour, c.min);
    const s = proactiveApp({
      now: now - c.idleMin * MIN,
      state: { fortuneLastDate: '2026-12-14', lastProactiveChatTs: now - c.lastAgoH * HOUR, ...c.state },
      random: () => c.random,
    });
    s.press();
    s.app.clock.jump(c.idleMin * MIN);
    if (c.busy) c.busy(s);
    assert.equal(maybeTriggerProactiveChat(s.app), asks, name);
    assert.equal(s.app.state.lastProactiveChatTs === now, asks, `${name}: the time kept`);
  }
});

test('over a week at the desk the question comes at most every 42 h and only in the daytime', () => {
  const s = proactiveApp({ now: at(14, 7, 0), state: { fortuneLastDate: '2026-12-14' } });
  const asked = [];
  for (let t = 0; t < 7 * 24 * 12; t++) {
    s.press();
    s.app.clock.advance(5 * MIN);
    const ts = s.app.state.lastProactiveChatTs;
    if (ts && ts !== asked.at(-1)) asked.push(ts);
    if (s.barOpen()) s.app.features.closeQuickReply(true);
  }
  const hours = asked.map((ts) => new Date(ts).getHours());
  assert.ok(asked.length >= 3, `asked ${asked.length} times`);
  assert.ok(
    hours.every((h) => h >= 10 && h <= 20),
    `hours ${hours}`,
  );
  for (let i = 1; i < asked.length; i++) assert.ok(asked[i] - asked[i - 1] >= 42 * HOUR, 'two days apart');
});

// Opens the lunch question through the real check at 12:00.
function asked() {
  const s = proactiveApp({ now: at(14, 12, 0), state: { fortuneLastDate: '2026-12-14' } });
  s.press();
  assert.equal(maybeTriggerProactiveChat(s.app), true);
  return s;
}

function answer(s, text) {
  const field = s.els.get('quick-reply-input');
  field.value = text;
  fire(field, 'keydown', { key: 'Enter' });
}

test('answering the lunch question: remembered as tag -> text, sent with the question, replied as text', async () => {
  const s = asked();
  assert.equal(s.bubble(), LUNCH);
  assert.ok(s.barOpen());
  assert.equal(s.app.pet.chatState, 'listening');
  assert.deepEqual(chatHistory(s.app), [{ role: 'assistant', content: LUNCH }]);

  answer(s, '  火锅 ');
  assert.ok(!s.barOpen());
  assert.equal(s.bubble(), LUNCH, 'the question stays while the AI thinks');
  assert.equal(s.app.pet.chatState, 'thinking');
  assert.deepEqual(s.app.state.userMemories, ['午饭偏好 -> 火锅']);
  await Promise.resolve();
  const [request] = s.ai.requests;
  assert.deepEqual(request.messages, [
    { role: 'system', content: 'PROMPT' },
    { role: 'assistant', content: LUNCH },
    { role: 'user', content: '火锅' },
  ]);
  assert.deepEqual(request.options, { maxTokens: 160, temperature: 0.8, timeoutMs: 9500, returnMeta: true });

  request.resolve({ text: '<b>火锅</b>好耶！[CMD:add_todo:订火锅]', status: 200 });
  await new Promise((r) => setImmediate(r));
  const line = '<b>火锅</b>好耶！\n（已加入待办「订火锅」）';
  assert.equal(s.bubble(), line, 'tags stripped, markup kept as text, what the tag did said after the answer');
  assert.deepEqual(s.app.said.at(-1), { text: line, ms: 5600, force: true });
  assert.deepEqual(
    s.app.state.todos.map((t) => t.text),
    ['订火锅'],
  );
  assert.deepEqual(bubbles(s.els), [
    ['chat-msg tafu', LUNCH],
    ['chat-msg user', '火锅'],
    ['chat-msg tafu', '<b>火锅</b>好耶！已加入待办「订火锅」撤销'],
  ]);
  assert.equal(chatHistory(s.app).length, 3);
  assert.equal(s.app.pet.chatState, 'none');
});

test('an answer without an AI reply is still remembered and kept in the history', async () => {
  const s = asked();
  answer(s, '麻辣烫');
  await Promise.resolve();
  s.ai.requests[0].resolve({ text: '', error: 'network' });
  await new Promise((r) => setImmediate(r));
  assert.equal(s.bubble(), NO_TEXT_LINE);
  assert.deepEqual(s.app.state.userMemories, ['午饭偏好 -> 麻辣烫']);
  assert.deepEqual(chatHistory(s.app).at(-1), { role: 'user', content: '麻辣烫' });
});

test('the bar left alone closes after 30 s, not while the pointer rests on it or the field has focus', () => {
  const bar = (s) => s.els.get('quick-reply-hud');
  const field = (s) => s.els.get('quick-reply-input');
  const cases = [
    ['left alone', () => {}, 30000, false],
    ['pointer resting', (s) => fire(bar(s), 'pointerenter'), 5 * MIN, true],
    ['focus, nothing typed', (s) => fire(field(s), 'focus'), 5 * MIN, true],
    [
      'typed, then left',
      (s) => {
        fire(field(s), 'focus');
        s.app.clock.advance(MIN);
        fire(field(s), 'input');
      },
      30000,
      false,
    ],
  ];
  for (const [name, act, wait, open] of cases) {
    const s = asked();
    act(s);
    s.app.clock.advance(wait - 1);
    assert.ok(s.barOpen(), `${name}: still open just before`);
    s.app.clock.advance(1);
    assert.equal(s.barOpen(), open, name);
    assert.equal(s.bubble(), open ? LUNCH : null, `${name}: the question's line`);
  }
  const s = asked();
  fire(bar(s), 'pointerenter');
  s.app.clock.advance(5 * MIN);
  fire(bar(s), 'pointerleave');
  s.app.clock.advance(30000);
  assert.ok(!s.barOpen(), 'closes 30 s after the pointer left');
});

test('closing the bar ends the question line, by any path, but never a line said since', () => {
  const closers = [
    ['收起', (s) => fire(s.els.get('btn-quick-reply-close'), 'click')],
    ['Escape', (s) => fire(s.els.get('quick-reply-input'), 'keydown', { key: 'Escape' })],
    ['another overlay opening', (s) => s.app.closeAllOverlaysExcept('oracle-hud')],
  ];
  for (const [name, close] of closers) {
    const s = asked();
    close(s);
    assert.ok(!s.barOpen(), name);
    assert.equal(s.bubble(), null, `${name}: the question no longer holds the bubble`);
    assert.equal(s.app.pet.isTalking, false, name);
    assert.equal(s.app.pet.chatState, 'none', name);
  }
  const s = asked();
  s.app.say('该喝水啦', 5000, { force: true, kind: 'reminder' });
  s.app.closeAllOverlaysExcept(null);
  assert.ok(!s.barOpen());
  assert.equal(s.bubble(), '该喝水啦', 'a later line stays');
});
