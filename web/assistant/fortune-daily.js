// The daily fortune: asked of the AI at most once a day for each birthday, kept in the state record,
// and shown as a card with a level, the zodiac sign, a lucky colour and item, and a comment.
import { getTodayStr, getDateDisplay, getZodiacSign } from './dates.js';
import { jump, boing, mysticOff } from './mystic-pet.js';
import { dropBidiControls } from './outside-text.js';

export const DAILY_TEXT = {
  loading: '塔芙正在晃运势盒，稍等两秒……',
  offline: '暂时没连上网，等网络好了再找塔芙拆运势盒吧～',
};

const cut = (v, n) =>
  Array.from(String(v ?? '').trim())
    .slice(0, n)
    .join('');

/** The stored birthday as {month, day} when both are non-zero integers, else null. */
export function knownBirthday(state) {
  const month = parseInt(state.birthMonth, 10);
  const day = parseInt(state.birthDay, 10);
  return month && day ? { month, day } : null;
}

/** Today's stored fortune for this birthday, or null. */
export function cachedFortune(state, today, { month, day }) {
  const cache = state.fortuneCache;
  if (!cache || typeof cache !== 'object') return null;
  return cache.date === today && cache.bday === `${month}-${day}` ? cache : null;
}

/** The fortune request's user message. */
export function fortuneUserMessage(now, month, day, weather) {
  const summary = (weather && weather.summary) || '未知';
  const template = JSON.stringify({
    level: '2~4字运势关键词如今日上吉/灵感在线',
    color: '2~5字具体幸运色',
    item: '2~6字具体幸运物或饮品',
    text: '55~95字塔芙口吻的今日运势点评，自然轻松有活人感，去性别化，结合今天天气与工作心情给实用小建议',
  });
  return [
    '今天是 ' + getDateDisplay(now) + '，当地天气是「' + summary + '」。',
    '用户的生日是 ' + month + '月' + day + '日（' + getZodiacSign(month, day) + '）。',
    '请根据今天的日期、实时天气和用户的生日星座，用严格 JSON 格式返回今日运势（不要输出任何 Markdown 代码块或多余文字）：',
    template,
  ].join('\n');
}

/**
 * The fortune in a reply: the JSON object from the first "{" to the last "}", or, for a reply that is
 * not JSON, the whole reply as the comment. A JSON object without a comment is no fortune.
 */
export function parseFortuneReply(reply, zodiac) {
  const text = String(reply).trim();
  const from = text.indexOf('{');
  const to = text.lastIndexOf('}');
  let parsed;
  try {
    parsed = JSON.parse(from >= 0 && to > from ? text.slice(from, to + 1) : text);
  } catch {
    return { level: '今日运势', zodiac, color: '', item: '', text };
  }
  if (!parsed || typeof parsed !== 'object') return { level: '今日运势', zodiac, color: '', item: '', text };
  const comment = typeof parsed.text === 'string' ? parsed.text.trim() : '';
  if (!comment) return null;
  return {
    level: cut(parsed.level || '今日运势', 12),
    zodiac,
    color: cut(parsed.color, 14),
    item: cut(parsed.item, 16),
    text: comment,
  };
}

/** Asks the AI for today's fortune; resolves with a fortune or null. */
export async function generateAIFortune(month, day, weather, deps) {
  const messages = [
    { role: 'system', content: deps.systemPrompt(weather) },
    { role: 'user', content: fortuneUserMessage(new Date(deps.now()), month, day, weather) },
  ];
  const reply = await deps.callAI(messages, { maxTokens: 260, temperature: 0.9 });
  if (typeof reply !== 'string' || !reply.trim()) return null;
  return parseFortuneReply(reply, getZodiacSign(month, day));
}

/** What the card shows for a fortune: the pills only when there is a colour or an item. */
export function fortuneCardView(fortune, { month, day }) {
  const zodiac = fortune.zodiac || '';
  const pills = fortune.color || fortune.item ? { color: fortune.color || '-', item: fortune.item || '-' } : null;
  return {
    level: fortune.level || '今日运势',
    badge: month + '月' + day + '日' + (zodiac ? ' · ' + zodiac : ''),
    pills,
    text: fortune.text || '',
  };
}

// The daily tab's parts, each optional.
function dailyView(doc) {
  const el = (id) => doc.getElementById(id);
  const show = (id, on) => {
    const e = el(id);
    if (e) e.classList.toggle('hidden', !on);
  };
  const setText = (id, text) => {
    const e = el(id);
    if (e) e.textContent = dropBidiControls(text);
  };
  return {
    meta: (now, weather) =>
      setText('fortune-meta', getDateDisplay(now) + ' · ' + ((weather && weather.summary) || '未知')),
    showForm: (on) => {
      show('fortune-setup', on);
      show('fortune-result', !on);
    },
    loading() {
      show('fortune-badges', false);
      show('fortune-pills', false);
      setText('fortune-text', DAILY_TEXT.loading);
    },
    offline: () => setText('fortune-text', DAILY_TEXT.offline),
    card(view) {
      setText('fortune-level', view.level);
      setText('fortune-zodiac', view.badge);
      show('fortune-badges', true);
      show('fortune-pills', !!view.pills);
      if (view.pills) {
        setText('fortune-color', view.pills.color);
        setText('fortune-item', view.pills.item);
      }
      setText('fortune-text', view.text);
    },
  };
}

/**
 * Shows today's fortune: from the cache when one was made today for this birthday (unless
 * `forceRegen`), else from a new AI request. Resolves true when a fortune is shown.
 */
export async function revealDailyFortune(app, deps, { forceRegen = false, silentOnFail = false } = {}) {
  const birthday = knownBirthday(app.state);
  if (!birthday) return false;
  const view = dailyView(app.doc);
  view.showForm(false);
  const weather = await deps.weather(forceRegen);
  const now = new Date(deps.now());
  view.meta(now, weather);
  const today = getTodayStr(now);
  const cache = forceRegen ? null : cachedFortune(app.state, today, birthday);
  if (cache) {
    view.card(fortuneCardView(cache, birthday));
    return true;
  }
  view.loading();
  const fortune = await generateAIFortune(birthday.month, birthday.day, weather, deps);
  if (!fortune) {
    if (silentOnFail) {
      // The pet stays quiet: the panel goes, and the box and the aura with it.
      if (app.panels && typeof app.panels.closePanel === 'function') app.panels.closePanel('panel-fortune');
      mysticOff(app);
    } else view.offline();
    return false;
  }
  jump(app);
  boing(app, 0.8);
  view.card(fortuneCardView(fortune, birthday));
  app.state.fortuneCache = {
    date: today,
    bday: `${birthday.month}-${birthday.day}`,
    ...fortune,
    weatherSummary: (weather && weather.summary) || '',
  };
  app.state.fortuneLastDate = today;
  app.saveState();
  return true;
}
