// The tarot tab: three of six face-down backs are picked, then a past/present/future spread of three
// major-arcana cards is drawn at random and read by the AI.
import { TAROT_DECK, renderTarotCardSVG } from './tarot-cards.js';
import { shuffle } from '../shell/templates.js';
import { checkDivinationCooldown } from './fortune-cooldown.js';
import { jiggle, jump, boing, pop } from './mystic-pet.js';
import { dropBidiControls } from './outside-text.js';

export const TAROT_TEXT = {
  reading: '三张牌已翻开，塔芙正在串联牌阵解读……',
  offline: '当前没连上网，等网络通畅后点「洗牌重抽」就能看完整三牌阵解读啦～',
  defaultQuestion: '近期整体状态与指引',
};

const POSITIONS = ['过去', '现在', '未来'];
const SHUFFLE_MS = 820;

/** Three different cards of a shuffled deck, each upright with probability 0.65. */
export function drawTarotSpread(random = Math.random) {
  return shuffle([...TAROT_DECK], random)
    .slice(0, 3)
    .map((card, i) => {
      const upright = random() < 0.65;
      return {
        position: POSITIONS[i],
        card,
        upright,
        orientation: upright ? '正位' : '逆位',
        keyword: upright ? card.up : card.rev,
      };
    });
}

/** The reading request's user message. */
export function tarotUserMessage(question, spread) {
  const described = spread
    .map(
      (s) =>
        s.position + '：「' + s.card.num + ' · ' + s.card.name + '（' + s.orientation + '）」（' + s.keyword + '）',
    )
    .join('；');
  return [
    '用户在塔罗三牌阵中问的问题是：「' + question + '」。',
    '翻开的三张大阿卡纳牌阵为：' + described + '。',
    '请以专业但通俗暖心的塔罗解读口吻（保留塔芙自然朋友感、去性别化、不装神弄鬼），写一段 110~170 字的串联解读：按「过去→现在→未来」点出三张牌之间的因果与趋势，最后给 1~2 条具体可落地的建议。不要用 Markdown 列表或标题。',
  ].join('\n');
}

/**
 * Binds the tarot tab. ctx: {cooldown, deps: {callAI, systemPrompt, weather}}. Answers the tab's
 * operations for the panel.
 */
export function startTarot(app, ctx) {
  const { doc, clock } = app;
  const el = (id) => doc.getElementById(id);
  const random = app.random || Math.random;
  let picks = [];
  let busy = false;
  let draw = 0;
  let shuffleTimer = null;

  const backs = () => Array.from(doc.querySelectorAll('#tarot-backs .tarot-back'));

  function refreshPicks() {
    for (const back of backs()) {
      const order = picks.indexOf(Number(back.dataset.pos));
      back.classList.toggle('picked', order >= 0);
      back.textContent = order >= 0 ? String(order + 1) : '✦';
    }
    const hint = el('tarot-hint');
    if (hint) hint.textContent = '凭直觉任选 3 张牌（已选 ' + picks.length + '/3）';
    const confirm = el('btn-tarot-confirm');
    if (confirm) {
      confirm.disabled = picks.length !== 3;
      confirm.textContent = picks.length === 3 ? '翻开三张牌并解读' : '请先选择 3 张牌（' + picks.length + '/3）';
    }
  }

  function togglePick(pos) {
    if (busy) return;
    const at = picks.indexOf(pos);
    if (at >= 0) picks.splice(at, 1);
    else if (picks.length < 3) {
      picks.push(pos);
      pop(app, 420 + 60 * picks.length);
    }
    refreshPicks();
  }

  function playTarotShuffleAnim() {
    const row = el('tarot-backs');
    if (row) {
      row.classList.remove('shuffling');
      void row.offsetWidth; // restart the animation
      row.classList.add('shuffling');
      if (shuffleTimer !== null) clock.clearTimeout(shuffleTimer);
      shuffleTimer = clock.setTimeout(() => {
        shuffleTimer = null;
        row.classList.remove('shuffling');
      }, SHUFFLE_MS);
    }
    pop(app, 380);
    clock.setTimeout(() => pop(app, 460), 160);
  }

  function showStage(result) {
    const pick = el('tarot-pick');
    if (pick) pick.classList.toggle('hidden', result);
    const shown = el('tarot-result');
    if (shown) shown.classList.toggle('hidden', !result);
  }

  function renderSpread(spread) {
    const grid = el('tarot-spread');
    if (!grid) return;
    grid.replaceChildren();
    for (const s of spread) {
      const slot = doc.createElement('div');
      slot.className = 'tarot-slot';
      const label = doc.createElement('div');
      label.className = 'tarot-position';
      label.textContent = s.position;
      const name = doc.createElement('div');
      name.className = 'tarot-name';
      name.textContent = s.card.name + '·' + s.orientation;
      slot.append(label, renderTarotCardSVG(s.card, doc, !s.upright), name);
      grid.append(slot);
    }
  }

  const setReading = (text) => {
    const reading = el('tarot-reading');
    if (reading) reading.textContent = dropBidiControls(text);
  };

  async function confirm() {
    if (picks.length !== 3 || busy) return;
    if (!checkDivinationCooldown(app, ctx.cooldown, '塔罗')) return;
    busy = true;
    const seq = ++draw;
    const spread = drawTarotSpread(random);
    jump(app);
    boing(app, 0.88);
    showStage(true);
    renderSpread(spread);
    setReading(TAROT_TEXT.reading);
    const field = el('tarot-question');
    const question = (field && field.value.trim()) || TAROT_TEXT.defaultQuestion;
    const weather = await ctx.deps.weather(false);
    const messages = [
      { role: 'system', content: ctx.deps.systemPrompt(weather) },
      { role: 'user', content: tarotUserMessage(question, spread) },
    ];
    const result = await ctx.deps.callAI(messages, { maxTokens: 320, temperature: 0.85, returnMeta: true });
    // A reshuffle meanwhile put the backs out again: this reading belongs to no shown spread.
    if (seq !== draw) return;
    setReading((result && result.text) || TAROT_TEXT.offline);
    busy = false;
  }

  function redraw() {
    busy = false;
    draw++;
    picks = [];
    showStage(false);
    refreshPicks();
    playTarotShuffleAnim();
    jiggle(app, 0.18);
  }

  for (const back of backs()) back.addEventListener('click', () => togglePick(Number(back.dataset.pos)));
  const confirmButton = el('btn-tarot-confirm');
  if (confirmButton) confirmButton.addEventListener('click', () => confirm());
  const redrawButton = el('btn-tarot-redraw');
  if (redrawButton) redrawButton.addEventListener('click', redraw);
  return { playTarotShuffleAnim, confirm, togglePick };
}
