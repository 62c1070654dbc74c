// Voice conversation on the real host: a sound server sink whose monitor is the session's default
// microphone, an utterance spoken by espeak-ng and played into it after the dock's voice button was
// clicked; the web view records it, ends by itself after the pause, uploads the WAV to the scripted
// speech service on loopback and answers the transcript through the chat path and the host relay.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { KEEP_PET_SCRIPT, clickElement, sleep, startDesktop, startHost, waitFor } from './harness.mjs';
import { getTodayStr } from '../../../web/assistant/dates.js';
import { startScriptedServer, chatCompletion } from '../../support/scripted-server.mjs';
import { HEARING_WAIT_MS } from '../../../web/assistant/voice-recorder.js';

const run = promisify(execFile);
const TRANSCRIPTIONS = '/api/paas/v4/audio/transcriptions';
const COMPLETIONS = /\/chat\/completions/;
const KEY = 'zp-voice-key';
const SINK = 'tafu_voice';
const MICROPHONE = 'tafu_voice_microphone';
// The recorder's pause rule and its buffer: 4096 frames at the sound server's 44.1 kHz.
const PAUSE_S = 2.2;
const BUFFER_S = 4096 / 44100;

let desktop, server, host, dir, utterance, audio;
const heard = [];
const chatAnswers = new Map();

/** The sound server's modules this test adds, and the default source it replaces. */
async function addVoiceMicrophone() {
  const pactl = async (...args) => (await run('pactl', args, { timeout: 10000 })).stdout.trim();
  const info = await waitFor(() => pactl('info'), 'the sound server');
  const oldSource = /Default Source: (.*)/.exec(info)?.[1];
  // The web view takes no monitor as a microphone: a remapped source over the sink's monitor is one.
  const modules = [
    await pactl('load-module', 'module-null-sink', `sink_name=${SINK}`),
    await pactl(
      'load-module',
      'module-remap-source',
      `master=${SINK}.monitor`,
      `source_name=${MICROPHONE}`,
      'channels=1',
    ),
  ];
  await pactl('set-default-source', MICROPHONE);
  // An idle null sink's monitor starts late (up to 2 s) when a reader comes; a real microphone
  // delivers at once. A reader of its own keeps it running, so the web view gets what is played
  // when it is played.
  const reader = spawn('parec', [`--device=${MICROPHONE}`, '--latency-msec=10', '--raw'], { stdio: 'ignore' });
  return {
    async remove() {
      reader.kill('SIGTERM');
      if (oldSource) await pactl('set-default-source', oldSource).catch(() => {});
      for (const m of modules.reverse()) await pactl('unload-module', m).catch(() => {});
    },
  };
}

/** A PCM WAV file's format and samples (as -1..1 floats). */
function readWav(bytes) {
  const at = bytes.indexOf('RIFF');
  const wav = bytes.subarray(at);
  let chunk = 12;
  while (wav.toString('latin1', chunk, chunk + 4) !== 'data') chunk += 8 + wav.readUInt32LE(chunk + 4);
  const length = wav.readUInt32LE(chunk + 4);
  const samples = new Float32Array(length / 2);
  for (let i = 0; i < samples.length; i++) samples[i] = wav.readInt16LE(chunk + 8 + 2 * i) / 32768;
  return {
    format: { pcm: wav.readUInt16LE(20), channels: wav.readUInt16LE(22), rate: wav.readUInt32LE(24) },
    bits: wav.readUInt16LE(34),
    rate: wav.readUInt32LE(24),
    samples,
    seconds: samples.length / wav.readUInt32LE(24),
  };
}

/** The loudness every 10 ms (RMS). */
function envelope({ samples, rate }) {
  const step = Math.round(rate / 100);
  const out = [];
  for (let i = 0; i + step <= samples.length; i += step) {
    let sum = 0;
    for (let j = i; j < i + step; j++) sum += samples[j] * samples[j];
    out.push(Math.sqrt(sum / step));
  }
  return out;
}

/** Where the voice starts and ends, in seconds: the first and last 10 ms louder than 0.01. */
function speechSpan(wav) {
  const loud = envelope(wav).map((v) => v > 0.01);
  const first = loud.indexOf(true);
  if (first < 0) return null;
  const end = loud.lastIndexOf(true) + 1;
  return { start: first / 100, end: end / 100, seconds: (end - first) / 100 };
}

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'tafu-voice-'));
  const file = join(dir, 'utterance.wav');
  await run('espeak-ng', ['-v', 'zh', '-w', file, '今天天气怎么样'], { timeout: 20000 });
  utterance = readWav(readFileSync(file));
  audio = await addVoiceMicrophone();

  server = await startScriptedServer([
    {
      method: 'POST',
      path: TRANSCRIPTIONS,
      body: () => ({ body: { text: heard.shift() ?? '' } }),
    },
    {
      method: 'POST',
      path: COMPLETIONS,
      body: async (req) => (chatAnswers.get(req.json.messages.at(-1).content) ?? (() => ({ status: 500 })))(),
    },
  ]);
  desktop = await startDesktop({ width: 1280, height: 800 });
  const data = join(dir, 'data');
  host = await startHost(desktop, { env: { XDG_DATA_HOME: data } });
  await host.addStartScript(KEEP_PET_SCRIPT);
  const settings = { ZHIPU_API_BASE: server.base, WEATHER_SERVICE_BASE: server.base, BUILTIN_ZHIPU_KEY: '' };
  await host.addStartScript(`window.__TAFU_TEST_SETTINGS__ = ${JSON.stringify(settings)};`);
  // The user's own Zhipu key, in the keyring: the upload has no other.
  assert.deepEqual(await host.invoke('write_secret', { name: 'aiApiKey', value: KEY }), { ok: true, value: null });
  const stored = {
    hasUnboxed: true,
    fortuneLastDate: getTodayStr(),
    patrolMode: 'stay',
    autoChat: false,
    // The pet's own sound off: no audio runs in the page before the microphone's, the slow start.
    soundEnabled: false,
    aiProvider: 'zhipu',
    aiKeyProvider: 'zhipu',
  };
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', ${JSON.stringify(JSON.stringify(stored))});
    location.reload();`);
  await sleep(500);
  await waitFor(
    () => host.evaluate('return !!window.__pet && window.__pet.y > 700 && !window.__pet.isAirborne', 2000),
    'the pet to land',
    30000,
  );
  // Everything the bubble and the chat list ever show, for answers that must never appear.
  await host.evaluate(`
    window.__shown = [];
    const note = () => window.__shown.push(document.getElementById('speech-text').textContent,
      ...[...document.querySelectorAll('#chat-messages .chat-msg')].map((b) => b.textContent));
    for (const id of ['speech-text', 'chat-messages'])
      new MutationObserver(note).observe(document.getElementById(id), { childList: true, subtree: true, characterData: true });
    return null;`);
});

after(async () => {
  await host?.stop();
  await desktop?.stop();
  await server?.close();
  await audio?.remove();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const pillShown = () => host.evaluate("return !document.getElementById('voice-hud').classList.contains('hidden')");
const uploads = () => server.requests.filter((r) => r.path === TRANSCRIPTIONS);
const completions = () => server.requests.filter((r) => COMPLETIONS.test(r.path));
const bubble = () =>
  host.evaluate(
    "return document.getElementById('speech-bubble').classList.contains('hidden') ? '' : document.getElementById('speech-text').textContent",
  );
const chatList = () =>
  host.evaluate("return [...document.querySelectorAll('#chat-messages .chat-msg')].map((b) => b.textContent)");

/** A real click on the dock's voice button: the cursor on the pet's head shows the dock first. */
async function pressVoiceButton() {
  const head = await host.evaluate('return window.__pet.getHeadWorldPos({ x: 0, y: 0 })');
  await desktop.x('xdotool', 'mousemove', String(Math.round(head.x)), String(Math.round(head.y)));
  await waitFor(
    () => host.evaluate("return document.getElementById('dock-bar').classList.contains('visible')"),
    'the dock',
  );
  await sleep(200);
  await clickElement(desktop, host, 'btn-dock-voice');
  // Away again, so the dock hides and nothing hovers the pet meanwhile.
  await desktop.x('xdotool', 'mousemove', '40', '40');
}

/** Presses the voice button and waits for the pill to listen; the speech service will hear `text`. */
async function startListening(text) {
  heard.push(text);
  await pressVoiceButton();
  await waitFor(
    async () =>
      (await pillShown()) &&
      (await host.evaluate("return document.getElementById('voice-transcript').textContent")) === '正在听…',
    'the pill to listen',
  );
  assert.ok(
    await host.evaluate("return document.getElementById('btn-dock-voice').classList.contains('voice-active')"),
    'the dock button shows that it listens',
  );
}

/** Plays the utterance into the microphone. */
async function speak() {
  // Played at once, as a user speaks when the pill says it listens (paplay's own 2 s buffer would
  // delay the voice and hide a microphone that starts late).
  await run('paplay', [`--device=${SINK}`, '--latency-msec=30', join(dir, 'utterance.wav')], { timeout: 20000 });
}

test('an utterance is recorded, ends by itself after the pause, is sent as a 16 kHz WAV and answered', async () => {
  chatAnswers.set('今天天气怎么样', () => ({ body: chatCompletion('今天阳光很好，出去走走吧～') }));
  await startListening('今天天气怎么样');
  const played = Date.now();
  await speak();
  // Nothing is pressed: the pause after the speech ends the recording and the upload follows.
  await waitFor(() => uploads().length === 1, 'the upload', 15000);
  const endedAfterS = (Date.now() - played) / 1000;

  const upload = uploads()[0];
  assert.equal(upload.headers.authorization, `Bearer ${KEY}`, 'the stored key went with the upload');
  assert.match(upload.body, /name="model"\r\n\r\nglm-asr-2512\r\n/);
  assert.match(upload.body, /name="file"; filename="voice.wav"\r\nContent-Type: audio\/wav\r\n/);
  const wav = readWav(upload.raw);
  assert.deepEqual([wav.format, wav.bits], [{ pcm: 1, channels: 1, rate: 16000 }, 16], '16 kHz mono 16-bit PCM');

  // Nothing of the voice is cut: it lasts as long as the utterance. It may come out up to 0.35 s
  // longer: on a busy machine the web view's capture now and then fills a gap with silence or hands
  // a short chunk on twice (seen: up to 0.22 s); the 10 ms windows that find its ends and the rate
  // reduction account for the 0.1 s below. Before it: this microphone is digitally silent until the
  // voice, so the pill waits the recorder's full second of it, and then polling the page, paplay's
  // start and the sound server take under a second; some quiet always, or the microphone missed the
  // voice's start. After it the 2.2 s pause, counted from the buffer after the last loud one: at
  // most a buffer less (that buffer held the voice's end) or more (the pause is whole buffers).
  const said = speechSpan(utterance);
  const got = speechSpan(wav);
  const figures =
    `utterance ${said.seconds.toFixed(3)} s of voice, ${utterance.seconds.toFixed(3)} s in all; ` +
    `recorded ${wav.seconds.toFixed(3)} s, voice ${got?.start.toFixed(3)}–${got?.end.toFixed(3)} s`;
  console.log(`# ${figures}; ended ${endedAfterS.toFixed(1)} s after the play began`);
  assert.ok(got, `the voice is in the file: ${figures}`);
  const longer = got.seconds - said.seconds;
  assert.ok(longer > -0.1 && longer < 0.35, `voice length: ${figures}`);
  assert.ok(
    got.start > 0.05 && got.start < HEARING_WAIT_MS / 1000 + 1,
    `the recording began before the voice, not long before: ${figures}`,
  );
  const tail = wav.seconds - got.end;
  assert.ok(tail > PAUSE_S - BUFFER_S - 0.02 && tail < PAUSE_S + 2 * BUFFER_S, `the pause after it: ${figures}`);

  await waitFor(async () => (await bubble()) === '今天阳光很好，出去走走吧～', 'the spoken answer', 15000);
  const completion = completions().at(-1);
  assert.equal(completion.headers.authorization, `Bearer ${KEY}`);
  assert.deepEqual(completion.json.messages.at(-1), { role: 'user', content: '今天天气怎么样' });
  assert.equal(completion.json.max_tokens, 120);
  assert.deepEqual((await chatList()).slice(-2), ['今天天气怎么样', '今天阳光很好，出去走走吧～']);
  assert.equal(await pillShown(), false);
});

test('pressing the button while the pet is thinking listens again, and the old answer never shows', async () => {
  let release;
  const held = new Promise((r) => (release = r));
  let oldAnswered = false;
  chatAnswers.set('慢一点的问题', async () => {
    await held;
    oldAnswered = true;
    return { body: chatCompletion('这是旧回答') };
  });
  chatAnswers.set('新的问题', () => ({ body: chatCompletion('这是新回答') }));
  await waitFor(() => host.evaluate("return window.__pet.chatState === 'none'"), 'the pet at rest', 20000);
  const asked = completions().length;
  await startListening('慢一点的问题');
  await speak();
  await waitFor(() => completions().length === asked + 1, 'the slow question', 15000);
  assert.equal(await host.evaluate('return window.__pet.chatState'), 'thinking');

  // The press during thinking listens at once; the old answer lands while it listens.
  await startListening('新的问题');
  assert.equal(await host.evaluate('return window.__pet.chatState'), 'listening');
  release();
  await waitFor(() => oldAnswered, 'the old answer to be sent');
  await sleep(1000);
  assert.equal(await pillShown(), true, 'still listening');
  await speak();
  await waitFor(async () => (await bubble()) === '这是新回答', 'the newer answer', 20000);
  const shown = await host.evaluate("return window.__shown.join('\\n')");
  assert.match(shown, /这是新回答/, 'the watch sees what shows');
  assert.doesNotMatch(shown, /这是旧回答/, 'the old answer never showed');
  assert.deepEqual((await chatList()).slice(-3), ['慢一点的问题', '新的问题', '这是新回答']);
  assert.equal(completions().length, asked + 2);
});
