import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chatApp, workEffects, bubbles } from './chat-fakes.mjs';
import { chatHistory } from '../../../web/assistant/chat-panel.js';
import { startVoice, voiceOf, transcribeWav, LINES } from '../../../web/assistant/voice.js';
import {
  createSpeechGate,
  startRecording,
  HEARING_WAIT_MS,
  AUDIO_START_MS,
} from '../../../web/assistant/voice-recorder.js';
import { startScriptedServer } from '../../support/scripted-server.mjs';

const flush = () => new Promise((r) => setImmediate(r));

// The page with the pill, the dock button, a pet that babbles, and collaborators the test drives:
// the microphone, the speech service and the AI each answer when the test says so.
function voiceApp({ microphone = true } = {}) {
  const ctx = chatApp({ open: false });
  const { app, els, calls } = ctx;
  for (const id of [
    'voice-hud',
    'voice-transcript',
    'voice-pulse-dot',
    'btn-dock-voice',
    'btn-voice-send',
    'btn-voice-cancel',
  ]) {
    const e = app.doc.createElement('div');
    e.style = {};
    els.set(id, e);
  }
  els.get('voice-hud').classList.add('hidden');
  app.speech = { voiceReplyLockUntil: 0 };
  app.closeAllOverlaysExcept = (keep) => calls.push(['closeAll', keep]);
  app.pet.sound = {
    playTafuVoice: (text, onSyllable) => {
      calls.push(['babble', text]);
      onSyllable(true);
      onSyllable(false);
    },
  };
  app.pet.spawnMouthBubble = (big) => calls.push(['mouthBubble', big]);

  const recordings = [];
  const transcriptions = [];
  const aiRequests = [];
  const parts = {
    record: async (env, handlers) => {
      if (!microphone) throw new Error('NotAllowedError');
      const rec = { handlers, finished: [] };
      recordings.push(rec);
      return (send) => {
        rec.finished.push(send);
        handlers.onEnd({ send, samples: new Float32Array(4800).fill(0.2), rate: 48000 });
      };
    },
    transcribe: (a, bytes) => new Promise((resolve, reject) => transcriptions.push({ bytes, resolve, reject })),
    callAI: (a, messages, options) => new Promise((resolve) => aiRequests.push({ messages, options, resolve })),
    buildPrompt: () => 'PROMPT',
    weatherFor: () => ({ summary: '上海 · 晴' }),
    Recognition: null,
  };
  startVoice(app, parts);
  const pill = els.get('voice-hud');
  return {
    ...ctx,
    parts,
    recordings,
    transcriptions,
    aiRequests,
    toggle: () => app.features.toggleVoiceConversation(),
    pill: () => (pill.classList.contains('hidden') ? null : els.get('voice-transcript').textContent),
    active: () => els.get('btn-dock-voice').classList.contains('voice-active'),
    click: (id) => els.get(id).listeners.click[0](),
  };
}

/** Presses the button, lets the recording end by itself, and answers the speech service with `text`. */
async function utterance(v, text) {
  await v.toggle();
  const rec = v.recordings.at(-1);
  rec.handlers.onEnd({ send: true, samples: new Float32Array(48000).fill(0.3), rate: 48000 });
  await flush();
  v.transcriptions.at(-1).resolve(text);
  await flush();
}

test('one spoken turn: pill, WAV to the speech service, the chat path, a spoken answer held by the voice lock', async () => {
  const v = voiceApp();
  const { app, calls } = v;
  await v.toggle();
  assert.deepEqual(calls[0], ['closeAll', 'voice-hud'], 'other overlays close first');
  assert.equal(v.pill(), '正在听…');
  assert.ok(v.active(), 'the dock button shows the voice style');
  assert.equal(app.pet.chatState, 'listening');
  app.win.__tafuOnVoiceLevel(2);
  assert.equal(app.doc.getElementById('voice-pulse-dot').style.transform, 'scale(1.70)', 'level clamped to 1');
  app.win.__tafuOnVoiceLevel(0.4);
  assert.equal(app.doc.getElementById('voice-pulse-dot').style.transform, 'scale(1.25)');

  v.recordings[0].handlers.onEnd({ send: true, samples: new Float32Array(48000).fill(0.3), rate: 48000 });
  assert.equal(v.pill(), '…', 'recognising');
  assert.equal(app.pet.chatState, 'thinking');
  const wav = v.transcriptions[0].bytes;
  assert.equal(wav.length, 44 + 32000, 'one second at 48 kHz becomes one second at 16 kHz');
  v.transcriptions[0].resolve('  今天好累啊  ');
  await flush();
  assert.equal(v.pill(), null, 'the pill goes once the text is back');
  assert.ok(!v.active());

  const [{ messages, options }] = v.aiRequests;
  assert.deepEqual(options, { maxTokens: 120, temperature: 0.8, timeoutMs: 8500, returnMeta: true });
  assert.deepEqual(messages, [
    { role: 'system', content: 'PROMPT' },
    { role: 'user', content: '今天好累啊' },
  ]);
  assert.deepEqual(bubbles(v.els), [['chat-msg user', '今天好累啊']], 'the panel list gets the words, unopened');
  assert.ok(v.els.get('panel-chat').classList.contains('hidden'));

  v.aiRequests[0].resolve({ text: '<b>抱抱你</b>[CMD:add_todo:泡个澡]' });
  await flush();
  assert.deepEqual(workEffects(app), ['todo:泡个澡'], 'command tags run');
  assert.ok(bubbles(v.els)[1][1].startsWith('<b>抱抱你</b>'), 'the reply stays text');
  assert.equal(app.pet.chatState, 'none');
  const said = app.said.at(-1);
  assert.deepEqual(said, { text: '<b>抱抱你</b>\n（已加入待办「泡个澡」）', ms: 4800, force: true, kind: 'voice' });
  assert.equal(app.speech.voiceReplyLockUntil, app.clock.now() + 4800);
  assert.deepEqual(
    calls.filter(([k]) => k === 'babble' || k === 'mouthBubble'),
    [
      ['babble', '<b>抱抱你</b>'],
      ['mouthBubble', true],
      ['mouthBubble', false],
    ],
  );
  assert.deepEqual(
    chatHistory(app).map((t) => t.role),
    ['user', 'assistant'],
  );
  assert.equal(voiceOf(app).processing, false);
});

test('the answer stays 145 ms a character, between 4800 and 9000 ms', async () => {
  for (const [chars, ms] of [
    [20, 4800],
    [40, 5800],
    [100, 9000],
  ]) {
    const v = voiceApp();
    await utterance(v, '讲个故事');
    v.aiRequests[0].resolve({ text: '好'.repeat(chars) });
    await flush();
    assert.equal(v.app.said.at(-1).ms, ms, `${chars} characters`);
  }
});

test('pressing again while thinking, or cancelling, drops the old answer for good', async () => {
  for (const [how, interrupt] of [
    ['button again', (v) => v.toggle()],
    ['cancel in the pill', (v) => v.click('btn-voice-cancel')],
  ]) {
    const v = voiceApp();
    await utterance(v, '你好');
    assert.equal(v.app.pet.chatState, 'thinking', how);
    await interrupt(v);
    v.aiRequests[0].resolve({ text: '旧的回答' });
    await flush();
    assert.ok(!v.app.said.some((s) => s.text === '旧的回答'), `${how}: never said`);
    assert.ok(!bubbles(v.els).some(([, t]) => t === '旧的回答'), `${how}: never listed`);
    assert.equal(voiceOf(v.app).processing, false, how);
  }
  // Pressing again listens at once; the new turn answers normally.
  const v = voiceApp();
  await utterance(v, '第一句');
  await v.toggle();
  assert.equal(v.pill(), '正在听…', 'listening again at once');
  assert.equal(v.recordings.length, 2);
  v.recordings[1].handlers.onEnd({ send: true, samples: new Float32Array(4800).fill(0.3), rate: 48000 });
  v.aiRequests[0].resolve({ text: '旧的回答' });
  await flush();
  v.transcriptions[1].resolve('第二句');
  await flush();
  v.aiRequests[1].resolve({ text: '新的回答' });
  await flush();
  assert.deepEqual(
    v.app.said.map((s) => s.text),
    ['新的回答'],
  );
});

test('a late transcript after an interruption leaves the new pill alone', async () => {
  const v = voiceApp();
  await v.toggle();
  v.recordings[0].handlers.onEnd({ send: true, samples: new Float32Array(4800).fill(0.3), rate: 48000 });
  await v.toggle();
  v.transcriptions[0].resolve('旧话');
  await flush();
  assert.equal(v.pill(), '正在听…');
  assert.equal(v.aiRequests.length, 0, 'the abandoned utterance asks nothing');
});

test('a direct command is done and answered by voice without the AI', async () => {
  const v = voiceApp();
  await utterance(v, '帮我加个待办：买菜');
  assert.deepEqual(workEffects(v.app), ['todo:买菜']);
  assert.equal(v.aiRequests.length, 0);
  const said = v.app.said.at(-1);
  assert.equal(said.ms, 4800);
  assert.equal(said.kind, 'voice');
  assert.ok(v.calls.some(([k]) => k === 'babble'));
  assert.deepEqual(
    chatHistory(v.app).map((t) => t.role),
    ['user', 'assistant'],
  );
});

test('failures: the speech service, an empty transcript, the AI', async () => {
  const network = voiceApp();
  await network.toggle();
  network.recordings[0].handlers.onEnd({ send: true, samples: new Float32Array(4800).fill(0.3), rate: 48000 });
  network.transcriptions[0].reject(new Error('not json'));
  await flush();
  assert.deepEqual(network.app.said.at(-1), { text: LINES.transcriptionFailed, ms: 4000, force: true });
  assert.equal(network.pill(), null);
  assert.equal(network.app.pet.chatState, 'none');
  assert.equal(chatHistory(network.app).length, 0, 'nothing enters the history');

  const empty = voiceApp();
  await utterance(empty, '   ');
  assert.deepEqual(empty.app.said.at(-1), { text: LINES.notHeard, ms: 3200, force: true, kind: 'voice' });
  assert.equal(empty.aiRequests.length, 0);

  const ai = voiceApp();
  await utterance(ai, '在吗');
  ai.aiRequests[0].resolve({ text: '' });
  await flush();
  assert.deepEqual(ai.app.said.at(-1), { text: LINES.aiFailed, ms: 3600, force: true, kind: 'voice' });
  assert.equal(chatHistory(ai.app).length, 0, 'the unanswered turn leaves the history');
  assert.equal(ai.app.pet.chatState, 'none');
});

test('a recording that ends without speech, or is cancelled, sends nothing', async () => {
  const v = voiceApp();
  await v.toggle();
  v.recordings[0].handlers.onEnd({ send: false, samples: new Float32Array(0), rate: 48000 });
  assert.equal(v.pill(), null);
  assert.equal(v.app.pet.chatState, 'none');
  await v.toggle();
  v.click('btn-voice-cancel');
  assert.deepEqual(v.recordings[1].finished, [false]);
  await v.toggle();
  v.click('btn-voice-send');
  assert.deepEqual(v.recordings[2].finished, [true], 'send stops early and sends');
  assert.equal(v.transcriptions.length, 1);
});

test('without a microphone the pill and the pet say so, then the pill goes', async () => {
  const v = voiceApp({ microphone: false });
  await v.toggle();
  assert.equal(v.pill(), LINES.noMicrophone);
  assert.deepEqual(v.app.said.at(-1), { text: LINES.noMicrophone, ms: 4200, force: true });
  assert.equal(v.app.pet.chatState, 'none');
  v.app.clock.advance(4200);
  assert.equal(v.pill(), null);
  assert.ok(!v.active());
});

test('stopping while the microphone opens closes it again at once', async () => {
  const v = voiceApp();
  const pending = v.toggle();
  v.toggle();
  v.app.features.stopVoiceSession(true);
  await pending;
  await flush();
  assert.equal(v.recordings.length, 1, 'a second press while opening starts no second recording');
  assert.deepEqual(v.recordings[0].finished, [false]);
  assert.equal(v.pill(), null);
  assert.equal(voiceOf(v.app).finishRecording, null);
  await v.toggle();
  assert.equal(v.pill(), '正在听…', 'the next press listens normally');
});

test('speech gate: ends after a pause in speech, after silence alone, or at the length cap', () => {
  const RATE = 48000;
  const frame = (level) => new Float32Array(4096).fill(level);
  const frameMs = (4096 / RATE) * 1000;
  // Runs `script` (a level per buffer, repeating its last entry) and answers [end, ms at the end].
  const run = (levelAt) => {
    const gate = createSpeechGate();
    for (let i = 1; i < 1000; i++) {
      const { end } = gate.feed(frame(levelAt(i * frameMs)), RATE);
      if (end) return [end, i * frameMs];
    }
    return [null, Infinity];
  };
  const near = (ms, target) => Math.abs(ms - target) <= frameMs;
  const [speech, speechMs] = run((t) => (t <= 5000 ? 0.1 : 0.001));
  assert.equal(speech, 'send');
  assert.ok(near(speechMs, 5000 + 2200), `5 s of speech ends 2.2 s later, not at ${speechMs}`);
  const [quiet, quietMs] = run(() => 0.01);
  assert.equal(quiet, 'discard', 'a level under the speech threshold is silence');
  assert.ok(near(quietMs, 12000), `silence alone ends at 12 s, not ${quietMs}`);
  const [long, longMs] = run(() => 0.2);
  assert.equal(long, 'send');
  assert.ok(near(longMs, 30000), `speaking on is cut at 30 s, not ${longMs}`);
  // Short pauses inside speech do not end it.
  const [paused, pausedMs] = run((t) => (t < 8000 ? (Math.floor(t / 1000) % 2 ? 0.001 : 0.1) : 0.001));
  assert.equal(paused, 'send');
  assert.ok(pausedMs > 8000, 'one-second pauses keep listening');
  assert.equal(createSpeechGate().feed(frame(0.05), RATE).level.toFixed(3), '0.700', 'level = rms × 14');
  assert.equal(createSpeechGate().feed(frame(0.5), RATE).level, 1, 'level capped at 1');
});

// A web view's audio: the microphone's stream, an audio context whose processor the test feeds
// buffer by buffer, and timers the test runs.
function fakeAudio() {
  const log = [];
  const timers = [];
  let processor;
  const env = {
    navigator: {
      mediaDevices: { getUserMedia: async () => ({ getTracks: () => [{ stop: () => log.push('track stopped') }] }) },
    },
    AudioContext: class {
      sampleRate = 44100;
      state = 'running';
      destination = {};
      createMediaStreamSource = () => ({ connect: () => {}, disconnect: () => {} });
      createScriptProcessor = () => (processor = { connect: () => {}, disconnect: () => {} });
      close = async () => log.push('context closed');
    },
    setTimeout: (fn, ms) => timers.push({ fn, ms }),
    clearTimeout: (id) => (timers[id - 1].fn = () => {}),
  };
  const ends = [];
  const started = startRecording(env, { onEnd: (rec) => ends.push(rec) });
  let outcome = 'pending';
  started.then(
    () => (outcome = 'listening'),
    (e) => (outcome = e.message),
  );
  return {
    log,
    ends,
    outcome: async () => (await flush(), outcome),
    feed: async (level) => {
      await flush();
      processor.onaudioprocess({ inputBuffer: { getChannelData: () => new Float32Array(4096).fill(level) } });
    },
    runTimers: () => timers.forEach((t) => t.fn()),
    timers,
  };
}

test('listening is announced once the microphone is heard, not while the audio runs without it', async () => {
  const bufferMs = (4096 / 44100) * 1000;
  // Digital silence first (the capture not yet there), then the microphone's own low noise.
  const late = fakeAudio();
  for (let i = 0; i < 3; i++) await late.feed(0);
  assert.equal(await late.outcome(), 'pending', 'pure zeros are not the microphone');
  await late.feed(0.0004);
  assert.equal(await late.outcome(), 'listening');
  assert.equal(late.timers[0].ms, AUDIO_START_MS);

  // A microphone that is digitally silent is taken after a second of it.
  const silent = fakeAudio();
  const needed = Math.ceil(HEARING_WAIT_MS / bufferMs);
  for (let i = 1; i < needed; i++) await silent.feed(0);
  assert.equal(await silent.outcome(), 'pending');
  await silent.feed(0);
  assert.equal(await silent.outcome(), 'listening', `after ${needed} silent buffers`);

  // No audio at all: the microphone is closed again and the start fails, so the caller falls back.
  const dead = fakeAudio();
  await dead.outcome();
  dead.runTimers();
  assert.equal(await dead.outcome(), 'no_audio');
  assert.deepEqual(dead.log, ['track stopped', 'context closed']);
  assert.deepEqual(dead.ends, [], 'no recording ends that never began');
});

test('the transcription upload: multipart model and voice.wav, the Zhipu key, the text back', async (t) => {
  const server = await startScriptedServer([
    { method: 'POST', path: '/api/paas/v4/audio/transcriptions', body: { text: '你好塔芙' } },
    { method: 'POST', path: '/bad/api/paas/v4/audio/transcriptions', body: 'upstream busy' },
    { method: 'POST', path: '/slow/api/paas/v4/audio/transcriptions', body: { text: 'late' }, delayMs: 1000 },
  ]);
  t.after(() => {
    delete globalThis.__TAFU_TEST_SETTINGS__;
    return server.close();
  });
  globalThis.__TAFU_TEST_SETTINGS__ = { ZHIPU_API_BASE: server.base, BUILTIN_ZHIPU_KEY: 'builtin-key' };
  const app = chatApp({ state: { aiProvider: 'deepseek', aiApiKey: 'ds-key', aiKeyProvider: 'deepseek' } }).app;
  const wav = new TextEncoder().encode('RIFFdata');
  assert.equal(await transcribeWav(app, wav, globalThis), '你好塔芙');
  const [req] = server.requests;
  assert.equal(req.headers.authorization, 'Bearer builtin-key', "another service's key stays with it");
  assert.match(req.headers['content-type'], /^multipart\/form-data; boundary=/);
  assert.match(req.body, /name="model"\r\n\r\nglm-asr-2512\r\n/);
  assert.match(req.body, /name="file"; filename="voice.wav"\r\nContent-Type: audio\/wav\r\n\r\nRIFFdata\r\n/);
  globalThis.__TAFU_TEST_SETTINGS__ = { ZHIPU_API_BASE: `${server.base}/bad`, BUILTIN_ZHIPU_KEY: 'builtin-key' };
  await assert.rejects(transcribeWav(app, wav, globalThis), 'an answer that is not JSON fails');
  globalThis.__TAFU_TEST_SETTINGS__ = { ZHIPU_API_BASE: `${server.base}/slow`, BUILTIN_ZHIPU_KEY: 'builtin-key' };
  await assert.rejects(transcribeWav(app, wav, globalThis, 100), 'an upload that hangs ends at its time limit');
  const sent = server.requests.length;
  globalThis.__TAFU_TEST_SETTINGS__ = { ZHIPU_API_BASE: server.base };
  await assert.rejects(transcribeWav(app, wav, globalThis), /no key/, 'no key for the speech service: no upload');
  assert.equal(server.requests.length, sent);
});

test('without recording, built-in recognition: interim text in the pill, sent after 1.65 s of quiet', async () => {
  const made = [];
  class FakeRecognition {
    constructor() {
      made.push(this);
      this.stopped = false;
    }
    start() {}
    stop() {
      this.stopped = true;
    }
  }
  const results = (...texts) => ({ results: texts.map((t) => [{ transcript: t }]) });

  const v = voiceApp({ microphone: false });
  v.parts.Recognition = FakeRecognition;
  await v.toggle();
  const [r] = made;
  assert.deepEqual([r.lang, r.interimResults, r.continuous], ['zh-CN', true, true]);
  assert.equal(v.pill(), '正在听你说...');
  r.onresult(results('帮我加个', '待办：买菜 '));
  assert.equal(v.pill(), '帮我加个待办：买菜');
  v.app.clock.advance(1000);
  r.onresult(results('帮我加个', '待办：买菜 '));
  v.app.clock.advance(1649);
  assert.equal(v.pill(), '帮我加个待办：买菜', 'each result restarts the quiet timer');
  v.app.clock.advance(1);
  assert.equal(v.pill(), null);
  assert.ok(r.stopped);
  assert.deepEqual(workEffects(v.app), ['todo:买菜']);
  r.onend();
  assert.equal(workEffects(v.app).length, 1, 'the end event after a stop sends nothing more');

  const refused = voiceApp({ microphone: false });
  refused.parts.Recognition = FakeRecognition;
  await refused.toggle();
  made.at(-1).onerror({ error: 'not-allowed' });
  assert.deepEqual(refused.app.said.at(-1), { text: LINES.recognitionError, ms: 4000, force: true });
  assert.equal(refused.pill(), null);
});
