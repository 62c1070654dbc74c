// Voice conversation in Chromium, in browser preview: a fake microphone plays a recorded utterance
// (a second and a half of voiced sound, then quiet), the page records it through Web Audio, ends by
// itself after the pause, uploads the WAV to the scripted speech service and answers the transcript
// through the chat path.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openShell } from './shell-harness.mjs';
import { startScriptedServer, chatCompletion } from '../../support/scripted-server.mjs';

const RATE = 48000;
const SPEECH_S = 1.5;

// A 48 kHz mono 16-bit WAV: `SPEECH_S` seconds of a vowel-like buzz, then quiet.
function utteranceWav(totalS = 8) {
  const n = totalS * RATE;
  const data = Buffer.alloc(2 * n);
  for (let i = 0; i < n; i++) {
    const t = i / RATE;
    const voiced =
      t < SPEECH_S ? 0.3 * Math.sin(2 * Math.PI * 180 * t) * (0.6 + 0.4 * Math.sin(2 * Math.PI * 4 * t)) : 0;
    data.writeInt16LE(Math.round(voiced * 32767), 2 * i);
  }
  const head = Buffer.alloc(44);
  head.write('RIFF', 0);
  head.writeUInt32LE(36 + data.length, 4);
  head.write('WAVEfmt ', 8);
  head.writeUInt32LE(16, 16);
  head.writeUInt16LE(1, 20);
  head.writeUInt16LE(1, 22);
  head.writeUInt32LE(RATE, 24);
  head.writeUInt32LE(RATE * 2, 28);
  head.writeUInt16LE(2, 32);
  head.writeUInt16LE(16, 34);
  head.write('data', 36);
  head.writeUInt32LE(data.length, 40);
  return Buffer.concat([head, data]);
}

// The WAV part of a multipart upload, read from its raw bytes.
function uploadedWav(raw) {
  const at = raw.indexOf(Buffer.from('RIFF'));
  const wav = raw.subarray(at);
  return {
    format: [wav.readUInt16LE(20), wav.readUInt16LE(22), wav.readUInt32LE(24), wav.readUInt16LE(34)],
    seconds: wav.readUInt32LE(40) / 32000,
    samples: (from, to) => {
      let peak = 0;
      for (let i = Math.floor(from * 16000); i < Math.floor(to * 16000); i++) {
        peak = Math.max(peak, Math.abs(wav.readInt16LE(44 + 2 * i)));
      }
      return peak;
    },
  };
}

test('an utterance into the microphone is recorded, ends after the pause, and is answered by voice', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tafu-voice-'));
  const file = join(dir, 'utterance.wav');
  writeFileSync(file, utteranceWav());
  const server = await startScriptedServer([
    { method: 'POST', path: '/api/paas/v4/audio/transcriptions', body: { text: '今天天气怎么样' } },
    { method: 'POST', path: /\/chat\/completions/, body: chatCompletion('今天阳光很好，出去走走吧～') },
  ]);
  const s = await openShell({
    bridge: false,
    settings: { ZHIPU_API_BASE: server.base, WEATHER_SERVICE_BASE: server.base, BUILTIN_ZHIPU_KEY: 'test-key' },
    stored: { hasUnboxed: true, autoChat: false },
    browserArgs: [
      '--use-fake-ui-for-media-stream',
      '--use-fake-device-for-media-stream',
      `--use-file-for-fake-audio-capture=${file}%noloop`,
    ],
  });
  try {
    await s.run(7000); // past the greeting
    const head = await s.pet('pet.getHeadWorldPos()');
    await s.page.mouse.move(head.x, head.y); // the dock shows beside the pet
    await s.run(100);
    await s.page.click('#btn-dock-voice');
    await s.page.waitForFunction(() => !document.getElementById('voice-hud').classList.contains('hidden'));
    assert.equal(await s.page.textContent('#voice-transcript'), '正在听…');
    assert.ok(await s.page.$eval('#btn-dock-voice', (b) => b.classList.contains('voice-active')));

    // The audio runs in real time: nothing is pressed again, the pause ends the recording.
    await s.page.waitForFunction(() => document.getElementById('voice-hud').classList.contains('hidden'), null, {
      timeout: 15000,
    });
    const upload = server.requests.find((r) => r.path.endsWith('/audio/transcriptions'));
    assert.ok(upload, 'the recording went to the speech service');
    assert.equal(upload.headers.authorization, 'Bearer test-key');
    const wav = uploadedWav(upload.raw);
    assert.deepEqual(wav.format, [1, 1, 16000, 16], '16 kHz mono 16-bit PCM');
    // The utterance plus the 2.2 s pause, give or take the microphone's start and a buffer or two.
    assert.ok(wav.seconds > SPEECH_S + 2.0 && wav.seconds < SPEECH_S + 3.5, `recorded ${wav.seconds} s`);
    assert.ok(wav.samples(0.2, SPEECH_S - 0.2) > 3000, 'the voice is in the file');
    assert.ok(wav.samples(wav.seconds - 1.5, wav.seconds) < 500, 'it ends in the pause');

    // The page's clock is Playwright's paused fake one: move it on while the answer comes.
    for (let i = 0; i < 100 && (await s.page.$$('#chat-messages .chat-msg')).length < 2; i++) await s.run(100);
    const completion = server.requests.find((r) => /\/chat\/completions/.test(r.path));
    assert.deepEqual(completion.json.messages.at(-1), { role: 'user', content: '今天天气怎么样' });
    assert.equal(completion.json.max_tokens, 120);
    assert.equal(await s.bubble(), '今天阳光很好，出去走走吧～');
    const list = await s.page.$$eval('#chat-messages .chat-msg', (l) => l.map((b) => b.textContent));
    assert.deepEqual(list.slice(-2), ['今天天气怎么样', '今天阳光很好，出去走走吧～']);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
    await server.close();
  }
});
