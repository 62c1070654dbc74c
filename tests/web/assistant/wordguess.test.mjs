import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  WG_WORDS,
  embeddingCosToScore,
  cosineSimilarity,
  sanitizeWordGuessClue,
  parseJudgeReply,
  nextSecretWord,
} from '../../../web/assistant/wordguess-score.js';
import {
  newWordGuessGame,
  prepareGuess,
  judgeGuess,
  startWordGuess,
  WG_TEXT,
} from '../../../web/assistant/wordguess.js';
import { fetchZhipuEmbeddings } from '../../../web/assistant/embeddings.js';
import { startScriptedServer } from '../../support/scripted-server.mjs';
import { fakeApp, fakeElements } from './fakes.mjs';

// A unit vector whose cosine with [1, 0] is `cos`.
const atCos = (cos) => [cos, Math.sqrt(1 - cos * cos)];
// The cosine that the embedding judge turns into `score`.
function cosFor(score) {
  for (let c = 0.54; c <= 0.92; c += 0.0001) if (embeddingCosToScore(c) === score) return c;
  throw new Error(`no cosine gives ${score}`);
}

// Judges that record their calls: the embeddings answer the guess at `embScore` (null: failing), the
// AI answers `aiReply` (null: no text).
function fakeJudges({ embScore = null, aiReply = null, key = 'k' } = {}) {
  const calls = { embed: [], ai: [] };
  return {
    calls,
    key: () => key,
    embed: async (texts) => {
      calls.embed.push(texts);
      if (embScore === null) return null;
      return texts.map((t, i) => (texts.length === 2 && i === 0 ? [1, 0] : atCos(cosFor(embScore))));
    },
    ai: async (messages) => {
      calls.ai.push(messages);
      return { text: aiReply, status: 200, error: aiReply === null ? 'network' : '' };
    },
  };
}

function gameWith(secret) {
  const game = newWordGuessGame();
  game.secret = secret;
  return game;
}

test('the embedding score curve', () => {
  const cases = [
    [0.3, 1],
    [0.54, 1],
    [0.6, 13],
    [0.7, 37],
    [0.8, 64],
    [0.85, 79],
    [0.9, 93],
    [0.92, 99],
    [1, 99],
  ];
  for (const [cos, score] of cases) assert.equal(embeddingCosToScore(cos), score, `cosine ${cos}`);
  assert.equal(cosineSimilarity([1, 2], [1, 2, 3]), 0, 'vectors of different lengths');
  assert.equal(cosineSimilarity([0, 0], [1, 1]), 0, 'a vector without length');
  assert.equal(cosineSimilarity(null, [1]), 0, 'a missing vector');
});

test('clues: a leak, a short or missing clue give the band fallback; quotes go; long ones are cut', () => {
  const cases = [
    ['leaks a character of the answer', '布料做的', '帆布包', 70, '方向很对，再聚焦一点'],
    ['leaks at a high score', '能装很多东西的包', '帆布包', 90, '几乎贴脸了，再微调'],
    ['too short after trimming', '「嗯」！', '月亮', 30, '离得有点远，跳出思路'],
    ['not a string', 42, '月亮', 50, '沾了点边，换个角度'],
    ['missing', null, '月亮', 100, '正中靶心！'],
    ['quotes and a trailing mark', '“晚上才出来”？！', '月亮', 60, '晚上才出来'],
    ['20 characters', '一二三四五六七八九十一二三四五六七八九十', '月亮', 60, '一二三四五六七八九十一二…'],
    ['13 characters stay', '一二三四五六七八九十一二三', '月亮', 60, '一二三四五六七八九十一二三'],
  ];
  for (const [name, clue, secret, score, expected] of cases) {
    assert.equal(sanitizeWordGuessClue(clue, secret, score), expected, name);
  }
});

test("the AI judge's reply: JSON amid text, a plain number, nothing usable", () => {
  const cases = [
    ['好的：{"score": 87, "clue": "装书出门"} 就这样', { score: 87, clue: '装书出门' }],
    ['{"score":"130","clue":5}', { score: 100, clue: null }],
    ['{"clue":"只有线索"}', { score: null, clue: '只有线索' }],
    ['我觉得大概 0 分吧 然后 55', { score: 1, clue: null }],
    ['没法打分', { score: null, clue: null }],
  ];
  for (const [reply, expected] of cases) assert.deepEqual(parseJudgeReply(reply), expected, reply);
});

test('scoring a guess: substring floors, the blend, and both judges sure of it', async () => {
  const cases = [
    // [secret, guess, embedding score, AI reply, expected score]
    ['帆布包', '包', 40, '{"score":50,"clue":"出门背着"}', 78],
    ['帆布包', '布包', 40, '{"score":50,"clue":"出门背着"}', 88],
    ['帆布包', '布包', null, null, null],
    ['月亮', '太阳', 80, '{"score":99,"clue":"挂在天上"}', 100],
    ['月亮', '太阳', 70, '{"score":99,"clue":"挂在天上"}', 82],
    ['月亮', '太阳', 70, null, 70],
    ['月亮', '太阳', null, '{"score":33}', 33],
    ['月亮', '太阳', null, '嗯……', 20],
  ];
  for (const [secret, guess, embScore, aiReply, expected] of cases) {
    const name = `${guess} for ${secret}, embeddings ${embScore}, AI ${aiReply}`;
    const game = gameWith(secret);
    const outcome = await judgeGuess(game, guess, fakeJudges({ embScore, aiReply }));
    if (expected === null) {
      assert.equal(outcome.kind, 'network', name);
      assert.deepEqual(game.guesses, [], `${name}: nothing recorded`);
      continue;
    }
    assert.equal(outcome.score, expected, name);
    assert.equal(outcome.won, expected === 100, `${name}: a 100 wins`);
    assert.equal(game.ended, expected === 100, `${name}: a 100 ends the game`);
    assert.equal(game.guesses.at(-1).score, expected, `${name}: recorded`);
    assert.equal(game.busy, false, `${name}: no longer busy`);
  }
});

test('the secret vector is asked with the first guess, kept, and then only the guess is asked', async () => {
  const game = gameWith('雨伞');
  const judges = fakeJudges({ embScore: 50, aiReply: '{"score":50,"clue":"下雨天用"}' });
  await judgeGuess(game, '雨衣', judges);
  await judgeGuess(game, '雨靴', judges);
  assert.deepEqual(judges.calls.embed, [['雨伞', '雨衣'], ['雨靴']]);
  const [system, user] = judges.calls.ai[0];
  assert.match(system.content, /^你是精准的中文语义猜词裁判.*\{"score":整数,"clue":"5到10字不剧透的隐晦提示"\}。$/);
  assert.match(user.content, /^我们在玩中文语义猜词游戏。谜底是「雨伞」，用户猜的是「雨衣」。\n/);
});

test('the exact word wins with 100 at once; a repeat is refused unscored; nothing while ended', () => {
  const game = gameWith('火锅');
  game.guesses.push({ word: '麻辣烫', score: 70, hint: 'x' });
  assert.deepEqual(prepareGuess(game, ' 麻辣烫 '), { kind: 'repeat', guess: '麻辣烫' });
  assert.equal(game.guesses.length, 1, 'the repeat is not recorded');
  assert.deepEqual(prepareGuess(game, '火锅'), { kind: 'exact', guess: '火锅', steps: 2 });
  assert.deepEqual(game.guesses.at(-1), { word: '火锅', score: 100, hint: '正中靶心！' });
  assert.equal(game.ended, true);
  assert.deepEqual(prepareGuess(game, '别的'), { kind: 'ignore' }, 'an ended game takes no guess');
  assert.deepEqual(prepareGuess(gameWith('火锅'), '   '), { kind: 'ignore' }, 'an empty field');
});

test('50 new games use every word once', () => {
  const bag = [];
  let seed = 7;
  const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
  const words = Array.from({ length: 50 }, () => nextSecretWord(bag, random));
  assert.equal(new Set(words).size, 50);
  assert.deepEqual([...words].sort(), [...WG_WORDS].sort());
});

// The panel without a document: the field and the status line as plain records.
function playWithoutDocument(judges) {
  const elements = fakeElements(['wg-input', 'wg-status']);
  const app = fakeApp({ now: 0, elements });
  app.panels = { isOpen: () => false, openPanel: () => {} };
  const wg = startWordGuess(app, judges);
  wg.openWordGuessPanel();
  const guess = async (word) => {
    elements.get('wg-input').value = word;
    await wg.submitWordGuess();
    return elements.get('wg-status').textContent;
  };
  return { app, wg, guess };
}

test('without an embeddings key the AI judges alone and the pet says once that scores are rougher', async () => {
  const judges = fakeJudges({ key: '', aiReply: '{"score":30,"clue":"换个思路"}' });
  const { app, wg, guess } = playWithoutDocument(judges);
  wg.game.secret = '地图';
  assert.match(await guess('指南针'), /^「指南针」关联度 30%/);
  assert.match(await guess('护照'), /^「护照」关联度 30%/);
  assert.deepEqual(judges.calls.embed, [], 'no embeddings request without a key');
  assert.equal(app.said.filter((l) => l.text === WG_TEXT.noKey).length, 1, 'said once');
});

test('with neither judge the network line shows and the same guess can be tried again', async () => {
  const judges = fakeJudges({ embScore: null, aiReply: null });
  const { wg, guess } = playWithoutDocument(judges);
  wg.game.secret = '地图';
  assert.equal(await guess('指南针'), WG_TEXT.network);
  assert.deepEqual(wg.game.guesses, []);
  assert.equal(await guess('指南针'), WG_TEXT.network, 'not refused as a repeat');
  assert.equal(judges.calls.ai.length, 2);
});

test('a guess still judged when the answer is shown or a new round starts is dropped', async () => {
  for (const interrupt of ['giveUp', 'startNewWordGuess']) {
    const answers = [];
    const judges = { key: () => '', embed: async () => null, ai: () => new Promise((r) => answers.push(r)) };
    const { app, wg, guess } = playWithoutDocument(judges);
    const pending = guess('指南针');
    assert.equal(app.pet.chatState, 'thinking');
    wg[interrupt]();
    answers[0]({ text: '{"score":50,"clue":"能指方向"}' });
    await pending;
    assert.deepEqual(wg.game.guesses, [], `${interrupt}: the late score is not recorded`);
    assert.equal(app.pet.chatState, 'none', `${interrupt}: the pet stops thinking`);
  }
});

test('the embeddings request, its answer in input order, and no request without a key', async () => {
  globalThis.__TAFU_TEST_SETTINGS__ = { ZHIPU_API_BASE: 'https://zhipu.test' };
  try {
    const sent = [];
    const answer =
      (text, ok = true) =>
      async (url, options) => (sent.push([url, options]), { ok, status: 200, text });
    const data = JSON.stringify({
      data: [
        { index: 1, embedding: [2] },
        { index: 0, embedding: [1] },
      ],
    });
    assert.deepEqual(await fetchZhipuEmbeddings(['a', 'b'], 'sk', answer(data)), [[1], [2]]);
    const [url, options] = sent[0];
    assert.equal(url, 'https://zhipu.test/api/paas/v4/embeddings');
    assert.equal(options.method, 'POST');
    assert.deepEqual(options.headers, { 'Content-Type': 'application/json', Authorization: 'Bearer sk' });
    assert.deepEqual(JSON.parse(options.body), { model: 'embedding-3', input: ['a', 'b'] });
    assert.equal(options.timeoutMs, 10000);
    const failures = [
      ['not JSON', answer('<html>')],
      ['no data list', answer('{"error":"x"}')],
      ['a failed exchange', answer('', false)],
    ];
    for (const [name, http] of failures) assert.equal(await fetchZhipuEmbeddings(['a'], 'sk', http), null, name);
    sent.length = 0;
    assert.equal(await fetchZhipuEmbeddings(['a'], '', answer(data)), null);
    assert.deepEqual(sent, [], 'no request without a key');
  } finally {
    delete globalThis.__TAFU_TEST_SETTINGS__;
  }
});

test('a stored key reaches the embeddings only when it was saved for the Zhipu service', async () => {
  const server = await startScriptedServer([
    { method: 'POST', path: '/api/paas/v4/embeddings', body: { data: [{ index: 0, embedding: [1, 0] }] } },
  ]);
  globalThis.__TAFU_TEST_SETTINGS__ = { ZHIPU_API_BASE: server.base, BUILTIN_ZHIPU_KEY: 'built-in' };
  try {
    const cases = [
      // [the provider the key was saved for, the stored key, the key the embeddings carry]
      ['zhipu', ' user-key ', 'user-key'],
      ['free', 'user-key', 'user-key'],
      ['siliconflow', 'user-key', 'built-in'],
      ['deepseek', 'user-key', 'built-in'],
      ['custom', 'user-key', 'built-in'],
      ['zhipu', '', 'built-in'],
    ];
    for (const [savedFor, key, expected] of cases) {
      server.requests.length = 0;
      const app = fakeApp({ now: 0, state: { aiProvider: 'zhipu', aiKeyProvider: savedFor, aiApiKey: key } });
      app.win = globalThis;
      app.panels = { isOpen: () => false, openPanel: () => {} };
      startWordGuess(app).openWordGuessPanel();
      for (let i = 0; i < 50 && server.requests.length === 0; i++) await new Promise((r) => setTimeout(r, 10));
      assert.equal(server.requests[0].headers.authorization, `Bearer ${expected}`, `a key saved for "${savedFor}"`);
    }
  } finally {
    delete globalThis.__TAFU_TEST_SETTINGS__;
    await server.close();
  }
});
