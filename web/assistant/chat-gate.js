// Which tags of an AI reply run only when the user's own message of this turn asked for that kind of
// thing: those that leave something lasting (reminders) or take the whole window (a game, the answer
// book), a new countdown over a running one, and an outfit. Otherwise the reply offers them as a button.
import { hasFeature, callFeature } from '../shell/features.js';
import { foldForTagTest } from './outside-text.js';
import { refusedAt } from './chat-direct.js';

const ASKS = {
  reminder: /提醒|闹钟|叫我|记得|别忘/g,
  game: /跳绳|玩|游戏|答案/g,
  focus: /专注|番茄|倒计时/g,
  outfit: /换|穿|装扮|衣服|造型/g,
};

/** The kind of request a tag needs from the user's words, or "" when it runs as it is. */
function neededAsk(app, type, argument) {
  const arg = String(argument ?? '').trim();
  switch (type) {
    case 'remind_daily':
    case 'remind_once':
      return 'reminder';
    case 'open':
      return arg === 'jumprope' || arg === 'oracle' ? 'game' : '';
    case 'focus':
      return hasFeature(app.features, 'focusRunning') && callFeature(app.features, 'focusRunning') ? 'focus' : '';
    case 'preset':
      return 'outfit';
    default:
      return '';
  }
}

/**
 * Whether the tag may run now for a turn in which the user wrote `userText`: its kind's word is there
 * and not refused right before it ("我不想跳绳" asks for no game).
 */
export function tagAllowed(app, type, argument, userText) {
  const ask = neededAsk(app, type, argument);
  if (ask === '') return true;
  const text = foldForTagTest(userText);
  return Array.from(text.matchAll(ASKS[ask])).some((m) => !refusedAt(text, m.index));
}
