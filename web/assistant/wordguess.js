// The word-guess game ("猜词挑战"): the pet thinks of an everyday word, every guess is judged by the
// embeddings and the chat AI at once, and the guess list shows how close each came.
import { callTafuAI, zhipuKey, httpEnvOf } from './ai.js';
import { tafuHttpRequest } from './http.js';
import { fetchZhipuEmbeddings } from './embeddings.js';
import {
  nextSecretWord,
  cosineSimilarity,
  embeddingCosToScore,
  sanitizeWordGuessClue,
  parseJudgeReply,
  blendWordGuessScore,
  wordGuessColour,
  sortedGuesses,
  wordGuessJudgeMessages,
} from './wordguess-score.js';
import { jiggle, jump, expression, boing, sayForced } from './mystic-pet.js';
import { dropBidiControls } from './outside-text.js';

const PANEL = 'panel-wordguess';
const FOCUS_DELAY_MS = 40;

export const WG_TEXT = {
  newStatus: '塔芙心里想好了一个日常中文词！输入任意词，右边会给你隐晦提示与关联度。',
  newLine: '新的一题想好啦！来猜猜塔芙心里藏了什么词～',
  network: '当前网络不太稳，等联网通畅后再猜吧～',
  noKey: '没连上向量接口，这局塔芙只凭灵感打分，关联度会粗糙一些～',
};

/** A game with no word yet; the word bag lives as long as the game record. */
export function newWordGuessGame() {
  return {
    secret: '',
    secretVector: null,
    guesses: [],
    busy: false,
    ended: false,
    bag: [],
    round: 0,
    toldNoKey: false,
  };
}

/** A new round: the next word from the bag, everything else forgotten. */
export function startRound(game, random = Math.random) {
  game.secret = nextSecretWord(game.bag, random);
  game.secretVector = null;
  game.guesses = [];
  game.ended = false;
  game.busy = false;
  game.round++;
  return game.secret;
}

/**
 * What a typed guess leads to before any judge: nothing (busy, ended, empty), a repeat, the exact word
 * (recorded at once with 100 and the game ended) or a guess to judge.
 */
export function prepareGuess(game, raw) {
  const guess = String(raw ?? '').trim();
  if (game.busy || game.ended || !game.secret || !guess) return { kind: 'ignore' };
  if (game.guesses.some((g) => g.word === guess)) return { kind: 'repeat', guess };
  if (guess === game.secret) {
    game.guesses.push({ word: guess, score: 100, hint: '正中靶心！' });
    game.ended = true;
    return { kind: 'exact', guess, steps: game.guesses.length };
  }
  return { kind: 'judge', guess };
}

// The embedding judge's score, or null; `noKey` when there is no key to ask with.
async function embeddingJudge(game, guess, judges) {
  const key = judges.key();
  if (!key) return { score: null, noKey: true };
  const secret = game.secret;
  let secretVector = game.secretVector;
  let guessVector = null;
  if (secretVector) {
    const vectors = await judges.embed([guess], key);
    guessVector = vectors && vectors[0];
  } else {
    const vectors = await judges.embed([secret, guess], key);
    if (vectors) {
      [secretVector, guessVector] = vectors;
      if (game.secret === secret) game.secretVector = secretVector;
    }
  }
  if (!secretVector || !guessVector) return { score: null, noKey: false };
  return { score: embeddingCosToScore(cosineSimilarity(secretVector, guessVector)), noKey: false };
}

async function aiJudge(game, guess, judges) {
  const result = await judges.ai(wordGuessJudgeMessages(game.secret, guess));
  const text = result && typeof result.text === 'string' && result.text.trim() ? result.text : null;
  return text === null ? null : parseJudgeReply(text);
}

/**
 * Judges `guess` with both judges at once and records it. Answers {kind: 'network'} when neither
 * judge gave anything (nothing recorded), {kind: 'stale'} when the round ended or a new one began
 * meanwhile, else
 * {kind: 'scored', guess, score, hint, won, steps, noKey}.
 * judges: {key: () => string, embed: (texts, key) => vectors or null, ai: (messages) => {text}}.
 */
export async function judgeGuess(game, guess, judges) {
  const round = game.round;
  game.busy = true;
  let embedding;
  let ai;
  try {
    [embedding, ai] = await Promise.all([embeddingJudge(game, guess, judges), aiJudge(game, guess, judges)]);
  } finally {
    if (game.round === round) game.busy = false;
  }
  // A new round, or the answer shown meanwhile: this guess belongs to no running game.
  if (game.round !== round || game.ended) return { kind: 'stale' };
  if (embedding.score === null && ai === null) return { kind: 'network', noKey: embedding.noKey };
  const score = blendWordGuessScore(embedding.score, ai ? ai.score : null, guess, game.secret);
  const hint = sanitizeWordGuessClue(ai ? ai.clue : null, game.secret, score);
  game.guesses.push({ word: guess, score, hint });
  if (score >= 100) game.ended = true;
  return { kind: 'scored', guess, score, hint, won: score >= 100, steps: game.guesses.length, noKey: embedding.noKey };
}

/** The status line after a scored guess that did not win. */
export function scoredStatus(guess, score) {
  if (score >= 78) return '「' + guess + '」关联度 ' + score + '%！很烫手了，顺着右侧提示微调一下～';
  if (score >= 45) return '「' + guess + '」关联度 ' + score + '%，有点意思，看看右侧小线索～';
  return '「' + guess + '」关联度 ' + score + '%，还差得有点远，结合右侧提示换个方向！';
}

const TAUNTS = [
  '哈哈哈哈就这？才猜了 {n} 次就举白旗啦？本鱼心里想的明明是「{secret}」，罚你等会儿请我喝一杯！',
  '略略略～这么简单的「{secret}」都猜不出来，看来今天脑子有点偷懒哦，再来一局找回场子不？',
  '嘿嘿本鱼赢啦！答案是「{secret}」～不服的话点「换一题」，看你下局能不能扳回来！',
];

/**
 * Binds the panel and registers `openWordGuessPanel`. deps (tests pass their own): `ai(messages)`
 * the AI judge's request, `embed(texts, key)`, `key()` the embeddings key.
 */
export function startWordGuess(app, deps = {}) {
  const { doc, clock } = app;
  const el = (id) => doc.getElementById(id);
  const judges = {
    ai: deps.ai || ((messages) => callTafuAI(app, messages, { maxTokens: 70, temperature: 0.25, returnMeta: true })),
    embed:
      deps.embed ||
      ((texts, key) => fetchZhipuEmbeddings(texts, key, (url, o) => tafuHttpRequest(url, o, httpEnvOf(app)))),
    // The user's key only when it was saved for this service, else the built-in one.
    key: deps.key || (() => zhipuKey(app)),
  };
  const game = newWordGuessGame();
  const random = app.random || Math.random;

  const setStatus = (text) => {
    const status = el('wg-status');
    if (status) status.textContent = text;
  };
  const field = () => el('wg-input');
  const setFieldEnabled = (on) => {
    const input = field();
    if (input) input.disabled = !on;
    const button = el('btn-wg-guess');
    if (button) button.disabled = !on;
  };
  const focusSoon = () =>
    clock.setTimeout(() => {
      const input = field();
      if (input && !input.disabled) input.focus();
    }, FOCUS_DELAY_MS);
  const setThinking = (on) => {
    if (app.pet) app.pet.chatState = on ? 'thinking' : 'none';
  };

  function renderList() {
    const list = el('wg-list');
    if (!list) return;
    list.replaceChildren();
    for (const g of sortedGuesses(game.guesses)) {
      const colour = wordGuessColour(g.score);
      const row = doc.createElement('li');
      row.className = 'wg-row';
      const bar = doc.createElement('div');
      bar.className = 'wg-bar';
      bar.style.width = g.score + '%';
      bar.style.background = colour;
      const word = doc.createElement('span');
      word.className = 'wg-word';
      word.textContent = dropBidiControls(g.word);
      const hint = doc.createElement('span');
      hint.className = 'wg-hint';
      hint.textContent = dropBidiControls(g.hint);
      hint.title = hint.textContent;
      const score = doc.createElement('span');
      score.className = 'wg-score';
      score.textContent = g.score + '%';
      score.style.color = colour;
      row.append(bar, word, hint, score);
      list.append(row);
    }
  }

  function startNewWordGuess() {
    startRound(game, random);
    setThinking(false);
    renderList();
    setStatus(WG_TEXT.newStatus);
    const secret = game.secret;
    const key = judges.key();
    if (key) {
      Promise.resolve(judges.embed([secret], key)).then((vectors) => {
        if (game.secret === secret && vectors && vectors[0]) game.secretVector = vectors[0];
      });
    }
    const input = field();
    if (input) input.value = '';
    setFieldEnabled(true);
    focusSoon();
    jiggle(app, 0.16);
    sayForced(app, WG_TEXT.newLine, 3200);
  }

  function won(steps, line) {
    setFieldEnabled(false);
    jump(app);
    expression(app, 'happy', 3.0);
    return line(steps);
  }

  async function submitWordGuess() {
    const input = field();
    const prepared = prepareGuess(game, input ? input.value : '');
    if (prepared.kind === 'ignore') return;
    if (input) input.value = '';
    const { guess } = prepared;
    if (prepared.kind === 'repeat') {
      setStatus('「' + guess + '」已经猜过啦，换个方向试试！');
      return;
    }
    if (prepared.kind === 'exact') {
      renderList();
      setStatus('猜中啦！答案就是「' + guess + '」，一共用了 ' + prepared.steps + ' 步！');
      won(prepared.steps, () => {
        boing(app, 0.95);
        sayForced(app, '厉害呀！{n} 步就猜出「{word}」了，果然跟本鱼同频！', 4800, { n: prepared.steps, word: guess });
      });
      return;
    }
    setThinking(true);
    setStatus('塔芙正在感应「' + guess + '」和谜底的关联……');
    const outcome = await judgeGuess(game, guess, judges);
    setThinking(false);
    if (outcome.kind === 'stale') return;
    if (outcome.kind === 'network') {
      setStatus(WG_TEXT.network);
      return;
    }
    renderList();
    if (outcome.won) {
      setStatus('猜中啦！谜底就是「' + game.secret + '」，一共用了 ' + outcome.steps + ' 步！');
      won(outcome.steps, () =>
        sayForced(app, '太强了！{n} 步就锁定了「{word}」！', 4800, { n: outcome.steps, word: game.secret }),
      );
      return;
    }
    setStatus(scoredStatus(guess, outcome.score));
    if (outcome.score >= 78) jiggle(app, 0.18);
    // Without the embeddings the AI's score stands alone: say so once.
    if (outcome.noKey && !game.toldNoKey) {
      game.toldNoKey = true;
      sayForced(app, WG_TEXT.noKey, 4200);
    }
  }

  function giveUp() {
    if (!game.secret || game.ended) return;
    game.ended = true;
    setFieldEnabled(false);
    const n = game.guesses.length;
    setStatus('已揭晓答案：「' + game.secret + '」（本局共猜 ' + n + ' 次）');
    const pet = app.pet;
    if (pet && typeof pet.setMode === 'function') pet.setMode('blep');
    expression(app, 'smug', 4.0);
    jump(app);
    const taunt = TAUNTS[Math.floor(random() * TAUNTS.length)] || TAUNTS[0];
    sayForced(app, taunt, 6200, { n, secret: game.secret });
  }

  function openWordGuessPanel() {
    const panel = el(PANEL);
    if (panel && app.panels.isOpen(PANEL)) app.positionPanelBesidePet(panel);
    else app.panels.openPanel(PANEL);
    if (!game.secret || game.ended) startNewWordGuess();
    else focusSoon();
  }

  const click = (id, action) => {
    const b = el(id);
    if (b) b.addEventListener('click', action);
  };
  click('btn-wg-guess', () => submitWordGuess());
  click('btn-wg-giveup', giveUp);
  click('btn-wg-new', startNewWordGuess);
  const input = field();
  if (input) {
    input.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' || e.isComposing || e.keyCode === 229) return;
      e.preventDefault();
      submitWordGuess();
    });
  }

  Object.assign(app.features, { openWordGuessPanel, startNewWordGuess, submitWordGuess });
  return { game, openWordGuessPanel, startNewWordGuess, submitWordGuess, giveUp };
}
