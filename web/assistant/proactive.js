// The pet comes forward by itself: the morning greeting with the daily fortune, and about every two
// days a small personal question during the day, answered in the quick-reply bar. Both wait while
// the user is busy with the pet.
import { startMorningTrigger, maybeTriggerDailyFortune } from './morning.js';
import { startQuickReply, openQuickReplyForQuestion, isQuickReplyOpen } from './quick-reply.js';
import { watchActivity, idleFor, petOccupied } from './proactive-watch.js';

export const PROACTIVE_QUESTIONS = [
  { tag: '午饭偏好', text: '对了 {name}，你今天中午想吃点啥呀？跟本鱼说说，我帮你参谋参谋～' },
  { tag: '最爱的饮品', text: '突然好奇，{name}平时最喜欢喝什么饮料或者酒呀？以后本鱼记着给你推荐！' },
  { tag: '周末放松方式', text: '问个小问题：{name}周末不用上班的时候，最喜欢窝着干嘛呀？' },
  { tag: '最想去的旅行地', text: '如果现在能立刻瞬移去一个地方放空三天，{name}最想去哪儿呀？' },
  { tag: '喜欢的美食', text: '{name}心情不好的时候，最想吃哪一口东西来回血呀？' },
  { tag: '最近在追的剧/歌', text: '最近有没有单曲循环的一首歌，或者在追什么下饭剧呀？安利给本鱼呗～' },
  { tag: '性格小习惯', text: '{name}你是那种早起效率高的人，还是越到晚上越精神的夜猫子呀？' },
];

export const QUESTION_CHECK_MS = 15 * 60000;
const MIN_GAP_MS = 42 * 3600000;
const FIRST_HOUR = 10;
const LAST_HOUR = 20;
const ACTIVE_WITHIN_MS = 10 * 60000;
const CHANCE = 0.22;

/** Asks one of the questions when the time is right and the user is at the desk; answers whether it did. */
export function maybeTriggerProactiveChat(app) {
  const { state, clock, pet } = app;
  if (!state.hasUnboxed) return false;
  const now = clock.now();
  if (now - (Number(state.lastProactiveChatTs) || 0) < MIN_GAP_MS) return false;
  const hour = new Date(now).getHours();
  if (hour < FIRST_HOUR || hour > LAST_HOUR) return false;
  if (idleFor(app) > ACTIVE_WITHIN_MS) return false;
  if (petOccupied(app) || (pet && pet.mode === 'fortuneBox') || isQuickReplyOpen(app)) return false;
  if (app.random() > CHANCE) return false;

  state.lastProactiveChatTs = now;
  app.saveState();
  const question = PROACTIVE_QUESTIONS[Math.floor(app.random() * PROACTIVE_QUESTIONS.length)];
  if (pet && typeof pet.triggerJump === 'function') pet.triggerJump();
  openQuickReplyForQuestion(app, question.text, question.tag);
  return true;
}

/** Starts the activity watch, the morning trigger, the quick-reply bar and the question's check. */
export function startProactive(app, ai = {}) {
  watchActivity(app);
  startMorningTrigger(app);
  startQuickReply(app, ai);
  app.clock.setInterval(() => maybeTriggerProactiveChat(app), QUESTION_CHECK_MS);
  app.features.maybeTriggerProactiveChat = () => maybeTriggerProactiveChat(app);
  app.features.maybeTriggerDailyFortune = (reason) => maybeTriggerDailyFortune(app, reason);
}
