// Voice conversation: one press records an utterance (ended by a pause), the speech service turns it
// into text, and the text takes the chat's path (memories, direct commands, the AI with command
// tags). The answer is said in the bubble, babbled by the pet and added to the chat list. Turns are
// numbered: a cancel, an interruption or a newer utterance makes every older answer drop.
import { callTafuAI, zhipuKey } from './ai.js';
import { buildTafuSystemPrompt } from './persona.js';
import { weatherForRequest } from './weather.js';
import { buildSetting } from './build-settings.js';
import { runChatTurn } from './chat-turn.js';
import { callFeature } from '../shell/features.js';
import { encodeMonoWav16k } from './wav.js';
import { startRecording } from './voice-recorder.js';

const HUD_ID = 'voice-hud';
const DOCK_BUTTON_ID = 'btn-dock-voice';
const LISTENING_TEXT = '正在听你说...';
const RECORDING_TEXT = '正在听…';
const RECOGNISING_TEXT = '…';
const RECOGNITION_SILENCE_MS = 1650;
const ONLY_TAGS_TEXT = '收到啦！';
const REQUEST = { maxTokens: 120, temperature: 0.8, timeoutMs: 8500, returnMeta: true };
const LINE_MS_PER_CHAR = 145;
const LINE_MIN_MS = 4800;
const LINE_MAX_MS = 9000;
const DIRECT_MS = 4800;
const NO_MICROPHONE_MS = 4200;

export const LINES = {
  noMicrophone: '当前环境暂不支持麦克风录音，请检查麦克风权限～',
  recognitionError: '没能打开麦克风，请检查系统麦克风权限～',
  recognitionStartFailed: '语音识别启动失败，请检查麦克风权限～',
  transcriptionFailed: '语音识别网络开小差了，请稍后再试～',
  notHeard: '没听清刚才那句，点一下语音按钮再跟我说说吧～',
  aiFailed: '刚才网络有点慢，点语音按钮再跟我说一句吧～',
};

/** The page's voice record, made at first use. */
export function voiceOf(app) {
  if (!app.voice) {
    app.voice = {
      listening: false,
      processing: false,
      replySeq: 0,
      // Bumped by every stop, so a microphone that opens after it is closed again at once.
      sessionSeq: 0,
      // The microphone is being opened.
      starting: false,
      latestText: '',
      silenceTimer: null,
      noticeTimer: null,
      recognizer: null,
      finishRecording: null,
      // Opened over the pet's own question: its line stays up until the answer replaces it.
      overQuestion: false,
    };
  }
  return app.voice;
}

const el = (app, id) => app.doc.getElementById(id);
const envOf = (app) => app.win || globalThis;

function setChatState(app, state) {
  if (app.pet) app.pet.chatState = state;
}

function setTranscript(app, text) {
  const line = el(app, 'voice-transcript');
  if (line) line.textContent = text;
}

function clearTimer(app, name) {
  const v = voiceOf(app);
  if (v[name] !== null) app.clock.clearTimeout(v[name]);
  v[name] = null;
}

function showPill(app, text) {
  clearTimer(app, 'noticeTimer');
  setTranscript(app, text);
  const pill = el(app, HUD_ID);
  if (pill) {
    pill.classList.remove('hidden');
    if (typeof app.positionSmallHudBesidePet === 'function') {
      // Beside the pet, not at the sheet's bottom-centre default where the dock sits.
      if (pill.style) Object.assign(pill.style, { bottom: 'auto', transform: 'none' });
      app.positionSmallHudBesidePet(pill);
    }
  }
  const button = el(app, DOCK_BUTTON_ID);
  if (button) button.classList.add('voice-active');
}

/** Hides the pill: listening ends, the silence timer stops, the dot rests. */
function hidePill(app) {
  const v = voiceOf(app);
  v.listening = false;
  clearTimer(app, 'silenceTimer');
  clearTimer(app, 'noticeTimer');
  const pill = el(app, HUD_ID);
  if (pill) pill.classList.add('hidden');
  const dot = el(app, 'voice-pulse-dot');
  if (dot && dot.style) dot.style.transform = '';
  const button = el(app, DOCK_BUTTON_ID);
  if (button) button.classList.remove('voice-active');
  if (typeof app.syncUiPause === 'function') app.syncUiPause();
}

/** `__tafuOnVoiceLevel(level)`: the dot's pulse follows the microphone's loudness while listening. */
export function setVoiceLevel(app, level) {
  if (!voiceOf(app).listening) return;
  const dot = el(app, 'voice-pulse-dot');
  const clamped = Math.max(0, Math.min(1, Number(level) || 0));
  if (dot && dot.style) dot.style.transform = `scale(${(0.95 + clamped * 0.75).toFixed(2)})`;
}

/** Without a microphone the pill itself says so for a moment, and so does the pet. */
function tellNoMicrophone(app) {
  setChatState(app, 'none');
  showPill(app, LINES.noMicrophone);
  voiceOf(app).noticeTimer = app.clock.setTimeout(() => {
    voiceOf(app).noticeTimer = null;
    hidePill(app);
  }, NO_MICROPHONE_MS);
  app.say(LINES.noMicrophone, NO_MICROPHONE_MS, { force: true });
}

function lineMs(text) {
  return Math.max(LINE_MIN_MS, Math.min(LINE_MAX_MS, Array.from(text).length * LINE_MS_PER_CHAR));
}

/**
 * Says `text` as a voice answer: the bubble held against ordinary lines, babble of `spoken` (the
 * reply without its notes) and mouth bubbles.
 */
function speak(app, text, ms, spoken = text) {
  if (app.speech) app.speech.voiceReplyLockUntil = app.clock.now() + ms;
  app.say(text, ms, { force: true, kind: 'voice' });
  const pet = app.pet;
  const sound = pet && pet.sound;
  if (sound && typeof sound.playTafuVoice === 'function') {
    const bubble = typeof pet.spawnMouthBubble === 'function' ? pet.spawnMouthBubble : null;
    sound.playTafuVoice(spoken, (big) => bubble && bubble(!!big));
  }
}

/** A voice turn that ends without an answer lets the question's line go as its bar would have. */
function releaseQuestion(app) {
  const v = voiceOf(app);
  if (!v.overQuestion) return;
  v.overQuestion = false;
  callFeature(app.features, 'hideQuestionLine');
}

// An upload that hangs would hold the voice lock; the chat's own limit is 9 s, speech gets longer.
const TRANSCRIBE_TIMEOUT_MS = 20000;

/**
 * Sends the WAV bytes to the speech service straight from the page (a multipart upload the relay
 * does not carry). Resolves with the transcript ("" when the answer has none); rejects on a failed
 * request or an answer that is not JSON.
 */
export async function transcribeWav(app, bytes, env = envOf(app), timeoutMs = TRANSCRIBE_TIMEOUT_MS) {
  const key = zhipuKey(app);
  if (!key) throw new Error('no key for the speech service');
  const form = new env.FormData();
  form.append('model', 'glm-asr-2512');
  form.append('file', new env.Blob([bytes], { type: 'audio/wav' }), 'voice.wav');
  const controller = new env.AbortController();
  const timer = env.setTimeout(() => controller.abort(), timeoutMs);
  try {
    const response = await env.fetch(`${buildSetting('ZHIPU_API_BASE')}/api/paas/v4/audio/transcriptions`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${key}` },
      body: form,
      signal: controller.signal,
    });
    if (!response.ok) throw new Error(`transcription status ${response.status}`);
    const answer = JSON.parse(await response.text());
    return answer && typeof answer.text === 'string' ? answer.text : '';
  } finally {
    env.clearTimeout(timer);
  }
}

/** The real collaborators; tests pass their own in `parts`. */
function partsOf(parts = {}) {
  return {
    callAI: parts.callAI || callTafuAI,
    buildPrompt: parts.buildPrompt || buildTafuSystemPrompt,
    weatherFor: parts.weatherFor || weatherForRequest,
    transcribe: parts.transcribe || transcribeWav,
    record: parts.record || startRecording,
    Recognition: 'Recognition' in parts ? parts.Recognition : null,
  };
}

function builtinRecognition(app) {
  const env = envOf(app);
  return env.SpeechRecognition || env.webkitSpeechRecognition || null;
}

/** `handleVoiceTranscriptReply(text)`: one recognised utterance through the conversation. */
export async function handleVoiceTranscriptReply(app, parts, text) {
  const p = partsOf(parts);
  const v = voiceOf(app);
  const seq = ++v.replySeq;
  const said = String(text ?? '').trim();
  if (!said) {
    v.processing = false;
    setChatState(app, 'none');
    releaseQuestion(app);
    app.say(LINES.notHeard, 3200, { force: true, kind: 'voice' });
    return;
  }
  v.processing = true;
  await runChatTurn(app, said, {
    ai: p,
    request: REQUEST,
    onlyTags: ONLY_TAGS_TEXT,
    failure: { line: LINES.aiFailed, ms: 3600, kind: 'voice' },
    directMs: DIRECT_MS,
    replyMs: lineMs,
    replyJiggle: 0.15,
    isCurrent: () => seq === v.replySeq,
    rest: () => setChatState(app, 'none'),
    tell: (line, { ms, reply }) => speak(app, line, ms, reply),
  });
  if (seq !== v.replySeq) return;
  v.processing = false;
  // Answered or failed: either line has taken the question's place.
  v.overQuestion = false;
}

/** The recording ended: discarded, or encoded and sent for recognition. */
async function onRecordingEnd(app, parts, { send, samples, rate }) {
  const v = voiceOf(app);
  v.finishRecording = null;
  if (!send) {
    hidePill(app);
    setChatState(app, 'none');
    releaseQuestion(app);
    return;
  }
  v.listening = false;
  v.processing = true;
  const seq = v.replySeq;
  setChatState(app, 'thinking');
  setTranscript(app, RECOGNISING_TEXT);
  let text;
  try {
    text = await partsOf(parts).transcribe(app, encodeMonoWav16k(samples, rate));
  } catch {
    text = null;
  }
  // Pressed again or cancelled meanwhile: the newer state owns the pill.
  if (seq !== v.replySeq) return;
  hidePill(app);
  if (text === null) {
    v.processing = false;
    setChatState(app, 'none');
    app.say(LINES.transcriptionFailed, 4000, { force: true });
    return;
  }
  await handleVoiceTranscriptReply(app, parts, text);
}

function startBuiltinRecognition(app, parts, Recognition) {
  const v = voiceOf(app);
  if (!Recognition) {
    tellNoMicrophone(app);
    return;
  }
  let recognizer;
  try {
    recognizer = new Recognition();
    recognizer.lang = 'zh-CN';
    recognizer.interimResults = true;
    recognizer.continuous = true;
    recognizer.onresult = (e) => {
      if (v.recognizer !== recognizer) return;
      v.latestText = Array.from(e.results, (r) => (r[0] && r[0].transcript) || '')
        .join('')
        .trim();
      setTranscript(app, v.latestText || LISTENING_TEXT);
      clearTimer(app, 'silenceTimer');
      v.silenceTimer = app.clock.setTimeout(() => {
        v.silenceTimer = null;
        if (v.listening && v.latestText) stopVoiceSession(app, parts, false);
      }, RECOGNITION_SILENCE_MS);
    };
    recognizer.onerror = () => {
      if (v.recognizer !== recognizer) return;
      v.recognizer = null;
      hidePill(app);
      setChatState(app, 'none');
      app.say(LINES.recognitionError, 4000, { force: true });
    };
    recognizer.onend = () => {
      if (v.recognizer !== recognizer || !v.listening) return;
      v.recognizer = null;
      hidePill(app);
      handleVoiceTranscriptReply(app, parts, v.latestText);
    };
    v.recognizer = recognizer;
    v.listening = true;
    showPill(app, LISTENING_TEXT);
    recognizer.start();
  } catch {
    v.recognizer = null;
    hidePill(app);
    setChatState(app, 'none');
    app.say(LINES.recognitionStartFailed, 4000, { force: true });
  }
}

/** `startVoiceSession()`: closes the other overlays and listens, by recording when it can. */
export async function startVoiceSession(app, parts) {
  const p = partsOf(parts);
  const v = voiceOf(app);
  // Over the pet's own question the bar closes but its line stays: the user can read what they answer.
  if (callFeature(app.features, 'isQuickReplyOpen')) {
    callFeature(app.features, 'closeQuickReply', false);
    v.overQuestion = true;
  }
  if (typeof app.closeAllOverlaysExcept === 'function') app.closeAllOverlaysExcept(HUD_ID);
  v.latestText = '';
  const pet = app.pet;
  if (pet) {
    pet.typingTimer = 0;
    pet.typingIntensity = 0;
    if (pet.mode === 'typing' && typeof pet.setMode === 'function') pet.setMode('walk');
  }
  setChatState(app, 'listening');

  const session = ++v.sessionSeq;
  let finish;
  let abandoned = false;
  v.starting = true;
  try {
    finish = await p.record(envOf(app), {
      onLevel: (level) => setVoiceLevel(app, level),
      onEnd: (recording) => {
        if (!abandoned) onRecordingEnd(app, parts, recording);
      },
    });
  } catch {
    if (session === v.sessionSeq) {
      v.starting = false;
      startBuiltinRecognition(app, parts, p.Recognition || builtinRecognition(app));
    }
    return;
  }
  if (session !== v.sessionSeq) {
    // Stopped while the microphone was opening: close it without touching the newer state.
    abandoned = true;
    finish(false);
    return;
  }
  v.starting = false;
  v.finishRecording = finish;
  v.listening = true;
  showPill(app, RECORDING_TEXT);
}

/** `stopVoiceSession(cancel)`: ends listening, sending what was heard unless `cancel`. */
export function stopVoiceSession(app, parts, cancel = false) {
  const v = voiceOf(app);
  v.sessionSeq++;
  v.starting = false;
  if (cancel) {
    v.replySeq++;
    v.processing = false;
    releaseQuestion(app);
  }
  if (!v.listening && !v.finishRecording) {
    hidePill(app);
    if (cancel) setChatState(app, 'none');
    return;
  }
  clearTimer(app, 'silenceTimer');
  if (v.finishRecording) {
    const finish = v.finishRecording;
    v.finishRecording = null;
    finish(!cancel);
    return;
  }
  const recognizer = v.recognizer;
  const text = v.latestText;
  v.recognizer = null;
  hidePill(app);
  if (recognizer) {
    try {
      recognizer.stop();
    } catch {
      // already ended
    }
  }
  if (cancel) setChatState(app, 'none');
  else handleVoiceTranscriptReply(app, parts, text);
}

/** `toggleVoiceConversation()`: the dock's voice button and the menu entry. */
export function toggleVoiceConversation(app, parts) {
  const v = voiceOf(app);
  // A second press while the microphone is still opening would start a second recording.
  if (v.starting) return undefined;
  if (v.processing) {
    v.replySeq++;
    v.processing = false;
    setChatState(app, 'none');
    return startVoiceSession(app, parts);
  }
  if (v.listening || v.finishRecording) {
    stopVoiceSession(app, parts, false);
    return undefined;
  }
  return startVoiceSession(app, parts);
}

/** Binds the pill's buttons, the level hook, and the entry points the shell calls by name. */
export function startVoice(app, parts = {}) {
  const click = (id, action) => {
    const b = el(app, id);
    if (b) b.addEventListener('click', action);
  };
  click('btn-voice-send', () => stopVoiceSession(app, parts, false));
  click('btn-voice-cancel', () => stopVoiceSession(app, parts, true));
  if (app.win) app.win.__tafuOnVoiceLevel = (level) => setVoiceLevel(app, level);
  Object.assign(app.features, {
    toggleVoiceConversation: () => toggleVoiceConversation(app, parts),
    startVoiceSession: () => startVoiceSession(app, parts),
    stopVoiceSession: (cancel) => stopVoiceSession(app, parts, cancel),
    handleVoiceTranscriptReply: (text) => handleVoiceTranscriptReply(app, parts, text),
  });
}
