// The command executor shared by chat tags, direct commands, voice and the quick reply: one table of
// command types, each running one effect and answering its reply line and a short note of what was
// done (shown under an AI reply, so that nothing a reply asked for happens unseen).
import { callFeature, hasFeature } from '../shell/features.js';
import { remind } from '../shell/desktop-notify.js';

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

function addTodo(app, text) {
  if (!text || !hasFeature(app.features, 'addTodo')) return null;
  if (!callFeature(app.features, 'addTodo', text)) return null;
  return { reply: `好嘞，已经帮你记到今日待办里了：「${text}」`, note: `已加入待办「${text}」` };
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
  const [rawTime, text] = splitBar(argument);
  const time = dailyTime(rawTime);
  if (!time || !hasFeature(app.features, 'addCustomReminder')) return null;
  if (!callFeature(app.features, 'addCustomReminder', { type: 'daily', time, text })) return null;
  return { reply: `记好了！每天 ${time} 我准时提醒你「${text}」。`, note: `已设每天 ${time} 提醒「${text}」` };
}

function remindOnce(app, argument) {
  const [rawMinutes, text] = splitBar(argument);
  const minutes = commandMinutes(rawMinutes, ONCE_DEFAULT_MIN, ONCE_MAX_MIN);
  app.clock.setTimeout(() => {
    const pet = app.pet;
    if (pet && typeof pet.triggerJump === 'function') pet.triggerJump();
    remind(app, 'reminder', '时间到啦 {name}！「{text}」', ONCE_LINE_MS, {
      force: true,
      kind: 'reminder',
      values: { text },
    });
  }, minutes * 60000);
  return { reply: `没问题，${minutes} 分钟后我准时提醒你「${text}」！`, note: `已设 ${minutes} 分钟后提醒「${text}」` };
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

/** Runs one command; answers {reply, note} for a command that did something, else null. */
export function runTafuCommand(app, type, argument) {
  if (!Object.hasOwn(COMMANDS, type)) return null;
  return COMMANDS[type](app, String(argument ?? '').trim()) || null;
}

/** Runs one command and answers its reply line, or "" when it did nothing. */
export function executeTafuCommand(app, type, argument) {
  const done = runTafuCommand(app, type, argument);
  return done ? done.reply : '';
}
