import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chatApp, workEffects, bubbles } from './chat-fakes.mjs';
import {
  sendChatMessage,
  openChatPanel,
  chatHistory,
  pushChatTurn,
  NO_KEY_LINE,
  FELL_BACK_NOTE,
  SHOWN_LIMIT,
} from '../../../web/assistant/chat-panel.js';
import { parseCommandTags, stripCommandTags } from '../../../web/assistant/chat-tags.js';
import { startChat } from '../../../web/assistant/chat.js';

// An AI whose answers the test hands out one by one; it records each request.
function scriptedAI() {
  const requests = [];
  return {
    requests,
    callAI: (app, messages, options) =>
      new Promise((resolve) => requests.push({ messages: structuredClone(messages), options, resolve })),
    buildPrompt: (app, weather) => `PROMPT(${weather.summary})`,
    weatherFor: () => ({ summary: '上海 · 晴' }),
  };
}
const reply = (text, more = {}) => ({ text, status: 200, error: '', fellBack: false, ...more });

function send(app, ai, text) {
  app.doc.getElementById('chat-input').value = text;
  return sendChatMessage(app, ai);
}

test('one message: persona prompt then the history, the reply set in the placeholder, the history grows', async () => {
  const { app, els } = chatApp();
  const ai = scriptedAI();
  const pending = send(app, ai, '  今天好累  ');
  assert.equal(app.doc.getElementById('chat-input').value, '', 'the field is cleared');
  assert.equal(app.pet.chatState, 'thinking');
  assert.deepEqual(bubbles(els), [
    ['chat-msg user', '今天好累'],
    ['chat-msg tafu thinking', '正在想……'],
  ]);
  const [{ messages, options }] = ai.requests;
  assert.deepEqual(messages, [
    { role: 'system', content: 'PROMPT(上海 · 晴)' },
    { role: 'user', content: '今天好累' },
  ]);
  assert.deepEqual(options, { maxTokens: 140, temperature: 0.8, timeoutMs: 9000, returnMeta: true });
  ai.requests[0].resolve(reply('<b>抱抱</b><script>x()</script>'));
  await pending;
  assert.deepEqual(bubbles(els)[1], ['chat-msg tafu', '<b>抱抱</b><script>x()</script>'], 'markup stays text');
  assert.equal(app.pet.chatState, 'listening');
  assert.deepEqual(
    chatHistory(app).map((t) => t.role),
    ['user', 'assistant'],
  );
  assert.equal(app.doc.getElementById('chat-input').value, '');
  assert.equal(send(app, ai, '   ') instanceof Promise, true);
  assert.equal(ai.requests.length, 1, 'an empty message sends nothing');
});

test('tags: run in order, each that did something noted under the reply (undo for what it added); all stripped', async () => {
  const cases = [
    // [user words, reply, shown text, notes, work effects, pet mode, shell calls, why]
    [
      '帮个忙',
      '好的～[CMD:add_todo:买牛奶][CMD:pose:dance]',
      '好的～',
      ['已加入待办「买牛奶」撤销', '已切换姿势：六脚扭扭舞'],
      ['todo:买牛奶'],
      'dance',
      [],
      'a to-do and a pose',
    ],
    [
      '帮个忙',
      '[CMD:open:settings]',
      '搞定啦！',
      ['已打开设置'],
      [],
      'walk',
      [['togglePanel', 'panel-settings']],
      'only a tag',
    ],
    [
      '帮个忙',
      '记上[CMD:add_todo:甲][CMD:add_todo:乙]啦',
      '记上啦',
      ['已加入待办「甲」撤销', '已加入待办「乙」撤销'],
      ['todo:乙', 'todo:甲'],
      'walk',
      [],
      'every tag of one type runs',
    ],
    [
      '提醒我',
      '嗯[CMD:pose:fly][CMD:nope:1][CMD:BAD:x][CMD:remind_daily:25:99|开会]',
      '嗯',
      [],
      [],
      'walk',
      [],
      'unknown or wrong tags do nothing and leave no note',
    ],
    [
      '每天早上提醒我晨练',
      '每天提醒你[CMD:remind_daily:7:05|晨练]～[CMD:open:jumpro',
      '每天提醒你～',
      ['已设每天 07:05 提醒「晨练」撤销'],
      ['daily:07:05:晨练'],
      'walk',
      [],
      'an unclosed tag is stripped too',
    ],
  ];
  for (const [said, text, shown, notes, work, mode, calls, why] of cases) {
    const { app, els, calls: made } = chatApp();
    const ai = scriptedAI();
    const pending = send(app, ai, said);
    ai.requests[0].resolve(reply(text));
    await pending;
    const bubble = els.get('chat-messages').children[1];
    assert.equal(bubble.ownText, shown, `${why}: the shown text`);
    assert.deepEqual(
      bubble.children.map((c) => c.textContent),
      notes,
      `${why}: the notes`,
    );
    assert.deepEqual(workEffects(app), work, `${why}: work tools`);
    assert.equal(app.pet.mode, mode, `${why}: mode`);
    assert.deepEqual(
      made.filter(([k]) => k !== 'jiggle'),
      calls,
      `${why}: shell calls`,
    );
    assert.equal(chatHistory(app).at(-1).content, shown, `${why}: the history keeps the shown text`);
  }
  assert.deepEqual(parseCommandTags('[CMD:remind_daily:9:30|a:b|c]'), [
    { type: 'remind_daily', argument: '9:30|a:b|c' },
  ]);
  assert.equal(stripCommandTags('a[CMD:]b[CMD:x:y]c'), 'abc');
});

test("failures: the line by cause, the placeholder goes, and only this request's own user turn leaves", async () => {
  const busy = /公共线路有点挤/;
  const network = /当前网络不太稳/;
  for (const [result, line, why] of [
    [{ text: null, status: 429, error: 'http' }, busy, '429'],
    [{ text: null, status: 402, error: 'http' }, busy, '402'],
    [{ text: null, status: 0, error: 'network' }, network, 'network'],
    [{ text: null, status: 0, error: 'bad_url' }, /地址.*https:\/\/.*本机地址可用 http/, 'the address rule refused'],
    [null, network, 'no result at all'],
  ]) {
    const { app, els } = chatApp();
    const ai = scriptedAI();
    pushChatTurn(app, { role: 'user', content: '早' });
    pushChatTurn(app, { role: 'assistant', content: '早呀' });
    const pending = send(app, ai, '在吗');
    // Meanwhile the pet asks something by itself: the newest entry is not this request's turn.
    pushChatTurn(app, { role: 'assistant', content: '午饭想吃什么？' });
    ai.requests[0].resolve(result);
    await pending;
    assert.deepEqual(
      chatHistory(app).map((t) => t.content),
      ['早', '早呀', '午饭想吃什么？'],
      `${why}: the unanswered turn left, the pet's question stayed`,
    );
    assert.deepEqual(bubbles(els), [['chat-msg user', '在吗']], `${why}: the placeholder is gone`);
    const said = app.said.at(-1);
    assert.match(said.text, line, `${why}: the line`);
    assert.equal(said.force, true);
    assert.equal(app.pet.chatState, 'listening');
    assert.equal(app.doc.getElementById('panel-chat').classList.contains('busy'), false, `${why}: not busy`);
  }
});

test('without any key the panel answers too, with the hint and a button to the settings card', async () => {
  const { app, els, calls } = chatApp();
  const details = { open: false, scrolled: null, scrollIntoView: (o) => (details.scrolled = o) };
  const advanced = { open: false };
  const getElementById = app.doc.getElementById;
  app.doc.getElementById = (id) => ({ 'profile-details': details, 'ai-advanced': advanced })[id] || getElementById(id);
  const ai = scriptedAI();
  const pending = send(app, ai, '在吗');
  ai.requests[0].resolve({ text: null, status: 0, error: 'no_key' });
  await pending;
  assert.equal(app.said.at(-1).text, NO_KEY_LINE, 'the pet says the hint');
  const [, answer] = els.get('chat-messages').children;
  assert.ok(answer, 'the message is answered in the panel, not left hanging');
  assert.equal(answer.className, 'chat-msg tafu');
  assert.equal(answer.ownText, NO_KEY_LINE);
  const button = answer.children[0].children[0];
  assert.equal(button.textContent, '打开灵感设置');
  assert.deepEqual(chatHistory(app), [], 'the unanswered turn left the history');
  button.listeners.click[0]();
  assert.deepEqual(calls.at(-1), ['openPanel', 'panel-settings']);
  assert.deepEqual(
    [details.open, advanced.open, !!details.scrolled],
    [true, true, true],
    'the card is opened and shown',
  );
});

test('a newer message takes over: the old placeholder goes at once, the old answer never shows', async () => {
  for (const order of [
    ['old', 'new'],
    ['new', 'old'],
  ]) {
    const { app, els } = chatApp();
    const ai = scriptedAI();
    const first = send(app, ai, '第一句');
    const second = send(app, ai, '第二句');
    assert.deepEqual(
      bubbles(els).map(([c]) => c),
      ['chat-msg user', 'chat-msg user', 'chat-msg tafu thinking'],
      'one placeholder, the newest',
    );
    assert.deepEqual(
      ai.requests[1].messages.slice(1).map((m) => m.content),
      ['第一句', '第二句'],
      'the abandoned turn stays in the history',
    );
    const answers = {
      old: () => ai.requests[0].resolve(reply('旧回答')),
      new: () => ai.requests[1].resolve(reply('新回答')),
    };
    answers[order[0]]();
    answers[order[1]]();
    await Promise.all([first, second]);
    assert.deepEqual(
      bubbles(els).map(([, t]) => t),
      ['第一句', '第二句', '新回答'],
      `answers in the order ${order}: only the newest shows`,
    );
    assert.deepEqual(
      chatHistory(app).map((t) => t.content),
      ['第一句', '第二句', '新回答'],
    );
  }
  // A superseded request that fails is dropped too: no line, its turn stays.
  const { app } = chatApp();
  const ai = scriptedAI();
  const first = send(app, ai, '一');
  const second = send(app, ai, '二');
  ai.requests[0].resolve({ text: null, status: 429 });
  await first;
  assert.equal(app.said.length, 0, 'no busy line for an abandoned request');
  ai.requests[1].resolve(reply('好'));
  await second;
});

test('the free line is announced once per page life; a direct command answers without the AI', async () => {
  const { app, els, calls } = chatApp({ state: { todos: [] } });
  const ai = scriptedAI();
  for (const text of ['a', 'b']) {
    const pending = send(app, ai, text);
    ai.requests.at(-1).resolve(reply(`回${text}`, { fellBack: true }));
    await pending;
  }
  assert.equal(bubbles(els).filter(([, t]) => t === FELL_BACK_NOTE).length, 1);

  await send(app, ai, '帮我加个待办：<img src=x onerror=alert(1)>[CMD:open:jumprope]');
  assert.equal(ai.requests.length, 2, 'no request for a direct command');
  assert.deepEqual(workEffects(app), ['todo:<img src=x onerror=alert(1)>[CMD:open:jumprope]']);
  assert.match(bubbles(els).at(-1)[1], /记到今日待办里了/);
  assert.ok(!calls.some(([k, id]) => k === 'perform' && id === 'start-jumprope'), 'the tag in a to-do never runs');
  assert.deepEqual(calls.at(-1), ['jiggle', 0.16]);
  const last = chatHistory(app).slice(-2);
  assert.ok(
    last.every((t) => !t.content.includes('[CMD:')),
    "tags in the user's own words go back to the AI defused, so it cannot echo them as commands",
  );
});

test('history: cut to the newest 14 on each push, a direct reply appended without cutting', async () => {
  const { app } = chatApp();
  const ai = scriptedAI();
  for (let i = 0; i < 9; i++) {
    const pending = send(app, ai, `问${i}`);
    ai.requests.at(-1).resolve(reply(`答${i}`));
    await pending;
  }
  assert.equal(chatHistory(app).length, 14);
  assert.equal(chatHistory(app)[0].content, '问2');
  assert.ok(
    ai.requests.every((r) => r.messages.length <= 15),
    'never more than 14 turns after the prompt',
  );
  await send(app, ai, '跳个舞');
  assert.equal(chatHistory(app).length, 15, 'the direct reply is appended without a cut');
});

test('a day of chat: the panel keeps the newest bubbles only, oldest going first, the newest reply last', async () => {
  const { app, els } = chatApp();
  const ai = scriptedAI();
  const turns = SHOWN_LIMIT; // twice as many bubbles as the panel keeps
  for (let i = 0; i < turns; i++) {
    const pending = send(app, ai, `问${i}`);
    ai.requests.at(-1).resolve(reply(`答${i}`));
    await pending;
  }
  const shown = bubbles(els);
  assert.equal(shown.length, SHOWN_LIMIT);
  assert.deepEqual(shown[0], ['chat-msg user', `问${turns - SHOWN_LIMIT / 2}`], 'whole turns went, oldest first');
  assert.deepEqual(shown.at(-1), ['chat-msg tafu', `答${turns - 1}`]);
  // A pending reply's placeholder is the newest bubble: a cut never takes it.
  const pending = send(app, ai, '最后一句');
  assert.equal(bubbles(els).length, SHOWN_LIMIT);
  ai.requests.at(-1).resolve(reply('好'));
  await pending;
  assert.deepEqual(bubbles(els).at(-1), ['chat-msg tafu', '好']);
});

test('opening: offline says so; otherwise listening, greeting once with the maid suffix, the field focused', () => {
  const offline = chatApp({ open: false });
  offline.app.win.navigator.onLine = false;
  openChatPanel(offline.app);
  assert.deepEqual(offline.calls, [], 'the panel stays shut');
  assert.match(offline.app.said[0].text, /没连上网/);

  const { app, els, calls, doc } = chatApp({ open: false, state: { userName: '小林' } });
  app.pet.mode = 'typing';
  app.pet.typingTimer = 5;
  app.pet.accessories.maidOutfit = true;
  openChatPanel(app);
  assert.deepEqual(calls, [['togglePanel', 'panel-chat']]);
  assert.deepEqual([app.pet.mode, app.pet.typingTimer, app.pet.chatState], ['walk', 0, 'listening']);
  assert.deepEqual(bubbles(els), [['chat-msg tafu', '嗨 小林主人，我在听呢，想聊点啥？']]);
  app.clock.advance(40);
  assert.equal(doc.focused, els.get('chat-input'));
  openChatPanel(app);
  assert.deepEqual(calls.at(-1), ['position', 'panel-chat'], 'an open panel moves beside the pet again');
  assert.equal(bubbles(els).length, 1, 'the greeting only once');
});

test('the field: Enter sends unless an input method is composing; focus or typing listens again only when idle', async () => {
  const { app, els } = chatApp();
  const ai = scriptedAI();
  startChat(app, ai);
  const field = els.get('chat-input');
  const key = (e) => field.listeners.keydown.forEach((fn) => fn({ preventDefault() {}, ...e }));
  field.value = '你好';
  key({ key: 'Enter', isComposing: true, keyCode: 229 });
  key({ key: 'Enter', isComposing: false, keyCode: 229 });
  assert.equal(ai.requests.length, 0, 'no send while composing');
  key({ key: 'Enter', isComposing: false, keyCode: 13 });
  assert.equal(ai.requests.length, 1);
  app.pet.chatState = 'none';
  field.listeners.focus.forEach((fn) => fn());
  assert.equal(app.pet.chatState, 'none', 'still thinking: a pending request keeps its state');
  ai.requests[0].resolve(reply('嗯'));
  await new Promise((r) => setImmediate(r));
  app.pet.chatState = 'none';
  field.listeners.input.forEach((fn) => fn());
  assert.equal(app.pet.chatState, 'listening');
  assert.equal(typeof app.features.openChatPanel, 'function', 'the shell finds the panel by name');
});
