// The once-a-day greeting that opens the daily fortune when the user's day starts: at the page's
// start, on the return from sleep (a long gap between two wall-clock ticks), or on a machine left on
// overnight at the first activity after 09:00.
import { getTodayStr } from './dates.js';
import { callFeature } from '../shell/features.js';
import { watchOf, idleFor, petOccupied } from './proactive-watch.js';

export const LAUNCH_CHECK_MS = 4200;
export const TICK_MS = 60000;
const SLEEP_GAP_MS = 20 * 60000;
const WAKE_CHECK_MS = 1500;
const ACTIVE_WITHIN_MS = 15 * 60000;
const FORTUNE_AFTER_MS = 1050;
const GREETING_MS = 4800;
// Before 06:00 the user is still up from last night: the greeting waits for the morning.
const MORNING_FROM_HOUR = 6;
const ALWAYS_ON_FROM_HOUR = 9;

/** The greeting for the local hour `hour`. */
export function morningGreeting(hour) {
  if (hour < 11) return '早上好 {name}！新的一天又开始了，来看看今日运势吧～';
  if (hour < 14) return '中午好 {name}！元气满满的新一天，先来看看今日运势吧～';
  if (hour < 18) return '下午好 {name}！忙里偷闲两秒，来看看今日运势吧～';
  return '晚上好 {name}！今天辛苦啦，来看看今日运势吧～';
}

/** Greets and opens the fortune when the day has not started yet; `reason` is "launch", "idle-return" or "always-on". */
export function maybeTriggerDailyFortune(app, reason) {
  const { state, clock } = app;
  if (!state.hasUnboxed) return false;
  const now = new Date(clock.now());
  const today = getTodayStr(now);
  if (state.fortuneLastDate === today) return false;
  const hour = now.getHours();
  if (reason === 'always-on') {
    if (hour < ALWAYS_ON_FROM_HOUR || idleFor(app) > ACTIVE_WITHIN_MS) return false;
  } else if (hour < MORNING_FROM_HOUR) return false;
  if (petOccupied(app)) return false;

  // The day counts as started even when the fortune then stays quiet.
  state.fortuneLastDate = today;
  app.saveState();
  if (app.pet && typeof app.pet.triggerJump === 'function') app.pet.triggerJump();
  app.say(morningGreeting(hour), GREETING_MS, { force: true });
  clock.setTimeout(
    () => callFeature(app.features, 'openFortunePanel', { manual: false, wakeReason: reason }),
    FORTUNE_AFTER_MS,
  );
  return true;
}

/** The start check and the wall-clock tick that tells a wake from sleep from a machine left on. */
export function startMorningTrigger(app) {
  const { clock } = app;
  const watch = watchOf(app);
  watch.lastTick = clock.now();
  clock.setTimeout(() => maybeTriggerDailyFortune(app, 'launch'), LAUNCH_CHECK_MS);
  clock.setInterval(() => {
    const now = clock.now();
    const gap = now - watch.lastTick;
    watch.lastTick = now;
    if (gap > SLEEP_GAP_MS) clock.setTimeout(() => maybeTriggerDailyFortune(app, 'idle-return'), WAKE_CHECK_MS);
    else maybeTriggerDailyFortune(app, 'always-on');
  }, TICK_MS);
}
