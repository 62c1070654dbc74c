// The chat panel: the bubble list, the input field and one request at a time to the AI. A newer
// message takes over from a pending one: its placeholder goes at once and its late answer is dropped
// by sequence number. The history is shared with voice and the quick reply.
import { callFeature } from '../shell/features.js';
import { appendChatBubble, chatOf } from './chat-history.js';
import { runChatTurn } from './chat-turn.js';

export {
  HISTORY_LIMIT,
  SHOWN_LIMIT,
  NO_KEY_LINE,
  FELL_BACK_NOTE,
  chatOf,
  chatHistory,
  pushChatTurn,
  removeChatTurn,
  appendChatBubble,
} from './chat-history.js';

const FOCUS_DELAY_MS = 40;
const ONLY_TAGS_TEXT = '搞定啦！';
const OFFLINE_LINE = '当前好像没连上网呢，等网络通畅后再来找塔芙说话吧～';
const NETWORK_LINE = '当前网络不太稳，等联网通畅后再试吧～';
const REQUEST = { maxTokens: 140, temperature: 0.8, timeoutMs: 9000, returnMeta: true };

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
  await runChatTurn(app, text, {
    ai,
    request: REQUEST,
    onlyTags: ONLY_TAGS_TEXT,
    placeholder: true,
    failure: { line: NETWORK_LINE, ms: 4000 },
    isCurrent: () => seq === chat.reqSeq,
    onThinking: (placeholder) => {
      setBusy(app, true);
      chat.activeThinkingEl = placeholder;
    },
    onSettled: () => {
      chat.activeThinkingEl = null;
      setBusy(app, false);
    },
    rest: () => settleChatState(app),
  });
}
