// Direct commands: phrases the chat, voice and the quick reply run at once, without the AI. The first
// pattern that matches decides; a message that says it does not want the thing ("我不想跳绳",
// "别换女仆装") is no command and goes on to the AI.
import { runTafuCommand } from './commands.js';

const DEFAULT_REMINDER_TEXT = '时间到啦';
const SEP = '[：:，,\\s]*';

// A negation in the words before the command phrase. "别" inside a word (特别, 区别, ...) is none.
const NEGATION = /(?:不想|不要|不用|不许|不准|不必|不愿|不打算|不需要|甭|(?<![特区告分类级个差识性辨鉴])别)/;

const orDefault = (text) => text.trim() || DEFAULT_REMINDER_TEXT;

// Impossible clock times get their own line rather than silently going to the AI.
const badTimeLine = (time) => `没有「${time}」这个时间哦，换个 0:00～23:59 之间的时间再告诉塔芙吧～`;

function dailyFrom(m, hour, minute, text) {
  const h = Number(hour);
  const min = Number(minute ?? 0);
  const shown = `${hour}:${minute ?? '00'}`;
  if (h > 23 || min > 59) return { line: badTimeLine(shown) };
  return { command: ['remind_daily', `${h}:${String(min).padStart(2, '0')}|${orDefault(text)}`] };
}

/**
 * The patterns in order. Each: a regular expression and a function of its match answering
 * {command: [type, argument]}, {line} (answered as it is), or null (no command after all).
 */
export const DIRECT_PATTERNS = [
  {
    name: 'todo',
    re: /^(?:帮我)?(?:加|添加|记|新增)(?:一?个|一?条)?(?:待办|todo|任务)[：:，,\s]*(.+)$/i,
    run: (m) => (m[1].trim() ? { command: ['add_todo', m[1].trim()] } : null),
  },
  // Daily before one-shot: in "每天9点30分提醒我" the "30分…提醒我" is a clock time, not minutes.
  {
    name: 'daily',
    re: new RegExp(`每天\\s*(\\d{1,2})\\s*(?:[:：]|点)\\s*(?:(\\d{1,2})\\s*分?|(半))?\\s*提醒我?${SEP}(.*)$`),
    run: (m) => dailyFrom(m, m[1], m[3] ? '30' : m[2], m[4]),
  },
  {
    // A bare "每天 9:30": a daily reminder with the default text.
    name: 'daily-bare',
    re: /^每天\s*(\d{1,2})\s*[:：]\s*(\d{2})$/,
    run: (m) => dailyFrom(m, m[1], m[2], ''),
  },
  {
    name: 'once',
    re: new RegExp(`(\\d+)\\s*(?:分钟|min|分)后?提醒我?${SEP}(.*)$`, 'i'),
    run: (m) => ({ command: ['remind_once', `${m[1]}|${orDefault(m[2])}`] }),
  },
  {
    name: 'focus',
    re: /(?:开始|开启|帮我)?(?:专注|番茄钟|倒计时)\s*(\d+)\s*(?:分钟|分)/,
    run: (m) => ({ command: ['focus', m[1]] }),
  },
  { name: 'maid', re: /(?:换|穿)上?.*女仆/, run: () => ({ command: ['preset', 'maid'] }) },
  { name: 'mermaid', re: /(?:换|穿|变).*美人鱼/, run: () => ({ command: ['preset', 'mermaid'] }) },
  { name: 'zen', re: /(?:换|穿).*(?:袈裟|高僧|和尚)/, run: () => ({ command: ['preset', 'zen'] }) },
  { name: 'cny', re: /(?:换|穿).*(?:财神|唐装|新年)/, run: () => ({ command: ['preset', 'cny'] }) },
  { name: 'office', re: /(?:换|穿).*(?:职场|西装|潮酷)/, run: () => ({ command: ['preset', 'office'] }) },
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

/**
 * The first direct command in `text` without running it: {command: [type, argument]} or {line},
 * or null when the message is for the AI.
 */
export function matchDirectCommand(text) {
  const t = String(text ?? '').trim();
  for (const pattern of DIRECT_PATTERNS) {
    const m = pattern.re.exec(t);
    if (!m) continue;
    if (NEGATION.test(t.slice(0, m.index))) return null;
    return pattern.run(m);
  }
  return null;
}

/** Runs the direct command of `text`; answers its reply line, or "" when the message is for the AI. */
export function tryExecuteDirectCommand(app, text) {
  const found = matchDirectCommand(text);
  if (!found) return '';
  if (found.line) return found.line;
  const done = runTafuCommand(app, ...found.command);
  return done ? done.reply : '';
}
