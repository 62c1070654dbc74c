// The conversation shared by the chat panel, voice and the quick reply: the history sent to the AI
// (newest 14) and the panel's bubble list, which every caller writes to.
import { dropBidiControls } from './outside-text.js';

export const HISTORY_LIMIT = 14;
export const NO_KEY_LINE = '塔芙还没有可用的灵感接口～打开「设置 → 生日、城市与灵感设置」填一个 API Key 就能聊啦';
export const FELL_BACK_NOTE = '已切换到免费线路';

/** The page's chat record, made at first use. */
export function chatOf(app) {
  if (!app.chat) {
    app.chat = {
      history: [],
      reqSeq: 0,
      activeThinkingEl: null,
      busy: false,
      toldFellBack: false,
    };
  }
  return app.chat;
}

/** `chatHistory`: the conversation sent to the AI, oldest first. */
export function chatHistory(app) {
  return chatOf(app).history;
}

/** Appends `turn` to the history, cut to the newest 14 unless `cut` is false; answers the turn. */
export function pushChatTurn(app, turn, cut = true) {
  const history = chatHistory(app);
  history.push(turn);
  if (cut && history.length > HISTORY_LIMIT) history.splice(0, history.length - HISTORY_LIMIT);
  return turn;
}

/** Takes `turn` (this very record) out of the history, wherever it now stands. */
export function removeChatTurn(app, turn) {
  const history = chatHistory(app);
  const at = history.indexOf(turn);
  if (at >= 0) history.splice(at, 1);
}

// The panel shows the newest bubbles only: a pet that chats all day keeps a list of this length.
export const SHOWN_LIMIT = 60;

/** Adds a bubble with its text set as text; answers the element, or undefined without the panel. */
export function appendChatBubble(app, role, text, extraClass) {
  const list = app.doc.getElementById('chat-messages');
  if (!list) return undefined;
  const bubble = app.doc.createElement('div');
  bubble.className = `chat-msg ${role}${extraClass ? ` ${extraClass}` : ''}`;
  bubble.textContent = dropBidiControls(text);
  list.appendChild(bubble);
  while (list.children.length > SHOWN_LIMIT) list.children[0].remove();
  list.scrollTop = list.scrollHeight;
  return bubble;
}
