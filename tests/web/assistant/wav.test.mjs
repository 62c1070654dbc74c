import { test } from 'node:test';
import assert from 'node:assert/strict';
import { encodeMonoWav16k } from '../../../web/assistant/wav.js';

const ascii = (bytes, at, len) => String.fromCharCode(...bytes.slice(at, at + len));

function readWav(bytes) {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const dataBytes = v.getUint32(40, true);
  const samples = [];
  for (let i = 0; i < dataBytes / 2; i++) samples.push(v.getInt16(44 + 2 * i, true));
  return {
    tags: [ascii(bytes, 0, 4), ascii(bytes, 8, 4), ascii(bytes, 12, 4), ascii(bytes, 36, 4)],
    riffSize: v.getUint32(4, true),
    fmt: [16, 20, 22, 24, 28, 32, 34].map((at) =>
      at === 24 || at === 28 || at === 16 ? v.getUint32(at, true) : v.getUint16(at, true),
    ),
    dataBytes,
    samples,
  };
}

test('header: a 16 kHz mono 16-bit PCM file whose sizes match its data', () => {
  const wav = readWav(encodeMonoWav16k(new Float32Array(144000), 48000));
  assert.deepEqual(wav.tags, ['RIFF', 'WAVE', 'fmt ', 'data']);
  assert.deepEqual(wav.fmt, [16, 1, 1, 16000, 32000, 2, 16]);
  assert.equal(wav.dataBytes, 96000, '144 000 samples at 48 kHz are 48 000 at 16 kHz');
  assert.equal(wav.riffSize, 36 + 96000);
});

test('rate reduction picks every ratio-th sample; an unknown rate counts as 48 kHz', () => {
  const ramp = Float32Array.from({ length: 12 }, (_, i) => i / 100);
  const expected = [0, 3, 6, 9].map((i) => Math.trunc((i / 100) * 32767));
  for (const [rate, why] of [
    [48000, '48 kHz'],
    [undefined, 'no rate reported'],
    [0, 'rate 0'],
  ]) {
    assert.deepEqual(readWav(encodeMonoWav16k(ramp, rate)).samples, expected, why);
  }
  // 44.1 kHz: N = floor(12 / 2.75625) = 4, sample i taken from index floor(i × 2.75625).
  const r441 = readWav(encodeMonoWav16k(ramp, 44100)).samples;
  assert.deepEqual(
    r441,
    [0, 2, 5, 8].map((i) => Math.trunc((i / 100) * 32767)),
  );
  // 16 kHz in: every sample kept.
  assert.equal(readWav(encodeMonoWav16k(ramp, 16000)).samples.length, 12);
});

test('values: clamped to [-1, 1], negative × 32768, positive × 32767, truncated toward zero', () => {
  const input = [2, -3, 1, -1, 0.5, -0.5, 0.00002, -0.00002, NaN];
  assert.deepEqual(
    readWav(encodeMonoWav16k(input, 16000)).samples,
    [32767, -32768, 32767, -32768, 16383, -16384, 0, 0, 0],
  );
});

test('empty or too short input still gives one silent sample', () => {
  for (const [input, sample, why] of [
    [new Float32Array(0), 0, 'empty'],
    [null, 0, 'none'],
    [[0.9, 0.9], 29490, 'two samples at 48 kHz are less than one at 16 kHz: the first is kept'],
  ]) {
    const bytes = encodeMonoWav16k(input, 48000);
    const wav = readWav(bytes);
    assert.equal(bytes.length, 46, why);
    assert.equal(wav.riffSize, 38, why);
    assert.deepEqual(wav.samples, [sample], why);
  }
});
