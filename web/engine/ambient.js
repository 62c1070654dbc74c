// The three looping ambient programs: one step every interval, each step placing its notes into
// the program's master gain.
import { random, uniform } from './random.js';
import { envelope, note } from './synth.js';

const FMAJ7 = [174.61, 220.0, 261.63, 329.63];
const RAIN_CHORDS = [
  FMAJ7,
  [164.81, 196.0, 246.94, 293.66], // Em7
  [146.83, 174.61, 220.0, 261.63], // Dm7
  [130.81, 164.81, 196.0, 246.94], // Cmaj7
  FMAJ7,
  [196.0, 246.94, 293.66, 329.63], // G6
  [164.81, 196.0, 220.0, 261.63], // Am7
  [130.81, 164.81, 196.0, 293.66], // Cmaj9
];
const RAIN_MOTIFS = [
  [523.25, 493.88, 440.0, 392.0],
  [329.63, 392.0, 440.0, 523.25],
  [587.33, 523.25, 440.0, 392.0],
  [440.0, 392.0, 329.63, 293.66],
];

const DM9 = { bass: 73.42, notes: [146.83, 174.61, 220.0, 261.63, 329.63] };
const G13 = { bass: 98.0, notes: [174.61, 196.0, 246.94, 329.63] };
const A7 = { bass: 110.0, notes: [164.81, 196.0, 220.0, 277.18] };
const CAFE_BARS = [
  DM9,
  G13,
  { bass: 65.41, notes: [130.81, 164.81, 196.0, 246.94, 293.66] }, // Cmaj9
  A7,
  DM9,
  G13,
  { bass: 82.41, notes: [164.81, 196.0, 246.94, 293.66] }, // Em7
  A7,
];
const CAFE_LICK = [329.63, 392.0, 440.0, 493.88, 523.25];

const UNDERWATER_PADS = [
  [130.81, 164.81, 196.0, 246.94],
  [146.83, 174.61, 220.0, 261.63],
  [174.61, 220.0, 261.63, 329.63],
  [196.0, 246.94, 293.66, 329.63],
];

/** Milliseconds between two steps of a program. */
export function ambientStepMs(type) {
  return type === 'lofi_rain' ? 410 : type === 'lofi_cafe' ? 375 : 540;
}

/** A strummed electric-piano chord under a closing low-pass sweep. */
function chord(ctx, dest, t0, freqs, d, w = 0.14) {
  const bus = ctx.createBiquadFilter();
  bus.type = 'lowpass';
  envelope(bus.frequency, t0, 1150, [['exp', 620, d]]);
  bus.connect(dest);
  for (let j = 0; j < freqs.length; j++) {
    const ts = t0 + 0.022 * j;
    const f = freqs[j];
    const detune = uniform(-0.7, 0.7);
    const noteGain = ctx.createGain();
    envelope(noteGain.gain, ts, 0.0005, [
      ['lin', w / freqs.length, 0.04],
      ['exp', 0.0008, d],
    ]);
    noteGain.connect(bus);
    const sine = ctx.createOscillator();
    sine.type = 'sine';
    sine.frequency.setValueAtTime(f + detune, ts);
    sine.connect(noteGain);
    const tine = ctx.createOscillator();
    tine.type = 'triangle';
    tine.frequency.setValueAtTime(2 * f + detune, ts);
    const tineGain = ctx.createGain();
    tineGain.gain.setValueAtTime(0.07, ts);
    tine.connect(tineGain);
    tineGain.connect(noteGain);
    for (const osc of [sine, tine]) {
      osc.start(ts);
      osc.stop(ts + d + 0.06);
    }
  }
}

function kick(ctx, dest, t0) {
  note(ctx, dest, t0, {
    wave: 'sine',
    freq: [112, [['exp', 44, 0.13]]],
    gain: [0.24, [['exp', 0.001, 0.18]]],
    stop: 0.19,
  });
}

function rim(ctx, dest, t0) {
  note(ctx, dest, t0, {
    wave: 'triangle',
    freq: [640, [['exp', 280, 0.032]]],
    filter: { type: 'bandpass', frequency: 920 },
    gain: [0.07, [['exp', 0.001, 0.045]]],
    stop: 0.05,
  });
}

function sineNote(ctx, dest, t0, f, peak, attack, decayTo, decayAt, stop) {
  note(ctx, dest, t0, {
    wave: 'sine',
    freq: [f],
    gain: [
      0.001,
      [
        ['lin', peak, attack],
        ['exp', decayTo, decayAt],
      ],
    ],
    stop,
  });
}

/** Plays step k of program `type` into `dest`. */
export function playAmbientStep(ctx, dest, type, k) {
  const t0 = ctx.currentTime;
  const p = k % 8;
  const b = Math.floor(k / 8);
  if (type === 'lofi_rain') {
    if (p === 0) chord(ctx, dest, t0, RAIN_CHORDS[b % 8], 3.1, 0.28);
    if (p === 0 || p === 5) kick(ctx, dest, t0);
    if (p === 4) rim(ctx, dest, t0);
    if (p === 2 || p === 6 || (p === 7 && b % 2 === 1)) {
      sineNote(ctx, dest, t0, RAIN_MOTIFS[b % 4][(p + b) % 4], 0.052, 0.025, 0.0008, 0.72, 0.75);
    }
  } else if (type === 'lofi_cafe') {
    const bar = CAFE_BARS[b % 8];
    if (p === 0 || p === 3) chord(ctx, dest, t0, bar.notes, p === 0 ? 1.35 : 1.75, 0.26);
    if (p === 0 || p === 4) sineNote(ctx, dest, t0, p === 0 ? bar.bass : 1.5 * bar.bass, 0.17, 0.03, 0.001, 0.72, 0.76);
    if (p === 2 || p === 6) rim(ctx, dest, t0);
    if (p === 5 && b % 2 === 1) sineNote(ctx, dest, t0, CAFE_LICK[b % 5], 0.045, 0.02, 0.0008, 0.55, 0.58);
  } else {
    if (k % 8 === 0) chord(ctx, dest, t0, UNDERWATER_PADS[b % 4], 4.6, 0.21);
    if (random() < 0.6) {
      const f = 220 + random() * 195;
      note(ctx, dest, t0, {
        wave: 'sine',
        freq: [f, [['exp', 1.95 * f, 0.095]]],
        gain: [
          0.001,
          [
            ['lin', 0.06, 0.018],
            ['exp', 0.0005, 0.11],
          ],
        ],
        stop: 0.12,
      });
    }
  }
}
