// Small building blocks for synthesized notes on Web Audio: every note is a fresh oscillator
// (optionally through a filter) into its own gain node, started at once and stopped after its
// envelope; nothing is reused.

/**
 * Schedules an audio parameter from t0: first `v0`, then each ramp [kind, value, seconds after t0]
 * with kind "exp" (exponential) or "lin" (linear).
 */
export function envelope(param, t0, v0, ramps) {
  param.setValueAtTime(v0, t0);
  if (!ramps) return;
  for (let i = 0; i < ramps.length; i++) {
    const [kind, value, at] = ramps[i];
    if (kind === 'exp') param.exponentialRampToValueAtTime(value, t0 + at);
    else param.linearRampToValueAtTime(value, t0 + at);
  }
}

/**
 * Plays one note into `dest` starting at t0: {wave, freq: [v0, ramps], gain: [v0, ramps], stop,
 * filter: {type, frequency, Q}}. Returns the oscillator so callers can modulate it further.
 */
export function note(ctx, dest, t0, spec) {
  const osc = ctx.createOscillator();
  osc.type = spec.wave;
  envelope(osc.frequency, t0, spec.freq[0], spec.freq[1]);
  const gain = ctx.createGain();
  envelope(gain.gain, t0, spec.gain[0], spec.gain[1]);
  if (spec.filter) {
    const filter = ctx.createBiquadFilter();
    filter.type = spec.filter.type;
    filter.frequency.setValueAtTime(spec.filter.frequency, t0);
    if (spec.filter.Q !== undefined) filter.Q.setValueAtTime(spec.filter.Q, t0);
    osc.connect(filter);
    filter.connect(gain);
  } else {
    osc.connect(gain);
  }
  gain.connect(dest);
  osc.start(t0);
  osc.stop(t0 + spec.stop);
  return osc;
}
