// The command executor shared by chat tags, direct commands, voice and the quick reply: one table of
// command types, each running one effect and answering its reply line, a short note of what was done
// (shown under an AI reply, so that nothing a reply asked for happens unseen) and, for what it added,
// its undo. A text longer than its bound is refused with a line: a hostile reply cannot bloat the record.
import { callFeature, hasFeature } from '../shell/features.js';
import { remind } from '../shell/desktop-notify.js';
import { TODO_MAX_CHARS } from './todos.js';
import { REMINDER_MAX_CHARS } from './reminders.js';

const ONCE_DEFAULT_MIN = 10;
const ONCE_MAX_MIN = 480;
const FOCUS_DEFAULT_MIN = 25;
const FOCUS_MAX_MIN = 180;
const ONCE_LINE_MS = 7000;
const DEFAULT_REMINDER_TEXT = '时间到啦';

const PRESETS = { maid: '女仆', mermaid: '美人鱼', zen: '高僧', cny: '财神', office: '职场' };
const POSES = {
  walk: '边缘巡游',
  dance: '六脚扭扭舞',
  cocktail: '举杯时刻',
  wangzai: '旺仔牛奶',
  sleep: '打盹',
  heart: '举脚比心',
  lie: '搞怪躺平',
  box: '藏进盒子',
};
const OPEN_OFFERS = { jumprope: '要来一局跳绳吗？', oracle: '要翻开答案之书吗？' };
const PANELS = {
  wardrobe: ['panel-wardrobe', '衣橱'],
  assistant: ['panel-assistant', '工作助手'],
  settings: ['panel-settings', '设置'],
};

/** An integer from the front of `value` (parseInt's reading), or NaN. */
const intOf = (value) => parseInt(String(value), 10);

/** Minutes as the commands take them: 0 or not a number is `fallback`, then clamped to 1..`max`. */
export function commandMinutes(value, fallback, max) {
  const m = intOf(value);
  return Math.min(max, Math.max(1, Number.isFinite(m) && m !== 0 ? m : fallback));
}

/** "H:MM"/"HH:MM" as "HH:MM" when it is a time of day; null for another form or 24:00 and beyond. */
export function dailyTime(value) {
  const m = /^(\d{1,2}):(\d{2})$/.exec(String(value).trim());
  if (!m || Number(m[1]) > 23 || Number(m[2]) > 59) return null;
  return `${m[1].padStart(2, '0')}:${m[2]}`;
}

function splitBar(argument) {
  const at = argument.indexOf('|');
  if (at < 0) return [argument, DEFAULT_REMINDER_TEXT];
  return [argument.slice(0, at), argument.slice(at + 1).trim() || DEFAULT_REMINDER_TEXT];
}

const charCount = (text) => Array.from(text).length;

function tooLong(what, max) {
  return {
    refusal: `这条${what}太长啦（超过 ${max} 字），塔芙记不下，精简一下再告诉我吧～`,
    note: `没有记下：${what}超过 ${max} 字`,
  };
}

function addTodo(app, text) {
  const { features } = app;
  if (!text || !hasFeature(features, 'addTodo')) return null;
  if (charCount(text) > TODO_MAX_CHARS) return tooLong('待办', TODO_MAX_CHARS);
  const todo = callFeature(features, 'addTodo', text);
  if (!todo) return null;
  return {
    reply: `好嘞，已经帮你记到今日待办里了：「${text}」`,
    note: `已加入待办「${text}」`,
    undo: hasFeature(features, 'deleteTodo') ? () => callFeature(features, 'deleteTodo', todo.id) : null,
  };
}

function focus(app, argument) {
  const { features } = app;
  if (!hasFeature(features, 'applyPomoMinutes')) return null;
  const minutes = commandMinutes(argument, FOCUS_DEFAULT_MIN, FOCUS_MAX_MIN);
  // Setting the length stops a running countdown and resets it; then it starts as by its button.
  callFeature(features, 'applyPomoMinutes', minutes);
  callFeature(features, 'startFocus');
  return {
    reply: `收到，已经开启 ${minutes} 分钟专注倒计时，塔芙陪你一起盯进度！`,
    note: `已开启 ${minutes} 分钟专注倒计时`,
  };
}

function remindDaily(app, argument) {
  const { features } = app;
  const [rawTime, text] = splitBar(argument);
  const time = dailyTime(rawTime);
  if (!time || !hasFeature(features, 'addCustomReminder')) return null;
  if (charCount(text) > REMINDER_MAX_CHARS) return tooLong('提醒', REMINDER_MAX_CHARS);
  const reminder = callFeature(features, 'addCustomReminder', { type: 'daily', time, text });
  if (!reminder) return null;
  return {
    reply: `记好了！每天 ${time} 我准时提醒你「${text}」。`,
    note: `已设每天 ${time} 提醒「${text}」`,
    undo: hasFeature(features, 'deleteReminder') ? () => callFeature(features, 'deleteReminder', reminder.id) : null,
  };
}

function remindOnce(app, argument) {
  const [rawMinutes, text] = splitBar(argument);
  if (charCount(text) > REMINDER_MAX_CHARS) return tooLong('提醒', REMINDER_MAX_CHARS);
  const minutes = commandMinutes(rawMinutes, ONCE_DEFAULT_MIN, ONCE_MAX_MIN);
  const timer = app.clock.setTimeout(() => {
    const pet = app.pet;
    if (pet && typeof pet.triggerJump === 'function') pet.triggerJump();
    remind(app, 'reminder', '时间到啦 {name}！「{text}」', ONCE_LINE_MS, {
      force: true,
      kind: 'reminder',
      values: { text },
    });
  }, minutes * 60000);
  return {
    reply: `没问题，${minutes} 分钟后我准时提醒你「${text}」！`,
    note: `已设 ${minutes} 分钟后提醒「${text}」`,
    undo: () => app.clock.clearTimeout(timer),
  };
}

function preset(app, name) {
  if (name === 'clear') {
    if (!hasFeature(app.features, 'clearOutfit')) return null;
    callFeature(app.features, 'clearOutfit');
    return { reply: '换回原装造型啦，轻轻松松！', note: '已换回原装造型' };
  }
  if (!Object.hasOwn(PRESETS, name) || !hasFeature(app.features, 'applyOutfitPreset')) return null;
  callFeature(app.features, 'applyOutfitPreset', name);
  return { reply: '换好啦，怎么样，是不是挺好看？', note: `已换上${PRESETS[name]}套装` };
}

function pose(app, mode) {
  const pet = app.pet;
  if (!Object.hasOwn(POSES, mode) || !pet || typeof pet.setMode !== 'function') return null;
  pet.setMode(mode);
  return { reply: '马上安排！', note: `已切换姿势：${POSES[mode]}` };
}

function openCalendar(app) {
  const { doc } = app;
  app.panels.openPanel('panel-assistant');
  const details = doc.getElementById('feishu-cal-details');
  if (details) {
    details.open = true;
    if (typeof details.scrollIntoView === 'function') details.scrollIntoView({ behavior: 'smooth', block: 'start' });
  }
}

function open(app, target) {
  switch (target) {
    case 'fortune':
      app.perform('open-fortune');
      return { reply: '好嘞，水晶球拿出来了～', note: '已打开塔芙占卜' };
    case 'oracle':
      app.perform('open-oracle');
      return { reply: '答案之书翻开啦，选个 1~100 的数字吧！', note: '已翻开答案之书' };
    case 'jumprope':
      app.perform('start-jumprope');
      return { reply: '来来来，跳绳开整！', note: '已开始跳绳挑战' };
    case 'feishu_cal':
      openCalendar(app);
      return { reply: '帮你打开飞书日历绑定页啦～', note: '已打开飞书日历' };
    default: {
      if (!Object.hasOwn(PANELS, target)) return null;
      const [id, name] = PANELS[target];
      app.togglePanel(id);
      return { reply: '已经帮你打开啦～', note: `已打开${name}` };
    }
  }
}

const COMMANDS = {
  add_todo: addTodo,
  focus,
  remind_daily: remindDaily,
  remind_once: remindOnce,
  preset,
  pose,
  open,
};

/**
 * Runs one command; answers {reply, note, undo?} for a command that did something, {refusal, note}
 * for one refused with a line (a text over its bound), else null.
 */
export function runTafuCommand(app, type, argument) {
  if (!Object.hasOwn(COMMANDS, type)) return null;
  return COMMANDS[type](app, String(argument ?? '').trim()) || null;
}

/** Runs one command and answers its reply line (or its refusal), or "" when it did nothing. */
export function executeTafuCommand(app, type, argument) {
  const done = runTafuCommand(app, type, argument);
  if (!done) return '';
  return done.refusal || done.reply;
}

/**
 * The offer of a command instead of running it: {question} ("要我每天 03:17 提醒你「x」吗？"), {note}
 * when it would be refused for its length, or null for a command that would do nothing.
 */
export function offerFor(type, argument) {
  const arg = String(argument ?? '').trim();
  const text = splitBar(arg)[1];
  if ((type === 'remind_daily' || type === 'remind_once') && charCount(text) > REMINDER_MAX_CHARS) {
    return { note: tooLong('提醒', REMINDER_MAX_CHARS).note };
  }
  const question = offerQuestion(type, arg);
  return question ? { question } : null;
}

function offerQuestion(type, arg) {
  switch (type) {
    case 'remind_daily': {
      const [rawTime, text] = splitBar(arg);
      const time = dailyTime(rawTime);
      return time ? `要我每天 ${time} 提醒你「${text}」吗？` : '';
    }
    case 'remind_once': {
      const [rawMinutes, text] = splitBar(arg);
      return `要我 ${commandMinutes(rawMinutes, ONCE_DEFAULT_MIN, ONCE_MAX_MIN)} 分钟后提醒你「${text}」吗？`;
    }
    case 'focus':
      return `要重新开始 ${commandMinutes(arg, FOCUS_DEFAULT_MIN, FOCUS_MAX_MIN)} 分钟专注倒计时吗？`;
    case 'preset':
      if (arg === 'clear') return '要换回原装造型吗？';
      return Object.hasOwn(PRESETS, arg) ? `要换上${PRESETS[arg]}套装吗？` : '';
    case 'open':
      return Object.hasOwn(OPEN_OFFERS, arg) ? OPEN_OFFERS[arg] : '';
    default:
      return '';
  }
}
