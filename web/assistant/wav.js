// The recording as the speech service takes it: a 16 kHz mono 16-bit PCM WAV file. The rate is
// reduced by picking samples (no low-pass filter): speech stays well recognisable and it is cheap.

const OUT_RATE = 16000;
const DEFAULT_INPUT_RATE = 48000;
const HEADER_BYTES = 44;

function writeAscii(view, at, text) {
  for (let i = 0; i < text.length; i++) view.setUint8(at + i, text.charCodeAt(i));
}

/**
 * `encodeMonoWav16k(samples, inputRate)`: the float samples (any array-like, [-1, 1]) recorded at
 * `inputRate` (48000 when unknown) as the bytes of a WAV file, a Uint8Array. Always at least one
 * sample, so the file is never without data.
 */
export function encodeMonoWav16k(samples, inputRate) {
  const rate = Number(inputRate) > 0 ? Number(inputRate) : DEFAULT_INPUT_RATE;
  const ratio = rate / OUT_RATE;
  const count = samples ? samples.length : 0;
  const n = Math.max(1, Math.floor(count / ratio));
  const view = new DataView(new ArrayBuffer(HEADER_BYTES + 2 * n));
  writeAscii(view, 0, 'RIFF');
  view.setUint32(4, 36 + 2 * n, true);
  writeAscii(view, 8, 'WAVE');
  writeAscii(view, 12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true); // PCM
  view.setUint16(22, 1, true); // one channel
  view.setUint32(24, OUT_RATE, true);
  view.setUint32(28, OUT_RATE * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  writeAscii(view, 36, 'data');
  view.setUint32(40, 2 * n, true);
  for (let i = 0; i < n; i++) {
    const at = Math.floor(i * ratio);
    const raw = at < count ? Number(samples[at]) || 0 : 0;
    const s = Math.max(-1, Math.min(1, raw));
    view.setInt16(HEADER_BYTES + 2 * i, Math.trunc(s < 0 ? s * 32768 : s * 32767), true);
  }
  return new Uint8Array(view.buffer);
}
