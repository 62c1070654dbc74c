// The chat panel: the bubble list, the input field and one request at a time to the AI. A newer
// message takes over from a pending one: its placeholder goes at once and its late answer is dropped
// by sequence number. The history is shared with voice and the quick reply.
import { callFeature } from '../shell/features.js';
import { parseCommandTags, stripCommandTags } from './chat-tags.js';
import { neutraliseTags } from './persona.js';
import { runTafuCommand } from './commands.js';
import { tryExecuteDirectCommand } from './chat-direct.js';
import { recordUserMemoryFromText } from './memory.js';

export const HISTORY_LIMIT = 14;
// The panel shows the newest bubbles only: a pet that chats all day keeps a list of this length.
export const SHOWN_LIMIT = 60;
const FOCUS_DELAY_MS = 40;
const THINKING_TEXT = '正在想……';
const ONLY_TAGS_TEXT = '搞定啦！';
const OFFLINE_LINE = '当前好像没连上网呢，等网络通畅后再来找塔芙说话吧～';
const BUSY_LINE = '公共线路有点挤，塔芙喘口气，过几秒再发吧（或在设置里填个免费智谱 Key 就能秒回无限聊）';
const NETWORK_LINE = '当前网络不太稳，等联网通畅后再试吧～';
export const NO_KEY_LINE = '塔芙还没有可用的灵感接口～打开「设置 → 生日、城市与灵感设置」填一个 API Key 就能聊啦';
export const FELL_BACK_NOTE = '已切换到免费线路';
const REQUEST = { maxTokens: 140, temperature: 0.8, timeoutMs: 9000, returnMeta: true };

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

/** Adds a bubble with its text set as text; answers the element, or undefined without the panel. */
export function appendChatBubble(app, role, text, extraClass) {
  const list = app.doc.getElementById('chat-messages');
  if (!list) return undefined;
  const bubble = app.doc.createElement('div');
  bubble.className = `chat-msg ${role}${extraClass ? ` ${extraClass}` : ''}`;
  bubble.textContent = text;
  list.appendChild(bubble);
  while (list.children.length > SHOWN_LIMIT) list.children[0].remove();
  list.scrollTop = list.scrollHeight;
  return bubble;
}

function scrollToEnd(app) {
  const list = app.doc.getElementById('chat-messages');
  if (list) list.scrollTop = list.scrollHeight;
}

function chatLikeOpen(app) {
  return !!callFeature(app.features, 'isChatPanelOpen');
}

/** The pet listens while a chat-like panel is open, else it leaves the chat. */
function settleChatState(app) {
  if (app.pet) app.pet.chatState = chatLikeOpen(app) ? 'listening' : 'none';
}

function setBusy(app, busy) {
  chatOf(app).busy = busy;
  const panel = app.doc.getElementById('panel-chat');
  if (panel) panel.classList.toggle('busy', busy);
}

function jiggle(app, strength) {
  if (app.pet && typeof app.pet.jiggle === 'function') app.pet.jiggle(strength);
}

function greetingName(app) {
  const name = String(app.state.userName ?? '').trim() || '朋友';
  const acc = app.pet && app.pet.accessories;
  return acc && acc.maidOutfit && !name.endsWith('主人') ? `${name}主人` : name;
}

/** Opens the chat panel beside the pet (or moves it there), greets once, and focuses the field. */
export function openChatPanel(app) {
  const { pet, doc, win } = app;
  if (win && win.navigator && win.navigator.onLine === false) {
    app.say(OFFLINE_LINE, 3800, { force: true });
    return;
  }
  if (pet) {
    pet.typingTimer = 0;
    pet.typingIntensity = 0;
    if (pet.mode === 'typing' && typeof pet.setMode === 'function') pet.setMode('walk');
    pet.chatState = 'listening';
  }
  const panel = doc.getElementById('panel-chat');
  if (panel && !panel.classList.contains('hidden')) app.positionPanelBesidePet(panel);
  else app.togglePanel('panel-chat');
  const list = doc.getElementById('chat-messages');
  if (list && list.children.length === 0) {
    appendChatBubble(app, 'tafu', `嗨 ${greetingName(app)}，我在听呢，想聊点啥？`);
  }
  app.clock.setTimeout(() => {
    const field = doc.getElementById('chat-input');
    if (field) field.focus();
  }, FOCUS_DELAY_MS);
}

function failureLine(result) {
  if (result.error === 'no_key') return [NO_KEY_LINE, 5200];
  if (result.status === 402 || result.status === 429) return [BUSY_LINE, 5200];
  return [NETWORK_LINE, 4000];
}

/** Runs the reply's tags (one of each type) and answers the notes of those that did something. */
function runReplyTags(app, text) {
  const notes = [];
  for (const { type, argument } of parseCommandTags(text)) {
    const done = runTafuCommand(app, type, argument);
    if (done) notes.push(done.note);
  }
  return notes;
}

function showReply(app, bubble, text, notes) {
  if (!bubble) return;
  bubble.textContent = text;
  bubble.classList.remove('thinking');
  for (const note of notes) {
    const line = app.doc.createElement('div');
    line.className = 'chat-done';
    line.textContent = note;
    bubble.appendChild(line);
  }
}

/**
 * Sends the input field's text. `ai` holds the engine's parts: {callAI, buildPrompt, weatherFor}.
 * Resolves once this message is settled (answered, failed or dropped).
 */
export async function sendChatMessage(app, ai) {
  const chat = chatOf(app);
  const field = app.doc.getElementById('chat-input');
  const text = field ? String(field.value).trim() : '';
  if (!text) return;
  field.value = '';

  const seq = ++chat.reqSeq;
  if (chat.activeThinkingEl) {
    chat.activeThinkingEl.remove();
    chat.activeThinkingEl = null;
  }
  recordUserMemoryFromText(app, text);
  appendChatBubble(app, 'user', text);
  // The user's own words go back to the AI; a tag in them must not come back as a command.
  const turn = pushChatTurn(app, { role: 'user', content: neutraliseTags(text) });

  const direct = tryExecuteDirectCommand(app, text);
  if (direct) {
    setBusy(app, false);
    settleChatState(app);
    appendChatBubble(app, 'tafu', direct);
    pushChatTurn(app, { role: 'assistant', content: neutraliseTags(direct) }, false);
    jiggle(app, 0.16);
    return;
  }

  setBusy(app, true);
  if (app.pet) app.pet.chatState = 'thinking';
  const thinking = appendChatBubble(app, 'tafu', THINKING_TEXT, 'thinking') || null;
  chat.activeThinkingEl = thinking;

  const weather = ai.weatherFor(app);
  const messages = [
    { role: 'system', content: ai.buildPrompt(app, weather) },
    ...chat.history.map(({ role, content }) => ({ role, content })),
  ];
  const result = (await ai.callAI(app, messages, REQUEST)) || {};
  if (seq !== chat.reqSeq) return;
  chat.activeThinkingEl = null;
  setBusy(app, false);

  if (!result.text) {
    if (thinking) thinking.remove();
    removeChatTurn(app, turn);
    settleChatState(app);
    const [line, ms] = failureLine(result);
    app.say(line, ms, { force: true });
    return;
  }

  const notes = runReplyTags(app, result.text);
  const shown = stripCommandTags(result.text) || ONLY_TAGS_TEXT;
  showReply(app, thinking, shown, notes);
  pushChatTurn(app, { role: 'assistant', content: shown });
  if (result.fellBack && !chat.toldFellBack) {
    chat.toldFellBack = true;
    appendChatBubble(app, 'tafu', FELL_BACK_NOTE, 'system');
  }
  settleChatState(app);
  jiggle(app, 0.14);
  scrollToEnd(app);
}
