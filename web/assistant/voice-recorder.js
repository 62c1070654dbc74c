// Recording one utterance in the web view: the microphone through Web Audio, kept as raw float
// buffers, ended by a pause after speech, by a long silence or by the length cap. The decision is
// a plain function of the buffers (`createSpeechGate`), so it is tested without any audio system.

const BUFFER_FRAMES = 4096;
const SPEECH_RMS = 0.015;
const LEVEL_GAIN = 14;
export const PAUSE_AFTER_SPEECH_MS = 2200;
export const MAX_RECORDING_MS = 30000;
export const NO_SPEECH_MS = 12000;
// The web view's audio can run for a while before the microphone's samples reach it (its capture
// and an audio context that starts cold take up to half a second): pure digital silence, during
// which whatever the user says is lost. So listening is announced only once the samples come (a
// real microphone is never exactly 0), or after this much audio from a microphone that is
// digitally silent.
export const HEARING_WAIT_MS = 1000;
// No audio at all by then: the audio system is not working.
export const AUDIO_START_MS = 4000;

/**
 * The end-of-utterance rule. `feed(samples, rate)` takes one buffer and answers
 * {level, end}, with `end` null (keep listening), "send" or "discard".
 */
export function createSpeechGate() {
  let spoke = false;
  let silenceMs = 0;
  let totalMs = 0;
  return {
    get spoke() {
      return spoke;
    },
    feed(samples, rate) {
      let sum = 0;
      for (let i = 0; i < samples.length; i++) sum += samples[i] * samples[i];
      const rms = samples.length ? Math.sqrt(sum / samples.length) : 0;
      const frameMs = (samples.length / rate) * 1000;
      totalMs += frameMs;
      let end = null;
      if (rms > SPEECH_RMS) {
        spoke = true;
        silenceMs = 0;
      } else if (spoke) {
        silenceMs += frameMs;
        if (silenceMs >= PAUSE_AFTER_SPEECH_MS) end = 'send';
      }
      if (!end && totalMs >= MAX_RECORDING_MS) end = spoke ? 'send' : 'discard';
      if (!end && !spoke && totalMs >= NO_SPEECH_MS) end = 'discard';
      return { level: Math.min(1, rms * LEVEL_GAIN), end };
    },
  };
}

/** Joins the kept buffers into one Float32Array. */
export function joinBuffers(buffers) {
  let length = 0;
  for (const b of buffers) length += b.length;
  const out = new Float32Array(length);
  let at = 0;
  for (const b of buffers) {
    out.set(b, at);
    at += b.length;
  }
  return out;
}

const isDigitalSilence = (samples) => {
  for (let i = 0; i < samples.length; i++) if (samples[i] !== 0) return false;
  return true;
};

/**
 * Starts recording. Resolves with `finish(send)` once the microphone is heard (see
 * `HEARING_WAIT_MS`), or rejects when there is none (no media devices, refused, audio system
 * error, no audio within `AUDIO_START_MS`). `onLevel(level)` per buffer; `onEnd({send, samples,
 * rate})` once, when the gate or `finish` ends the recording.
 */
export async function startRecording(env, { onLevel, onEnd }) {
  const media = env.navigator && env.navigator.mediaDevices;
  const AudioContextClass = env.AudioContext || env.webkitAudioContext;
  if (!media || typeof media.getUserMedia !== 'function' || !AudioContextClass) {
    throw new Error('no_microphone');
  }
  const stream = await media.getUserMedia({ audio: true });
  let ctx;
  let source;
  let processor;
  try {
    ctx = new AudioContextClass();
    source = ctx.createMediaStreamSource(stream);
    processor = ctx.createScriptProcessor(BUFFER_FRAMES, 1, 1);
  } catch (err) {
    for (const track of stream.getTracks()) track.stop();
    if (ctx) ctx.close().catch(() => {});
    throw err;
  }
  const rate = ctx.sampleRate || 48000;
  const gate = createSpeechGate();
  const buffers = [];
  let done = false;
  let heard = false;
  let silentMs = 0;
  let hearing;
  const heardNow = new Promise((resolve) => (hearing = resolve));

  const close = () => {
    done = true;
    processor.onaudioprocess = null;
    try {
      source.disconnect();
      processor.disconnect();
    } catch {
      // already disconnected
    }
    for (const track of stream.getTracks()) track.stop();
    ctx.close().catch(() => {});
  };
  const finish = (send) => {
    if (done) return;
    close();
    const samples = joinBuffers(buffers);
    onEnd({ send: !!send && gate.spoke && samples.length > 0, samples, rate });
  };

  processor.onaudioprocess = (e) => {
    if (done) return;
    const input = e.inputBuffer.getChannelData(0);
    buffers.push(new Float32Array(input));
    if (!heard) {
      silentMs += (input.length / rate) * 1000;
      if (!isDigitalSilence(input) || silentMs >= HEARING_WAIT_MS) {
        heard = true;
        hearing(true);
      }
    }
    const { level, end } = gate.feed(input, rate);
    if (typeof onLevel === 'function') onLevel(level);
    if (end) finish(end === 'send');
  };
  source.connect(processor);
  processor.connect(ctx.destination);
  if (ctx.state === 'suspended' && typeof ctx.resume === 'function') ctx.resume().catch(() => {});
  const timer = env.setTimeout(() => hearing(false), AUDIO_START_MS);
  const running = await heardNow;
  env.clearTimeout(timer);
  if (!running) {
    close();
    throw new Error('no_audio');
  }
  return finish;
}
