// Direct commands: phrases the chat, voice and the quick reply run at once, without the AI. The first
// pattern that matches and is not refused decides. A refusal counts only where it stands right before
// the command's own words in the same clause ("我不想跳绳", "别换女仆装"); then the later patterns are
// still tried, so "我不要熬夜了，每天23:00提醒我睡觉" sets its reminder. "别忘了" asks, it never refuses.
import { runTafuCommand } from './commands.js';

const DEFAULT_REMINDER_TEXT = '时间到啦';
const SEP = '[：:，,\\s]*';
const ONCE_MAX_MIN = 480;
const DAY_MS = 24 * 60 * 60000;

// A refusal at the very end of the words before the command (fillers like 再/给我 allowed). "要不要"
// and "想不想" ask; "别" inside a word (特别, 区别, ...) is none.
const REFUSAL =
  /(?:(?<!要)不要|(?<!想)不想|不用|不许|不准|不必|不愿|不打算|不需要|甭|(?<![特区告分类级个差识性辨鉴])别)(?:再|去|给我|帮我|让我|跟我|要)?\s*$/;
const CLAUSE_BREAK = /[，,。.！!？?；;、\n]/g;

const orDefault = (text) => String(text ?? '').trim() || DEFAULT_REMINDER_TEXT;
const two = (n) => String(n).padStart(2, '0');

// Impossible clock times get their own line rather than silently going to the AI.
const badTimeLine = (time) => `没有「${time}」这个时间哦，换个 0:00～23:59 之间的时间再告诉塔芙吧～`;

// A clock time: an optional day and part of the day, then H点[M分|半] or HH:MM. Groups: day, period,
// hour, minutes after a colon, "半", minutes after 点.
const DAY = '(今天|明天|后天)';
const PERIOD = '(上午|下午|晚上|今晚|傍晚|早上|早晨|中午|凌晨|夜里|明早|明晚)';
const CLOCK = `(?:${DAY}\\s*)?(?:${PERIOD}\\s*)?(?<![\\d:：.])(\\d{1,2})\\s*(?:[:：]\\s*(\\d{1,2})|点\\s*(?:(半)|(\\d{1,2})\\s*分?)?)`;
const ASK = `\\s*(?:的时候|时|整)?\\s*(?:提醒我?|叫我|喊我)${SEP}(.*)$`;

/** The clock groups of a match from `at`: {day, period, hour, minute, colon}. */
function clockOf(m, at) {
  const minute = m[at + 3] ?? (m[at + 4] ? '30' : m[at + 5]);
  return { day: m[at], period: m[at + 1], hour: Number(m[at + 2]), minute: Number(minute ?? 0), colon: !!m[at + 3] };
}

/**
 * The hour on a 24-hour clock for `hour` said with `period`; 12 with 中午 is noon, with 晚上/凌晨
 * midnight. Null for an impossible time.
 */
export function hourOf(period, hour, minute) {
  if (!Number.isInteger(hour) || hour > 23 || !Number.isInteger(minute) || minute > 59) return null;
  switch (period) {
    case '下午':
    case '傍晚':
      return hour >= 1 && hour <= 11 ? hour + 12 : hour;
    case '中午':
      return hour >= 1 && hour <= 4 ? hour + 12 : hour;
    case '晚上':
    case '今晚':
    case '夜里':
    case '明晚':
      if (hour === 12) return 0;
      return hour >= 5 && hour <= 11 ? hour + 12 : hour;
    case '凌晨':
      return hour === 12 ? 0 : hour;
    default:
      return hour;
  }
}

const EVENING = new Set(['晚上', '今晚', '夜里', '明晚']);
const shownTime = ({ hour, minute }) => `${hour}:${two(minute)}`;

function daily(clock, text) {
  const h = hourOf(clock.period, clock.hour, clock.minute);
  if (h === null) return { line: badTimeLine(shownTime(clock)) };
  return { command: ['remind_daily', `${h}:${two(clock.minute)}|${orDefault(text)}`] };
}

function dayLabel(targetMs, nowMs) {
  const startOf = (ms) => {
    const d = new Date(ms);
    return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  };
  const days = Math.round((startOf(targetMs) - startOf(nowMs)) / DAY_MS);
  return ['今天', '明天', '后天'][days] ?? '';
}

/**
 * The next moment of `clock` after `nowMs`: today, or tomorrow once it has passed or when the day
 * says so. "3点" without a part of the day is whichever of 3:00 and 15:00 comes first.
 */
function nextMoment(clock, nowMs) {
  const h = hourOf(clock.period, clock.hour, clock.minute);
  if (h === null) return null;
  const now = new Date(nowMs);
  const dayAt = (days, hour) =>
    new Date(now.getFullYear(), now.getMonth(), now.getDate() + days, hour, clock.minute).getTime();
  const named = clock.day === '后天' ? 2 : clock.day === '明天' || /^明/.test(clock.period ?? '') ? 1 : 0;
  // 12 o'clock in the evening of a named day is the midnight that ends it.
  const days = named > 0 && h === 0 && clock.hour === 12 && EVENING.has(clock.period) ? named + 1 : named;
  const hours = !clock.period && !clock.colon && h >= 1 && h <= 11 ? [h, h + 12] : [h];
  let best = null;
  for (const hour of hours) {
    let at = dayAt(days, hour);
    if (named === 0 && at <= nowMs) at = dayAt(1, hour);
    if (at > nowMs && (best === null || at < best.at)) best = { at, hour };
  }
  return best;
}

function once(app, clock, rawText) {
  const text = orDefault(rawText);
  const nowMs = app.clock.now();
  const next = nextMoment(clock, nowMs);
  if (!next) return { line: badTimeLine(shownTime(clock)) };
  const hhmm = `${two(next.hour)}:${two(clock.minute)}`;
  const label = `${dayLabel(next.at, nowMs)} ${hhmm}`.trim();
  const minutes = Math.max(1, Math.ceil((next.at - nowMs) / 60000));
  if (minutes > ONCE_MAX_MIN) {
    // A one-shot reminder lives only as long as the page: offer the daily form instead.
    return {
      line:
        `${label} 离现在太远啦，一次性提醒只能定在 8 小时以内（重启后也不会保留）。` +
        `要每天 ${hhmm} 提醒的话，跟我说「每天${hhmm}提醒我${text === DEFAULT_REMINDER_TEXT ? '' : text}」就好～`,
    };
  }
  return {
    command: ['remind_once', `${minutes}|${text}`],
    reply: `没问题，${label}（${minutes} 分钟后）我准时提醒你「${text}」！`,
  };
}

// Outfits need their word as the object of the verb: "换上女仆装", "来一套财神装", not "换个话题…新年快乐".
const WEAR = '(?:换上?|换成|穿上?|来|变成?|变身)(?:一|个|套|身|件|那|这|上|成){0,3}\\s*';
const outfit = (name, words) => ({
  name,
  re: new RegExp(`${WEAR}(?:${words})`),
  run: () => ({ command: ['preset', name] }),
});

/**
 * The patterns in order. Each: a regular expression and a function of its match (and the app)
 * answering {command: [type, argument], reply?} (reply replaces the executor's line), {line}
 * (answered as it is), or null (no command after all: the later patterns are tried).
 */
export const DIRECT_PATTERNS = [
  {
    name: 'todo',
    re: /^(?:帮我)?(?:加|添加|记|新增)(?:一?个|一?条)?(?:待办|todo|任务)[：:，,\s]*(.+)$/i,
    run: (m) => (m[1].trim() ? { command: ['add_todo', m[1].trim()] } : null),
  },
  // Daily before the one-shot forms: "每天9点30分提醒我" is a clock time, not "30分…提醒我".
  {
    name: 'daily',
    re: new RegExp(`(?:每天|每日)\\s*${CLOCK}${ASK}`),
    run: (m) => daily(clockOf(m, 1), m[7]),
  },
  {
    // A bare "每天 9:30": a daily reminder with the default text.
    name: 'daily-bare',
    re: /^(?:每天|每日)\s*(\d{1,2})\s*[:：]\s*(\d{2})$/,
    run: (m) => daily({ hour: Number(m[1]), minute: Number(m[2]) }, ''),
  },
  {
    name: 'clock',
    // Not inside a daily sentence that was refused: that clause's clock time is no one-shot.
    re: new RegExp(`(?<!(?:每天|每日)[^，,。！!？?；;\\n]*)${CLOCK}${ASK}`),
    run: (m, app) => once(app, clockOf(m, 1), m[7]),
  },
  {
    name: 'once',
    re: new RegExp(`(?<![\\d点:：])(\\d+)\\s*(?:分钟|min|分)后?提醒我?${SEP}(.*)$`, 'i'),
    run: (m) => ({ command: ['remind_once', `${m[1]}|${orDefault(m[2])}`] }),
  },
  {
    name: 'once-hours',
    re: new RegExp(`(?<![\\d.])(\\d{1,2}|半)\\s*个?(?:小时|钟头)后提醒我?${SEP}(.*)$`),
    run: (m) => ({ command: ['remind_once', `${m[1] === '半' ? 30 : Number(m[1]) * 60}|${orDefault(m[2])}`] }),
  },
  {
    name: 'focus',
    re: /(?:开始|开启|帮我)?(?:专注|番茄钟|倒计时)\s*(\d+)\s*(?:分钟|分)/,
    run: (m) => ({ command: ['focus', m[1]] }),
  },
  outfit('maid', '女仆'),
  outfit('mermaid', '美人鱼'),
  outfit('zen', '袈裟|高僧|和尚'),
  outfit('cny', '财神|唐装|新年装|新年套装|新年造型'),
  outfit('office', '职场|西装|潮酷'),
  { name: 'clear', re: /(?:脱掉|卸装|恢复原样|不穿了|换回原装)/, run: () => ({ command: ['preset', 'clear'] }) },
  { name: 'dance', re: /^(?:帮我|给我)?(?:跳个?舞|扭一扭)$/, run: () => ({ command: ['pose', 'dance'] }) },
  { name: 'cocktail', re: /^(?:去)?(?:喝一杯|干杯|举杯)$/, run: () => ({ command: ['pose', 'cocktail'] }) },
  { name: 'wangzai', re: /^(?:喝)?旺仔牛奶$/, run: () => ({ command: ['pose', 'wangzai'] }) },
  { name: 'sleep', re: /^(?:去)?(?:睡觉|打盹|睡会儿)$/, run: () => ({ command: ['pose', 'sleep'] }) },
  { name: 'heart', re: /^(?:给?我)?比个?心$/, run: () => ({ command: ['pose', 'heart'] }) },
  { name: 'fortune', re: /(?:看看?|打开|算一下?)今日运势/, run: () => ({ command: ['open', 'fortune'] }) },
  { name: 'oracle', re: /(?:打开|玩)答案之书/, run: () => ({ command: ['open', 'oracle'] }) },
  { name: 'jumprope', re: /(?:一起|来)?玩?跳绳/, run: () => ({ command: ['open', 'jumprope'] }) },
  { name: 'wardrobe', re: /打开(?:衣橱|换装)/, run: () => ({ command: ['open', 'wardrobe'] }) },
  {
    name: 'assistant',
    re: /打开(?:工作助手|每日战报|战报|待办)/,
    run: () => ({ command: ['open', 'assistant'] }),
  },
  { name: 'settings', re: /打开设置/, run: () => ({ command: ['open', 'settings'] }) },
];

/** Whether the words of the same clause right before `at` refuse the command that starts there. */
export function refusedAt(text, at) {
  let start = 0;
  for (const m of text.slice(0, at).matchAll(CLAUSE_BREAK)) start = m.index + 1;
  return REFUSAL.test(text.slice(start, at));
}

/**
 * The first direct command in `text` without running it: {command: [type, argument], reply?} or
 * {line}, or null when the message is for the AI. `app` gives the clock for clock times.
 */
export function matchDirectCommand(app, text) {
  const t = String(text ?? '').trim();
  for (const pattern of DIRECT_PATTERNS) {
    const m = pattern.re.exec(t);
    if (!m || refusedAt(t, m.index)) continue;
    const found = pattern.run(m, app);
    if (found) return found;
  }
  return null;
}

/** Runs the direct command of `text`; answers its reply line, or "" when the message is for the AI. */
export function tryExecuteDirectCommand(app, text) {
  const found = matchDirectCommand(app, text);
  if (!found) return '';
  if (found.line) return found.line;
  const done = runTafuCommand(app, ...found.command);
  if (!done) return '';
  if (done.refusal) return done.refusal;
  return found.reply || done.reply;
}
