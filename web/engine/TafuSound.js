// Every sound of the pet, synthesized on Web Audio: effect sounds, the babbling voice, the ambient
// programs and the birthday song. No sound files.
import { random } from './random.js';
import { note } from './synth.js';
import { planVoice, GENTLE_PITCHES, SPRINGY_PITCHES } from './voice.js';
import { ambientStepMs, playAmbientStep } from './ambient.js';

// The birthday melody as (frequency, beats), by phrase.
const BIRTHDAY_PHRASES = [
  [
    [261.63, 0.75],
    [261.63, 0.25],
    [293.66, 1.0],
    [261.63, 1.0],
    [349.23, 1.0],
    [329.63, 1.8],
  ],
  [
    [261.63, 0.75],
    [261.63, 0.25],
    [293.66, 1.0],
    [261.63, 1.0],
    [392.0, 1.0],
    [349.23, 1.8],
  ],
  [
    [261.63, 0.75],
    [261.63, 0.25],
    [523.25, 1.0],
    [440.0, 1.0],
    [349.23, 1.0],
    [329.63, 1.0],
    [293.66, 1.6],
  ],
  [
    [466.16, 0.75],
    [466.16, 0.25],
    [440.0, 1.0],
    [349.23, 1.0],
    [392.0, 1.0],
    [349.23, 2.0],
  ],
];
const BEAT_MS = 370;
const CANDLE_NOTES = [523.25, 659.25, 783.99, 1046.5];

const clamp01 = (v) => (v < 0 ? 0 : v > 1 ? 1 : v);
/**
 * A context left running plays silence to the sound server all day; after this long without a sound
 * (no voice, song or ambient program either) it is closed, and the next sound opens a new one.
 */
export const IDLE_CLOSE_MS = 20000;

export class TafuSound {
  constructor() {
    /** The user's sound setting: effect sounds and the voice play only while it is on. */
    this.enabled = true;
    this.ctx = null;
    this.voiceTimers = [];
    this.songTimers = [];
    this.ambient = null;
    this.lastUseAt = 0;
    this.idleTimer = null;
  }

  /** The audio context, created on first need; nothing while sound is off or Web Audio is missing. */
  ensureCtx() {
    if (!this.enabled) return undefined;
    if (!this.ctx) {
      const Ctor = globalThis.AudioContext || globalThis.webkitAudioContext;
      if (!Ctor) return undefined;
      try {
        this.ctx = new Ctor();
      } catch {
        return undefined;
      }
    }
    // Web views keep audio suspended until the user has interacted with the page.
    if (this.ctx.state === 'suspended' && typeof this.ctx.resume === 'function') {
      try {
        const resumed = this.ctx.resume();
        if (resumed && typeof resumed.catch === 'function') resumed.catch(() => {});
      } catch {
        // Refused: try again on the next sound.
      }
    }
    this.lastUseAt = Date.now();
    if (this.idleTimer === null) this.idleTimer = setTimeout(() => this.closeIfIdle(), IDLE_CLOSE_MS);
    return this.ctx;
  }

  /** Closes the context once nothing has sounded for `IDLE_CLOSE_MS`; looks again later otherwise. */
  closeIfIdle() {
    this.idleTimer = null;
    if (!this.ctx) return;
    const quietFor = Date.now() - this.lastUseAt;
    // Each syllable of the voice asks for the context itself; the song and ambient programs do not.
    const busy = this.ambient || this.songTimers.length > 0;
    if (busy || quietFor < IDLE_CLOSE_MS) {
      this.idleTimer = setTimeout(() => this.closeIfIdle(), Math.max(1000, IDLE_CLOSE_MS - quietFor));
      return;
    }
    const ctx = this.ctx;
    this.ctx = null;
    if (typeof ctx.close === 'function') {
      try {
        const closed = ctx.close();
        if (closed && typeof closed.catch === 'function') closed.catch(() => {});
      } catch {
        // Already closed: nothing holds it any more.
      }
    }
  }

  /** A context even while sound is off: music and the candle chime are asked for explicitly. */
  forcedCtx() {
    const was = this.enabled;
    this.enabled = true;
    try {
      return this.ensureCtx();
    } finally {
      this.enabled = was;
    }
  }

  playPop(pitch = 420) {
    const ctx = this.ensureCtx();
    if (!ctx) return;
    note(ctx, ctx.destination, ctx.currentTime, {
      wave: 'sine',
      freq: [pitch, [['exp', 1.5 * pitch, 0.075]]],
      gain: [0.09, [['exp', 0.001, 0.09]]],
      stop: 0.095,
    });
  }

  playBoing(intensity = 1) {
    const ctx = this.ensureCtx();
    if (!ctx) return;
    const t0 = ctx.currentTime;
    const base = 185 + Math.min(180, 80 * intensity);
    const osc = note(ctx, ctx.destination, t0, {
      wave: 'triangle',
      freq: [
        0.65 * base,
        [
          ['exp', 1.42 * base, 0.13],
          ['exp', 0.92 * base, 0.38],
        ],
      ],
      gain: [0.13, [['exp', 0.001, 0.4]]],
      stop: 0.42,
    });
    // A 19 Hz wobble of ±28 Hz on the pitch.
    const lfo = ctx.createOscillator();
    lfo.type = 'sine';
    lfo.frequency.setValueAtTime(19, t0);
    const depth = ctx.createGain();
    depth.gain.setValueAtTime(28, t0);
    lfo.connect(depth);
    depth.connect(osc.frequency);
    lfo.start(t0);
    lfo.stop(t0 + 0.42);
  }

  playBounce() {
    const ctx = this.ensureCtx();
    if (!ctx) return;
    note(ctx, ctx.destination, ctx.currentTime, {
      wave: 'sine',
      freq: [
        145,
        [
          ['exp', 240, 0.08],
          ['exp', 115, 0.17],
        ],
      ],
      gain: [0.11, [['exp', 0.001, 0.19]]],
      stop: 0.2,
    });
  }

  playJumpPass(score) {
    const ctx = this.ensureCtx();
    if (!ctx) return;
    const n = 520 + ((((score | 0) % 8) + 8) % 8) * 55;
    note(ctx, ctx.destination, ctx.currentTime, {
      wave: 'sine',
      freq: [n, [['exp', 1.25 * n, 0.08]]],
      gain: [0.09, [['exp', 0.001, 0.12]]],
      stop: 0.13,
    });
  }

  playKeyTick() {
    const ctx = this.ensureCtx();
    if (!ctx) return;
    note(ctx, ctx.destination, ctx.currentTime, {
      wave: 'sine',
      freq: [540 + random() * 180],
      gain: [0.018, [['exp', 0.001, 0.02]]],
      stop: 0.024,
    });
  }

  playBreathChime(phase) {
    const ctx = this.ensureCtx();
    if (!ctx) return;
    note(ctx, ctx.destination, ctx.currentTime, {
      wave: 'sine',
      freq: [phase === 'inhale' ? 396 : phase === 'hold' ? 440 : 330],
      gain: [
        0.001,
        [
          ['lin', 0.045, 0.08],
          ['exp', 0.0008, 0.55],
        ],
      ],
      stop: 0.58,
    });
  }

  playBlowCandle() {
    const ctx = this.forcedCtx();
    if (!ctx) return;
    const t0 = ctx.currentTime;
    CANDLE_NOTES.forEach((f, k) => {
      note(ctx, ctx.destination, t0 + 0.07 * k, {
        wave: 'sine',
        freq: [f],
        gain: [
          0.001,
          [
            ['lin', 0.065, 0.015],
            ['exp', 0.0008, 0.42],
          ],
        ],
        stop: 0.45,
      });
    });
  }

  /**
   * Babbles `text` as pitched syllables paced like speech; calls onSyllable(isBubblePop) as each
   * one sounds. A new line replaces the previous one.
   */
  playTafuVoice(text, onSyllable) {
    this.stopTafuVoice();
    if (!this.ensureCtx()) return;
    const plan = planVoice(text);
    if (!plan) return;
    for (const syllable of plan.syllables) {
      const id = setTimeout(() => {
        const ctx = this.ensureCtx();
        if (!ctx) return; // sound switched off meanwhile: pending syllables are skipped
        this.playSyllable(ctx, plan, syllable);
        if (typeof onSyllable === 'function') onSyllable(syllable.bubblePop);
      }, syllable.delayMs);
      this.voiceTimers.push(id);
    }
  }

  stopTafuVoice() {
    for (const id of this.voiceTimers) clearTimeout(id);
    this.voiceTimers.length = 0;
  }

  playSyllable(ctx, plan, { i, code, bubblePop, question }) {
    const pitches = plan.gentle ? GENTLE_PITCHES : SPRINGY_PITCHES;
    const base = pitches[(3 * i + code) % pitches.length] * (0.94 + random() * 0.11);
    const t0 = ctx.currentTime;
    const dest = ctx.destination;
    if (bubblePop) {
      note(ctx, dest, t0, {
        wave: 'sine',
        filter: { type: 'lowpass', frequency: 1180, Q: 3.6 },
        freq: [0.76 * base, [['exp', 1.62 * base, 0.082]]],
        gain: [
          0.001,
          [
            ['lin', 0.095, 0.015],
            ['exp', 0.001, 0.11],
          ],
        ],
        stop: 0.12,
      });
    } else if (plan.gentle) {
      note(ctx, dest, t0, {
        wave: 'sine',
        filter: { type: 'lowpass', frequency: 820, Q: 1.4 },
        freq: [
          0.92 * base,
          [
            ['exp', (question ? 1.26 : 1.06) * base, 0.05],
            ['exp', (question ? 1.32 : 0.88) * base, 0.125],
          ],
        ],
        gain: [
          0.001,
          [
            ['lin', 0.082, 0.02],
            ['exp', 0.001, 0.135],
          ],
        ],
        stop: 0.145,
      });
    } else {
      const even = i % 2 === 0;
      const lo = base * (even ? 0.72 : 0.84);
      const hi = base * (question ? 1.42 : even ? 1.34 : 1.18);
      note(ctx, dest, t0, {
        wave: 'triangle',
        filter: { type: 'lowpass', frequency: 980, Q: 2.6 },
        freq: [
          lo,
          [
            ['exp', hi, 0.055],
            ['exp', question ? 1.08 * hi : 1.05 * lo, 0.13],
          ],
        ],
        gain: [
          0.001,
          [
            ['lin', 0.095, 0.014],
            ['exp', 0.001, 0.135],
          ],
        ],
        stop: 0.145,
      });
    }
  }

  /** Starts ambient program `type` ("lofi_rain", "lofi_cafe", any other: underwater); "off" stops. */
  startAmbient(type, volume = 0.45) {
    this.stopAmbient();
    if (!type || type === 'off') return;
    const ctx = this.forcedCtx();
    if (!ctx) return;
    const v = typeof volume === 'number' && volume ? clamp01(volume) : 0.45;
    const t0 = ctx.currentTime;
    const master = ctx.createGain();
    master.gain.setValueAtTime(0.001, t0);
    master.gain.linearRampToValueAtTime(0.42 * v, t0 + 0.45);
    master.connect(ctx.destination);
    const program = { type, ctx, master, nodes: [master], step: 0, timer: null, stopped: false };
    this.ambient = program;
    const step = () => {
      if (program.stopped) return;
      playAmbientStep(ctx, master, type, program.step);
      program.step += 1;
    };
    step();
    program.timer = setInterval(step, ambientStepMs(type));
  }

  setAmbientVolume(volume) {
    const v = typeof volume === 'number' && !Number.isNaN(volume) ? clamp01(volume) : 0;
    const program = this.ambient;
    if (!program) return;
    const gain = program.master.gain;
    const now = program.ctx.currentTime;
    // Hold the value reached so far (the fade-in may still run), then glide.
    if (typeof gain.cancelAndHoldAtTime === 'function') gain.cancelAndHoldAtTime(now);
    gain.setTargetAtTime(0.42 * v, now, 0.08);
  }

  stopAmbient() {
    const program = this.ambient;
    if (!program) return;
    program.stopped = true;
    clearInterval(program.timer);
    for (const node of program.nodes) {
      try {
        if (typeof node.stop === 'function') node.stop();
      } catch {
        // Already stopped.
      }
      try {
        node.disconnect();
      } catch {
        // Already disconnected.
      }
    }
    this.ambient = null;
  }

  /** Sings the birthday melody; onNote(noteIndex, phraseIndex) per note, onEnd() 160 ms after the last. */
  playBirthdaySong(onNote, onEnd) {
    this.stopBirthdaySong();
    this.forcedCtx();
    let at = 80;
    let index = 0;
    BIRTHDAY_PHRASES.forEach((phrase, phraseIndex) => {
      for (const [f, beats] of phrase) {
        const noteIndex = index++;
        const length = beats * 0.37;
        this.songTimers.push(
          setTimeout(() => {
            // The callbacks keep the party's timing even where Web Audio is missing.
            if (this.ctx) this.playSungNote(this.ctx, f, length);
            if (typeof onNote === 'function') onNote(noteIndex, phraseIndex);
          }, at),
        );
        at += beats * BEAT_MS;
      }
    });
    this.songTimers.push(
      setTimeout(() => {
        this.songTimers.length = 0;
        if (typeof onEnd === 'function') onEnd();
      }, at + 160),
    );
  }

  stopBirthdaySong() {
    for (const id of this.songTimers) clearTimeout(id);
    this.songTimers.length = 0;
  }

  playSungNote(ctx, f, L) {
    const t0 = ctx.currentTime;
    // A music box an octave up and a sung triangle.
    note(ctx, ctx.destination, t0, {
      wave: 'sine',
      freq: [2 * f],
      gain: [
        0.001,
        [
          ['lin', 0.055, 0.015],
          ['exp', 0.0008, 1.15 * L],
        ],
      ],
      stop: 1.2 * L,
    });
    note(ctx, ctx.destination, t0, {
      wave: 'triangle',
      filter: { type: 'lowpass', frequency: 1020, Q: 2.2 },
      freq: [0.94 * f, [['exp', f, 0.045]]],
      gain: [
        0.001,
        [
          ['lin', 0.105, 0.02],
          ['exp', 0.001, Math.max(0.16, 0.85 * L)],
        ],
      ],
      stop: 0.92 * L,
    });
  }
}
