// The one-line reply bar under a question the pet asked by itself. The question holds the bubble
// only while the bar is open; the answer is remembered, joins the chat's history and goes to the AI.
import { callTafuAI } from './ai.js';
import { buildTafuSystemPrompt, neutraliseTags } from './persona.js';
import { weatherForRequest } from './weather.js';
import { appendChatBubble, pushChatTurn } from './chat-history.js';
import { runChatTurn } from './chat-turn.js';
import { setLastProactiveQuestion } from './memory.js';
import { fillName } from '../shell/templates.js';

export const AUTO_DISMISS_MS = 30000;
// Long enough to outlast the bar: closing the bar is what ends the question's line.
const QUESTION_MS = 60 * 60000;
const DIRECT_MS = 4800;
const REPLY_MS = 5600;
const NO_TEXT_MS = 3800;
export const NO_TEXT_LINE = '记住啦！等网络通畅了咱们再接着聊～';
const ONLY_TAGS_TEXT = '收到啦！';
const REQUEST = { maxTokens: 160, temperature: 0.8, timeoutMs: 9500, returnMeta: true };

const isShown = (el) => !!el && !el.classList.contains('hidden');

/** The bar's page-lifetime record, made at first use. */
function quickOf(app) {
  if (!app.quickReply) app.quickReply = { timer: null, hover: false, question: '' };
  return app.quickReply;
}

const barOf = (app) => app.doc.getElementById('quick-reply-hud');
const fieldOf = (app) => app.doc.getElementById('quick-reply-input');

export function isQuickReplyOpen(app) {
  return isShown(barOf(app));
}

function syncPause(app) {
  if (typeof app.syncUiPause === 'function') app.syncUiPause();
}

function cancelTimer(app) {
  const q = quickOf(app);
  if (q.timer !== null) app.clock.clearTimeout(q.timer);
  q.timer = null;
}

// Left alone for 30 s the bar closes, except while the pointer rests on it.
function armTimer(app) {
  cancelTimer(app);
  const q = quickOf(app);
  q.timer = app.clock.setTimeout(() => {
    q.timer = null;
    if (q.hover) armTimer(app);
    else closeQuickReply(app, true);
  }, AUTO_DISMISS_MS);
}

// The bubble still shows the question (no other line has taken it over since).
function questionShowing(app) {
  const q = quickOf(app);
  const bubble = app.doc.getElementById('speech-bubble');
  const text = app.doc.getElementById('speech-text');
  return !!q.question && isShown(bubble) && !!text && text.textContent === q.question;
}

/** Asks `message` in the bubble and opens the bar; the answer will be remembered under `tag`. */
export function openQuickReplyForQuestion(app, message, tag) {
  const { pet } = app;
  if (typeof app.closeAllOverlaysExcept === 'function') app.closeAllOverlaysExcept('quick-reply-hud');
  setLastProactiveQuestion(app, tag);
  if (pet) {
    pet.typingTimer = 0;
    pet.typingIntensity = 0;
    if (pet.mode === 'typing' && typeof pet.setMode === 'function') pet.setMode('walk');
    pet.chatState = 'listening';
  }
  const maid = !!(pet && pet.accessories && pet.accessories.maidOutfit);
  const text = fillName(message, app.state, maid);
  appendChatBubble(app, 'tafu', text);
  pushChatTurn(app, { role: 'assistant', content: neutraliseTags(text) });
  quickOf(app).question = text;
  app.say(text, QUESTION_MS, { force: true });

  const bar = barOf(app);
  if (bar) bar.classList.remove('hidden');
  syncPause(app);
  const field = fieldOf(app);
  if (field) field.value = '';
  armTimer(app);
}

/**
 * Closes the bar. With `hideBubble` the question's own line ends with it; a line said since then
 * stays. Without, the question stays up until the answer's reply replaces it.
 */
export function closeQuickReply(app, hideBubble = true) {
  cancelTimer(app);
  const bar = barOf(app);
  if (!isShown(bar)) return;
  bar.classList.add('hidden');
  const { pet } = app;
  if (pet && pet.chatState === 'listening') pet.chatState = 'none';
  if (hideBubble) hideQuestionLine(app);
  quickOf(app).hover = false;
  syncPause(app);
}

/** Ends the question's own line, when the bubble still shows it (a line said since then stays). */
export function hideQuestionLine(app) {
  if (!questionShowing(app)) return;
  app.doc.getElementById('speech-bubble').classList.add('hidden');
  if (app.pet) app.pet.isTalking = false;
}

/** Sends the field's answer. `ai` holds the engine's parts: {callAI, buildPrompt, weatherFor}. */
export async function submitQuickReply(app, ai) {
  const field = fieldOf(app);
  const text = field ? String(field.value).trim() : '';
  if (!text) return;
  field.value = '';
  closeQuickReply(app, false);
  await runChatTurn(app, text, {
    ai,
    request: REQUEST,
    onlyTags: ONLY_TAGS_TEXT,
    waitWeather: true,
    // The answer stays remembered and in the history for the next conversation.
    keepTurnOnFailure: true,
    failure: { line: NO_TEXT_LINE, ms: NO_TEXT_MS },
    directMs: DIRECT_MS,
    replyMs: () => REPLY_MS,
    rest: () => {
      if (app.pet) app.pet.chatState = 'none';
    },
    tell: (line, { ms }) => app.say(line, ms, { force: true }),
  });
}

/** Binds the bar's field and buttons and registers its entry points. */
export function startQuickReply(app, ai = {}) {
  const parts = {
    callAI: ai.callAI || callTafuAI,
    buildPrompt: ai.buildPrompt || buildTafuSystemPrompt,
    weatherFor: ai.weatherFor || weatherForRequest,
  };
  const q = quickOf(app);
  const submit = () => submitQuickReply(app, parts);
  const bar = barOf(app);
  if (bar) {
    bar.addEventListener('pointerenter', () => {
      q.hover = true;
      cancelTimer(app);
    });
    bar.addEventListener('pointerleave', () => {
      q.hover = false;
      if (isQuickReplyOpen(app)) armTimer(app);
    });
  }
  const field = fieldOf(app);
  if (field) {
    field.addEventListener('focus', () => cancelTimer(app));
    field.addEventListener('input', () => armTimer(app));
    field.addEventListener('blur', () => {
      if (!q.hover && isQuickReplyOpen(app)) armTimer(app);
    });
    field.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') closeQuickReply(app, true);
      else if (e.key === 'Enter' && !e.isComposing && e.keyCode !== 229) {
        e.preventDefault();
        submit();
      }
    });
  }
  const click = (id, action) => {
    const b = app.doc.getElementById(id);
    if (b) b.addEventListener('click', action);
  };
  click('btn-quick-reply-send', submit);
  click('btn-quick-reply-close', () => closeQuickReply(app, true));

  Object.assign(app.features, {
    openQuickReplyForQuestion: (message, tag) => openQuickReplyForQuestion(app, message, tag),
    closeQuickReply: (hideBubble) => closeQuickReply(app, hideBubble),
    hideQuestionLine: () => hideQuestionLine(app),
    submitQuickReply: submit,
    isQuickReplyOpen: () => isQuickReplyOpen(app),
  });
  return parts;
}
