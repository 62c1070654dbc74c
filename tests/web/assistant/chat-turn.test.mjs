// The rules of one conversation turn, run through each of its three callers: the chat panel, voice
// and the quick reply. Each caller is driven the way the user reaches it, over the same fakes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chatApp, workEffects, bubbles } from './chat-fakes.mjs';
import { sendChatMessage, chatHistory, pushChatTurn } from '../../../web/assistant/chat-panel.js';
import { handleVoiceTranscriptReply, startVoice } from '../../../web/assistant/voice.js';
import { submitQuickReply } from '../../../web/assistant/quick-reply.js';
import { PUBLIC_BUSY_LINE, OWN_BUSY_LINE } from '../../../web/assistant/chat-turn.js';
import { NO_KEY_LINE } from '../../../web/assistant/chat-history.js';

const flush = () => new Promise((r) => setImmediate(r));

// An AI the test answers by hand; `answer` (when given) answers every request at once.
function scriptedAI(answer) {
  const requests = [];
  return {
    requests,
    callAI: (app, messages, options) =>
      new Promise((resolve) => {
        requests.push({ messages: structuredClone(messages), options, resolve });
        if (answer !== undefined) resolve(typeof answer === 'function' ? answer(messages) : answer);
      }),
    buildPrompt: () => 'PROMPT',
    weatherFor: () => ({ summary: '上海 · 晴' }),
  };
}

// Each caller: how a user's words reach it, and what differs by its own settings.
const CALLERS = {
  chat: {
    onlyTags: '搞定啦！',
    keepsFailedTurn: false,
    supersedes: true,
    says: false,
    make: (opts) => chatApp(opts),
    send: (ctx, ai, text) => {
      ctx.app.doc.getElementById('chat-input').value = text;
      return sendChatMessage(ctx.app, ai);
    },
  },
  voice: {
    onlyTags: '收到啦！',
    keepsFailedTurn: false,
    supersedes: true,
    says: true,
    make: (opts) => {
      const ctx = chatApp({ open: false, ...opts });
      ctx.app.speech = { voiceReplyLockUntil: 0 };
      return ctx;
    },
    send: (ctx, ai, text) => handleVoiceTranscriptReply(ctx.app, ai, text),
  },
  quick: {
    onlyTags: '收到啦！',
    keepsFailedTurn: true,
    supersedes: false,
    says: true,
    make: (opts) => {
      const ctx = chatApp({ open: false, ...opts });
      for (const id of ['quick-reply-hud', 'quick-reply-input']) {
        const el = ctx.app.doc.createElement('div');
        ctx.els.set(id, el);
      }
      return ctx;
    },
    send: (ctx, ai, text) => {
      ctx.els.get('quick-reply-input').value = text;
      return submitQuickReply(ctx.app, ai);
    },
  },
};

/** Runs `rule(ctx, caller)` for each caller, the caller's name in every failure message. */
async function forEachCaller(rule, only = Object.keys(CALLERS)) {
  for (const name of only) {
    const caller = CALLERS[name];
    const ctx = caller.make({});
    ctx.name = name;
    ctx.send = (ai, text) => caller.send(ctx, ai, text);
    ctx.lastReply = () => ctx.els.get('chat-messages').children.at(-1);
    await rule(ctx, caller);
  }
}

const history = (app) => chatHistory(app).map((t) => t.content);
const fill = (app, n) => {
  for (let i = 0; i < n; i++) pushChatTurn(app, { role: i % 2 ? 'assistant' : 'user', content: `旧${i}` });
};

test('history: a direct reply is appended without the cut; a turn and an AI reply are cut to 14', async () => {
  await forEachCaller(async (ctx) => {
    fill(ctx.app, 14);
    await ctx.send(scriptedAI(), '帮我加个待办：买菜');
    assert.equal(chatHistory(ctx.app).length, 15, `${ctx.name}: the direct reply comes on top of 14`);
    assert.match(history(ctx.app).at(-1), /记到今日待办里了/, ctx.name);
    await ctx.send(scriptedAI({ text: '好呀' }), '再聊聊');
    assert.equal(chatHistory(ctx.app).length, 14, `${ctx.name}: cut to 14 again`);
    assert.deepEqual(history(ctx.app).slice(-2), ['再聊聊', '好呀'], ctx.name);
  });
});

test('a reply that is only tags shows the caller’s own words; all its tags of one type run', async () => {
  await forEachCaller(async (ctx, caller) => {
    await ctx.send(scriptedAI({ text: '[CMD:add_todo:买牛奶][CMD:add_todo:取快递]' }), '帮我记两件事');
    assert.deepEqual(workEffects(ctx.app), ['todo:取快递', 'todo:买牛奶'], `${ctx.name}: both to-dos`);
    assert.equal(ctx.lastReply().ownText, caller.onlyTags, ctx.name);
    assert.equal(history(ctx.app).at(-1), caller.onlyTags, ctx.name);
  });
});

test('tags are capped per type and per reply; what was dropped is said in the note', async () => {
  await forEachCaller(async (ctx) => {
    const seven = Array.from({ length: 7 }, (_, i) => `[CMD:add_todo:事${i}]`).join('');
    await ctx.send(scriptedAI({ text: `好${seven}` }), '记一下');
    assert.equal(ctx.app.state.todos.length, 5, `${ctx.name}: five of one type`);
    assert.match(ctx.lastReply().textContent, /另有 2 条指令超出单次上限，没有执行/, ctx.name);
  });
  await forEachCaller(
    async (ctx) => {
      const poses = ['dance', 'heart', 'walk', 'lie', 'sleep'].map((p) => `[CMD:pose:${p}]`).join('');
      const todos = Array.from({ length: 7 }, (_, i) => `[CMD:add_todo:事${i}]`).join('');
      await ctx.send(scriptedAI({ text: `好${poses}${todos}` }), '记一下');
      assert.equal(ctx.app.state.todos.length, 5, `${ctx.name}: ten in all: five poses and five to-dos`);
      assert.match(ctx.lastReply().textContent, /另有 2 条/, ctx.name);
    },
    ['chat'],
  );
});

test('the gate: lasting or window-taking tags run only when the user asked; otherwise a one-click offer', async () => {
  const shellCalls = (ctx) => ctx.calls.filter(([k]) => k === 'perform' || k === 'preset');
  const ran = (ctx) => [...workEffects(ctx.app), ...shellCalls(ctx).map((c) => c.join(':'))];
  const cases = [
    // [user words, reply, what ran, pet mode, offer question, what one click runs, why]
    [
      '今天好累',
      '抱抱你～[CMD:remind_daily:03:17|x]',
      [],
      'walk',
      '要我每天 03:17 提醒你「x」吗？',
      ['daily:03:17:x'],
      'an unasked daily reminder',
    ],
    [
      '讲个笑话',
      '哈哈[CMD:open:jumprope]',
      [],
      'walk',
      '要来一局跳绳吗？',
      ['perform:start-jumprope'],
      'an unasked game',
    ],
    ['随便聊聊', '嗯[CMD:open:oracle]', [], 'walk', '要翻开答案之书吗？', ['perform:open-oracle'], 'the answer book'],
    ['你好', '嗨[CMD:preset:maid]', [], 'walk', '要换上女仆套装吗？', ['preset:maid'], 'an unasked outfit'],
    ['嗯嗯', '好[CMD:remind_once:5|喝水]', [], 'walk', '要我 5 分钟后提醒你「喝水」吗？', [], 'an unasked one-shot'],
    ['记得每天提醒我喝水', '好[CMD:remind_daily:9:00|喝水]', ['daily:09:00:喝水'], 'walk', null, null, 'asked: runs'],
    ['陪我玩点什么', '来[CMD:open:jumprope]', ['perform:start-jumprope'], 'walk', null, null, 'a game asked'],
    ['帮我换身衣服', '好[CMD:preset:zen]', ['preset:zen'], 'walk', null, null, 'an outfit asked'],
    [
      '今天好累',
      '抱抱[CMD:add_todo:早点睡][CMD:pose:heart]',
      ['todo:早点睡'],
      'heart',
      null,
      null,
      'to-dos and poses run',
    ],
  ];
  for (const [said, text, effects, mode, offer, clicked, why] of cases) {
    await forEachCaller(async (ctx, caller) => {
      await ctx.send(scriptedAI({ text }), said);
      const label = `${ctx.name}, ${why}`;
      assert.deepEqual(ran(ctx), effects, `${label}: what ran`);
      assert.equal(ctx.app.pet.mode, mode, `${label}: mode`);
      const offers = ctx.lastReply().children.filter((c) => c.className === 'chat-offer');
      assert.deepEqual(
        offers.map((o) => o.ownText),
        offer ? [offer] : [],
        `${label}: the offer under the reply`,
      );
      if (!offer) return;
      if (caller.says) assert.ok(ctx.app.said.at(-1).text.includes(offer), `${label}: the pet's line offers it too`);
      offers[0].children[0].listeners.click[0]();
      assert.deepEqual(ran(ctx), clicked, `${label}: one click runs it`);
      const done = ctx.lastReply().children.filter((c) => c.className === 'chat-done');
      assert.equal(done.length, 1, `${label}: the offer became its note`);
      assert.equal(ctx.lastReply().children.filter((c) => c.className === 'chat-offer').length, 0, label);
    });
  }
  // A new countdown over a running one needs the user's word; with none running it just starts.
  await forEachCaller(async (ctx) => {
    ctx.app.features.applyPomoMinutes(30);
    ctx.app.features.startFocus();
    ctx.app.clock.advance(60000);
    await ctx.send(scriptedAI({ text: '好[CMD:focus:5]' }), '好无聊');
    assert.equal(ctx.pomo().minutes, 30, `${ctx.name}: the running countdown stays`);
    await ctx.send(scriptedAI({ text: '好[CMD:focus:5]' }), '重新来个番茄钟');
    assert.equal(ctx.pomo().minutes, 5, `${ctx.name}: asked, it restarts`);
  });
});

test('a held-back tag whose text is over its bound is not offered; its note says why', async () => {
  await forEachCaller(async (ctx) => {
    await ctx.send(scriptedAI({ text: `嗯[CMD:remind_daily:03:17|${'长'.repeat(101)}]` }), '今天好累');
    const reply = ctx.lastReply();
    assert.equal(reply.children.filter((c) => c.className === 'chat-offer').length, 0, ctx.name);
    assert.deepEqual(
      reply.children.map((c) => c.textContent),
      ['没有记下：提醒超过 100 字'],
      ctx.name,
    );
  });
});

test('every tag that ran shows its note with an undo for what it added, in the panel and in the pet’s line', async () => {
  await forEachCaller(async (ctx, caller) => {
    await ctx.send(
      scriptedAI({ text: '好[CMD:add_todo:买牛奶][CMD:remind_daily:8:00|早起]' }),
      '提醒我早起，顺便记个待办',
    );
    assert.deepEqual(workEffects(ctx.app), ['todo:买牛奶', 'daily:08:00:早起'], ctx.name);
    const notes = ctx.lastReply().children.filter((c) => c.className === 'chat-done');
    assert.deepEqual(
      notes.map((n) => n.ownText),
      ['已加入待办「买牛奶」', '已设每天 08:00 提醒「早起」'],
      ctx.name,
    );
    if (caller.says) {
      assert.equal(ctx.app.said.at(-1).text, '好\n（已加入待办「买牛奶」；已设每天 08:00 提醒「早起」）', ctx.name);
    }
    for (const note of notes) note.children[0].listeners.click[0]();
    assert.deepEqual(workEffects(ctx.app), [], `${ctx.name}: both undone`);
    assert.deepEqual(
      notes.map((n) => [n.textContent, n.children.length]),
      [
        ['已撤销：已加入待办「买牛奶」', 0],
        ['已撤销：已设每天 08:00 提醒「早起」', 0],
      ],
      `${ctx.name}: each undo once`,
    );
  });
});

test('stripping never assembles a tag, and bidirectional overrides never reach the screen', async () => {
  await forEachCaller(async (ctx) => {
    await ctx.send(scriptedAI({ text: '嘿[CM[CMD:pose:heart]D:open:jumprope]\u202e好\u2066的' }), '来点开心的');
    assert.equal(ctx.lastReply().ownText, '嘿好的', ctx.name);
    assert.equal(history(ctx.app).at(-1), '嘿好的', `${ctx.name}: nor in the history`);
    assert.ok(!ctx.calls.some(([, id]) => id === 'start-jumprope'), `${ctx.name}: no game`);
    assert.equal(ctx.app.pet.mode, 'heart', ctx.name);
    for (const look of ['[\u200bCMD:open:jumprope]', '［ＣＭＤ：pose:sleep］', '[c\u2060md: x]']) {
      await ctx.send(scriptedAI({ text: `哦${look}` }), '嗯');
      assert.equal(ctx.lastReply().ownText, '哦', `${ctx.name}: a look-alike span is stripped too: ${look}`);
    }
  });
});

test('failure lines: the public line, the user’s own busy service, no key at all; who keeps the turn', async () => {
  const cases = [
    // [state, result, line, why]
    [{}, { text: null, status: 429 }, PUBLIC_BUSY_LINE, 'the public line is busy'],
    [{ aiProvider: 'deepseek' }, { text: null, status: 429, fellBack: true }, PUBLIC_BUSY_LINE, 'fell back, busy'],
    [{ aiProvider: 'custom' }, { text: null, status: 429, fellBack: false }, OWN_BUSY_LINE, "the user's own endpoint"],
    [{ aiProvider: 'siliconflow' }, { text: null, status: 402, fellBack: false }, OWN_BUSY_LINE, 'own key, no quota'],
    [{}, { text: null, status: 0, error: 'no_key' }, NO_KEY_LINE, 'no key at all'],
  ];
  for (const [state, result, line, why] of cases) {
    await forEachCaller(async (ctx, caller) => {
      Object.assign(ctx.app.state, state);
      await ctx.send(scriptedAI(result), '在吗');
      assert.equal(ctx.app.said.at(-1).text, line, `${ctx.name}, ${why}`);
      assert.deepEqual(history(ctx.app), caller.keepsFailedTurn ? ['在吗'] : [], `${ctx.name}, ${why}: the turn`);
      const last = ctx.lastReply();
      if (line === NO_KEY_LINE) {
        assert.equal(last.ownText, NO_KEY_LINE, `${ctx.name}: the panel answers too`);
        assert.equal(last.children[0].children[0].textContent, '打开灵感设置', ctx.name);
      } else {
        assert.equal(last.className, 'chat-msg user', `${ctx.name}, ${why}: no answer bubble`);
      }
    });
  }
});

test('a superseded answer is dropped: never shown, said, or run', async () => {
  await forEachCaller(
    async (ctx) => {
      const ai = scriptedAI();
      const first = ctx.send(ai, '第一句');
      const second = ctx.send(ai, '第二句');
      ai.requests[0].resolve({ text: '旧的[CMD:add_todo:旧]' });
      ai.requests[1].resolve({ text: '新的' });
      await Promise.all([first, second]);
      await flush();
      assert.deepEqual(workEffects(ctx.app), [], `${ctx.name}: the old tag never ran`);
      assert.ok(!bubbles(ctx.els).some(([, t]) => t.startsWith('旧的')), `${ctx.name}: never shown`);
      assert.ok(!ctx.app.said.some((s) => s.text.startsWith('旧的')), `${ctx.name}: never said`);
      assert.equal(ctx.lastReply().ownText, '新的', ctx.name);
    },
    Object.keys(CALLERS).filter((n) => CALLERS[n].supersedes),
  );
});

test('voice over the pet’s own question keeps the question’s line until the voice answer replaces it', async () => {
  // The real bar and bubble: the quick reply's question holds the bubble; voice opens over it.
  const { app, els } = chatApp({ open: false, state: { userName: '小林' } });
  const shown = { text: '', hidden: true };
  for (const id of ['quick-reply-hud', 'quick-reply-input', 'voice-hud', 'voice-transcript', 'btn-dock-voice']) {
    const e = app.doc.createElement('div');
    e.style = {};
    els.set(id, e);
  }
  els.get('voice-hud').classList.add('hidden');
  const bubble = app.doc.createElement('div');
  const text = app.doc.createElement('div');
  els.set('speech-bubble', bubble);
  els.set('speech-text', text);
  app.say = (line, ms, options = {}) => {
    app.said.push({ text: line, ms, ...options });
    text.textContent = line;
    bubble.classList.remove('hidden');
    shown.text = line;
  };
  const { startQuickReply, openQuickReplyForQuestion } = await import('../../../web/assistant/quick-reply.js');
  startQuickReply(app, scriptedAI());
  const recordings = [];
  const ai = scriptedAI();
  const parts = {
    ...ai,
    record: async (env, handlers) => {
      recordings.push(handlers);
      return () => {};
    },
    transcribe: async () => '火锅',
  };
  app.closeAllOverlaysExcept = (keep) => {
    if (keep !== 'quick-reply-hud') app.features.closeQuickReply(true);
  };
  startVoice(app, parts);
  openQuickReplyForQuestion(app, '{name}中午想吃啥？', '午饭偏好');
  assert.equal(text.textContent, '小林中午想吃啥？');
  await app.features.toggleVoiceConversation();
  assert.ok(els.get('quick-reply-hud').classList.contains('hidden'), 'the bar closes');
  assert.ok(!bubble.classList.contains('hidden'), 'the question is still there to read');
  assert.equal(text.textContent, '小林中午想吃啥？');
  recordings[0].onEnd({ send: true, samples: new Float32Array(4800).fill(0.3), rate: 48000 });
  await flush();
  assert.equal(text.textContent, '小林中午想吃啥？', 'still there while the pet thinks');
  ai.requests[0].resolve({ text: '火锅好耶' });
  await flush();
  assert.equal(text.textContent, '火锅好耶', 'the voice answer replaces it');
  assert.deepEqual(app.state.userMemories, ['午饭偏好 -> 火锅']);

  // Cancelled instead: the question's line goes as its bar would have taken it.
  openQuickReplyForQuestion(app, '{name}周末干嘛？', '周末放松方式');
  await app.features.toggleVoiceConversation();
  assert.ok(!bubble.classList.contains('hidden'));
  app.features.stopVoiceSession(true);
  assert.ok(bubble.classList.contains('hidden'), 'a cancelled voice turn lets the question go');
});
