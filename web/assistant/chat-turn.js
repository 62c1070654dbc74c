// One turn of the conversation, the same for the chat panel, voice and the quick reply: the memory,
// the user's bubble and history entry, a direct command or the AI, the reply's tags (capped, and held
// back as offers unless the user's own words asked for them), the stripped reply, the failure lines.
// The callers differ only in the settings of `how`: where the answer is shown and whether it is said.
import { AI_PRESETS } from './ai.js';
import { neutraliseTags } from './persona.js';
import { appendChatBubble, chatOf, pushChatTurn, removeChatTurn, NO_KEY_LINE, FELL_BACK_NOTE } from './chat-history.js';
import { parseCommandTags, capCommandTags, stripCommandTags } from './chat-tags.js';
import { tagAllowed } from './chat-gate.js';
import { runTafuCommand, offerFor } from './commands.js';
import { tryExecuteDirectCommand } from './chat-direct.js';
import { recordUserMemoryFromText } from './memory.js';
import { dropBidiControls } from './outside-text.js';
import { appendOutcome, settingsLine } from './chat-notes.js';
import { REFUSED_ADDRESS_CHAT_LINE } from './address-rule.js';
import { LOCAL_FAILED_LINE, localModelNote } from './local-model.js';

const THINKING_TEXT = '正在想……';
export const PUBLIC_BUSY_LINE = '公共线路有点挤，塔芙喘口气，过几秒再发吧（或在设置里填个免费智谱 Key 就能秒回无限聊）';
export const OWN_BUSY_LINE =
  '你自己的灵感接口这会儿忙不过来（限流或额度用完了），过会儿再试，或去它的控制台看看额度吧～';
const CAUSE_MS = 5200;

/**
 * The settings of one caller. `request`: the AI options; `onlyTags`: the text of a reply that was
 * only tags; `placeholder`: the panel shows "正在想……" while waiting; `waitWeather`: the request waits
 * for the weather; `keepTurnOnFailure`: a failed turn stays in the history; `failure`: {line, ms,
 * kind} for a failure without a cause of its own; `tell(line, {ms, direct, reply})`: how the pet
 * says the answer, or null (shown in the panel only); `directMs`, `replyMs(reply)`: how long;
 * `replyJiggle`; `rest()`: the pet's chat state once the turn is answered; `isCurrent()`: false once
 * a newer turn took over; `onThinking(placeholder)` and `onSettled()` for the caller's own marks.
 */
const DEFAULTS = {
  placeholder: false,
  waitWeather: false,
  keepTurnOnFailure: false,
  tell: null,
  directMs: 4800,
  replyMs: () => 5600,
  replyJiggle: 0.14,
  isCurrent: () => true,
  onThinking: () => {},
  onSettled: () => {},
};

function jiggle(app, strength) {
  if (app.pet && typeof app.pet.jiggle === 'function') app.pet.jiggle(strength);
}

function setChatState(app, state) {
  if (app.pet) app.pet.chatState = state;
}

/** A 429 or 402 of the public line, or of the user's own service (their own key or address). */
function busyLine(app, result) {
  const provider = String(app.state.aiProvider || '') || 'free';
  const publicLine = result.fellBack || provider === 'free' || !Object.hasOwn(AI_PRESETS, provider);
  return publicLine ? PUBLIC_BUSY_LINE : OWN_BUSY_LINE;
}

/** The line of a failed request: by its cause, or the caller's own. */
export function failureOf(app, result, how) {
  const kind = how.failure.kind;
  if (result.local && result.error !== 'bad_url') return { line: LOCAL_FAILED_LINE, ms: CAUSE_MS, kind };
  if (result.error === 'no_key') return { line: NO_KEY_LINE, ms: CAUSE_MS, kind, noKey: true };
  if (result.error === 'bad_url') return { line: REFUSED_ADDRESS_CHAT_LINE, ms: CAUSE_MS, kind };
  if (result.status === 402 || result.status === 429) return { line: busyLine(app, result), ms: CAUSE_MS, kind };
  return how.failure;
}

/**
 * The tags of `text` run or offered for a turn in which the user wrote `userText`: {notes, offers}.
 * A note is {note, undo?}; an offer {type, argument, question}.
 */
export function runReplyTags(app, text, userText) {
  const { kept, dropped } = capCommandTags(parseCommandTags(text));
  const notes = [];
  const offers = [];
  for (const { type, argument } of kept) {
    if (!tagAllowed(app, type, argument, userText)) {
      const offer = offerFor(type, argument);
      if (offer && offer.question) offers.push({ type, argument, question: offer.question });
      else if (offer) notes.push({ note: offer.note, undo: null });
      continue;
    }
    const done = runTafuCommand(app, type, argument);
    if (done) notes.push({ note: done.note, undo: done.undo || null });
  }
  if (dropped > 0) notes.push({ note: `另有 ${dropped} 条指令超出单次上限，没有执行`, undo: null });
  return { notes, offers };
}

/** The pet's line for voice and the quick reply: the reply, then what it did and what it offers. */
function lineWith(reply, { notes, offers }) {
  const extra = [...notes.map((n) => n.note), ...offers.map((o) => `${o.question}（在聊天面板里点一下就行）`)];
  return extra.length ? `${reply}\n（${extra.join('；')}）` : reply;
}

function failed(app, how, turn, placeholder, result) {
  if (placeholder) placeholder.remove();
  if (!how.keepTurnOnFailure) removeChatTurn(app, turn);
  how.rest();
  const { line, ms, kind, noKey } = failureOf(app, result, how);
  app.say(line, ms, kind ? { force: true, kind } : { force: true });
  // Without any key the panel answers too, with the way to the settings card.
  if (noKey) {
    const bubble = appendChatBubble(app, 'tafu', NO_KEY_LINE);
    if (bubble) bubble.appendChild(settingsLine(app));
  }
  return { kind: 'failed' };
}

/**
 * Runs one turn of the user's `text` with the caller's settings `how` (see DEFAULTS and `ai`: the
 * engine's parts {callAI, buildPrompt, weatherFor}). Resolves with {kind}: "direct", "reply",
 * "failed" or "dropped" (a newer turn took over).
 */
export async function runChatTurn(app, text, settings) {
  const how = { ...DEFAULTS, ...settings };
  recordUserMemoryFromText(app, text);
  appendChatBubble(app, 'user', text);
  // The user's own words go back to the AI; a tag in them must not come back as a command.
  const turn = pushChatTurn(app, { role: 'user', content: neutraliseTags(text) });

  const direct = tryExecuteDirectCommand(app, text);
  if (direct) {
    how.onSettled();
    how.rest();
    appendChatBubble(app, 'tafu', direct);
    // A direct reply is appended without the cut.
    pushChatTurn(app, { role: 'assistant', content: neutraliseTags(direct) }, false);
    jiggle(app, 0.16);
    if (how.tell) how.tell(direct, { ms: how.directMs, direct: true, reply: direct });
    return { kind: 'direct' };
  }

  setChatState(app, 'thinking');
  const placeholder = how.placeholder ? appendChatBubble(app, 'tafu', THINKING_TEXT, 'thinking') || null : null;
  how.onThinking(placeholder);
  const weather = how.waitWeather ? await how.ai.weatherFor(app) : how.ai.weatherFor(app);
  const messages = [
    { role: 'system', content: how.ai.buildPrompt(app, weather) },
    ...chatOf(app).history.map(({ role, content }) => ({ role, content })),
  ];
  const result = (await how.ai.callAI(app, messages, how.request)) || {};
  if (!how.isCurrent()) return { kind: 'dropped' };
  how.onSettled();
  if (!result.text) return failed(app, how, turn, placeholder, result);

  const outcome = runReplyTags(app, result.text, text);
  const reply = dropBidiControls(stripCommandTags(result.text)) || how.onlyTags;
  let bubble = placeholder;
  if (bubble) {
    bubble.textContent = reply;
    bubble.classList.remove('thinking');
  } else {
    bubble = appendChatBubble(app, 'tafu', reply);
  }
  appendOutcome(app, bubble, outcome);
  pushChatTurn(app, { role: 'assistant', content: reply });
  const chat = chatOf(app);
  if (result.fellBack && !chat.toldFellBack) {
    chat.toldFellBack = true;
    appendChatBubble(app, 'tafu', FELL_BACK_NOTE, 'system');
  }
  if (result.local && chat.toldLocal !== result.local) {
    chat.toldLocal = result.local;
    appendChatBubble(app, 'tafu', localModelNote(result.local), 'system');
  }
  how.rest();
  jiggle(app, how.replyJiggle);
  if (how.tell) how.tell(lineWith(reply, outcome), { ms: how.replyMs(reply), direct: false, reply });
  const list = app.doc.getElementById('chat-messages');
  if (list) list.scrollTop = list.scrollHeight;
  return { kind: 'reply' };
}
