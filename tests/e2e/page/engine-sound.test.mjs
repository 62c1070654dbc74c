// The synthesizer on real Web Audio in Chromium: every audio-parameter call is recorded by an
// instrumented context, and an offline context renders the pop to check the sound itself.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { openEnginePage } from './engine-page.mjs';

// Records node creation, parameter automation and source start/stop, naming each parameter after
// its node ("Oscillator0.frequency").
function instrumentAudio() {
  const records = [];
  const names = new Map();
  let count = 0;
  window.audioRecords = records;
  window.resetAudioRecords = () => {
    records.length = 0;
    count = 0;
  };
  for (const method of ['createOscillator', 'createGain', 'createBiquadFilter']) {
    const original = BaseAudioContext.prototype[method];
    BaseAudioContext.prototype[method] = function create(...args) {
      const node = original.apply(this, args);
      const id = method.slice(6) + count++;
      names.set(node, id);
      records.push([id, 'create']);
      for (const p of ['frequency', 'gain', 'Q']) if (node[p] instanceof AudioParam) names.set(node[p], `${id}.${p}`);
      return node;
    };
  }
  for (const method of [
    'setValueAtTime',
    'linearRampToValueAtTime',
    'exponentialRampToValueAtTime',
    'setTargetAtTime',
    'cancelAndHoldAtTime',
  ]) {
    const original = AudioParam.prototype[method];
    AudioParam.prototype[method] = function automate(...args) {
      records.push([names.get(this), method, ...args]);
      return original.apply(this, args);
    };
  }
  for (const method of ['start', 'stop']) {
    const original = AudioScheduledSourceNode.prototype[method];
    AudioScheduledSourceNode.prototype[method] = function schedule(...args) {
      records.push([names.get(this), method, ...args]);
      return original.apply(this, args);
    };
  }
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function link(target, ...rest) {
    records.push([names.get(this), 'connect', target instanceof AudioDestinationNode ? 'output' : names.get(target)]);
    return connect.call(this, target, ...rest);
  };
}

let session;
let page;
before(async () => {
  session = await openEnginePage({ init: instrumentAudio });
  page = session.page;
});
after(() => session.close());
beforeEach(() => session.reload());

/** Runs `body(sound)` in the page on a fresh synthesizer over an offline context; returns the records. */
function withSound(body, arg) {
  return page.evaluate(
    ([source, a]) => {
      const sound = new window.t.TafuSound();
      sound.ctx = new OfflineAudioContext(1, 44100, 44100);
      window.resetAudioRecords();
      new Function('sound', 'arg', source)(sound, a);
      return window.audioRecords;
    },
    [body, arg],
  );
}

const close = (a, b) => Math.abs(a - b) < 1e-4;

test('playPop(420): a sine from 420 rising to 630 Hz by 0.075 s, gain 0.09 falling to 0.001 by 0.09 s', async () => {
  const records = await withSound('sound.playPop(420)');
  const automation = records.filter((r) => r[1] !== 'create');
  const expected = [
    ['Oscillator0.frequency', 'setValueAtTime', 420, 0],
    ['Oscillator0.frequency', 'exponentialRampToValueAtTime', 630, 0.075],
    ['Gain1.gain', 'setValueAtTime', 0.09, 0],
    ['Gain1.gain', 'exponentialRampToValueAtTime', 0.001, 0.09],
    ['Oscillator0', 'connect', 'Gain1'],
    ['Gain1', 'connect', 'output'],
    ['Oscillator0', 'start', 0],
    ['Oscillator0', 'stop', 0.095],
  ];
  assert.equal(automation.length, expected.length, JSON.stringify(automation));
  expected.forEach((want, i) => {
    const got = automation[i];
    assert.deepEqual(got.slice(0, 2), want.slice(0, 2), `call ${i}`);
    for (let k = 2; k < want.length; k++) {
      assert.ok(
        typeof want[k] === 'string' ? got[k] === want[k] : close(got[k], want[k]),
        `call ${i}: ${got} vs ${want}`,
      );
    }
  });
  assert.equal(
    await page.evaluate(() => window.t.pet.sound.ctx),
    null,
    'the pet creates no context before its first sound',
  );
});

test('the rendered pop: about 420 Hz at first, 0.09 loud, silent after 0.095 s', async () => {
  const result = await page.evaluate(async () => {
    const sound = new window.t.TafuSound();
    sound.ctx = new OfflineAudioContext(1, 44100 * 0.2, 44100);
    sound.playPop(420);
    const data = (await sound.ctx.startRendering()).getChannelData(0);
    const rate = 44100;
    const peak = (from, to) => {
      let m = 0;
      for (let i = Math.floor(from * rate); i < to * rate; i++) m = Math.max(m, Math.abs(data[i]));
      return m;
    };
    let crossings = 0;
    for (let i = 1; i < 0.02 * rate; i++) if (data[i - 1] < 0 !== data[i] < 0) crossings++;
    return { first: peak(0, 0.005), late: peak(0.08, 0.09), after: peak(0.096, 0.2), hz: crossings / 2 / 0.02 };
  });
  assert.ok(result.first > 0.08 && result.first <= 0.0901, `start at 0.09 (${result.first})`);
  assert.ok(result.late < 0.005, `faded by 0.08 s (${result.late})`);
  assert.equal(result.after, 0, 'stopped');
  assert.ok(result.hz > 410 && result.hz < 480, `pitch ${result.hz} Hz`);
});

test('the effect sounds follow their tables', async () => {
  const cases = [
    {
      name: 'boing(1): triangle 0.65 × 265 → 1.42 × → 0.92 ×, with a 19 Hz ± 28 Hz wobble',
      call: 'sound.playBoing(1)',
      want: [
        ['Oscillator0.frequency', 'setValueAtTime', 172.25, 0],
        ['Oscillator0.frequency', 'exponentialRampToValueAtTime', 376.3, 0.13],
        ['Oscillator0.frequency', 'exponentialRampToValueAtTime', 243.8, 0.38],
        ['Gain1.gain', 'setValueAtTime', 0.13, 0],
        ['Gain1.gain', 'exponentialRampToValueAtTime', 0.001, 0.4],
        ['Oscillator2.frequency', 'setValueAtTime', 19, 0],
        ['Gain3.gain', 'setValueAtTime', 28, 0],
      ],
    },
    {
      name: 'bounce',
      call: 'sound.playBounce()',
      want: [
        ['Oscillator0.frequency', 'setValueAtTime', 145, 0],
        ['Oscillator0.frequency', 'exponentialRampToValueAtTime', 240, 0.08],
        ['Oscillator0.frequency', 'exponentialRampToValueAtTime', 115, 0.17],
        ['Gain1.gain', 'setValueAtTime', 0.11, 0],
        ['Gain1.gain', 'exponentialRampToValueAtTime', 0.001, 0.19],
      ],
    },
    {
      name: 'jump-rope point at score 10: n = 520 + 2 × 55',
      call: 'sound.playJumpPass(10)',
      want: [
        ['Oscillator0.frequency', 'setValueAtTime', 630, 0],
        ['Oscillator0.frequency', 'exponentialRampToValueAtTime', 787.5, 0.08],
      ],
    },
    {
      name: 'breathing chime, hold',
      call: 'sound.playBreathChime("hold")',
      want: [
        ['Oscillator0.frequency', 'setValueAtTime', 440, 0],
        ['Gain1.gain', 'setValueAtTime', 0.001, 0],
        ['Gain1.gain', 'linearRampToValueAtTime', 0.045, 0.08],
        ['Gain1.gain', 'exponentialRampToValueAtTime', 0.0008, 0.55],
      ],
    },
    {
      name: 'candle chime: four notes 0.07 s apart',
      call: 'sound.playBlowCandle()',
      want: [
        ['Oscillator0.frequency', 'setValueAtTime', 523.25, 0],
        ['Oscillator2.frequency', 'setValueAtTime', 659.25, 0.07],
        ['Oscillator4.frequency', 'setValueAtTime', 783.99, 0.14],
        ['Oscillator6.frequency', 'setValueAtTime', 1046.5, 0.21],
        ['Gain7.gain', 'exponentialRampToValueAtTime', 0.0008, 0.63],
      ],
    },
  ];
  for (const c of cases) {
    const records = await withSound(c.call);
    for (const want of c.want) {
      const found = records.find(
        (r) => r[0] === want[0] && r[1] === want[1] && close(r[2], want[2]) && close(r[3], want[3]),
      );
      assert.ok(found, `${c.name}: ${JSON.stringify(want)} in ${JSON.stringify(records)}`);
    }
  }
  const tick = await withSound('sound.playKeyTick()');
  const pitch = tick.find((r) => r[0] === 'Oscillator0.frequency')[2];
  assert.ok(pitch >= 540 && pitch < 720, `key tick pitch ${pitch}`);
});

/** Starts `call` on a fresh synthesizer (offline context) in the page, keeping it as window.sound. */
function start(call, setup = '') {
  return page.evaluate(
    ([source, prepare]) => {
      if (window.sound) {
        window.sound.stopAmbient();
        window.sound.stopTafuVoice();
        window.sound.stopBirthdaySong();
      }
      const sound = new window.t.TafuSound();
      sound.ctx = new OfflineAudioContext(1, 44100, 44100);
      window.sound = sound;
      window.heard = [];
      window.started = performance.now();
      window.resetAudioRecords();
      window.hear = (...args) => window.heard.push([performance.now() - window.started, ...args]);
      new Function('sound', prepare)(sound);
      new Function('sound', source)(sound);
    },
    [call, setup],
  );
}
const heard = () => page.evaluate(() => window.heard);
const created = (kind) =>
  page.evaluate((k) => window.audioRecords.filter((r) => r[1] === 'create' && r[0].startsWith(k)).length, kind);

test('playTafuVoice("哈哈哈哈哈哈") calls back in the planned rhythm, a big bubble on the third syllable', async () => {
  const planned = await page.evaluate(() => {
    const { t } = window;
    t.setRandomSource(t.seededRandom(5));
    const plan = t.planVoice('哈哈哈哈哈哈');
    t.setRandomSource(t.seededRandom(5));
    return plan.syllables.map((s) => [s.delayMs, s.bubblePop]);
  });
  await start('sound.playTafuVoice("哈哈哈哈哈哈", window.hear)');
  assert.deepEqual(await heard(), [], 'nothing before the first 25 ms');
  await page.clock.runFor(1000);
  const got = await heard();
  assert.deepEqual(got, planned, 'each syllable at its planned time');
  assert.equal(got[0][0], 25);
  for (let i = 1; i < got.length; i++) {
    const gap = got[i][0] - got[i - 1][0];
    assert.ok(gap >= 98 && gap <= 131, `gap ${gap} ms`);
  }
  assert.deepEqual(
    got.map((h) => h[1]),
    [false, false, true, false, false],
  );
  assert.equal(await created('Oscillator'), 5, 'one note per syllable');
  assert.equal(await created('BiquadFilter'), 5, 'each through a low-pass');
});

test('with sound off the effect sounds and the voice make no node and no syllable callback', async () => {
  await start(
    'sound.playPop(); sound.playBoing(); sound.playBounce(); sound.playJumpPass(1); sound.playKeyTick(); ' +
      'sound.playBreathChime("inhale"); sound.playTafuVoice("哈哈哈哈哈哈", window.hear);',
    'sound.enabled = false;',
  );
  await page.clock.runFor(1500);
  assert.deepEqual(await heard(), []);
  assert.equal(await page.evaluate(() => window.audioRecords.length), 0);

  // Switched off in the middle of a line: the pending syllables are skipped.
  await start('sound.playTafuVoice("一二三四五六七八九十", window.hear)');
  await page.clock.runFor(300);
  const before = (await heard()).length;
  assert.ok(before >= 2, `${before} syllables before switching off`);
  await page.evaluate(() => (window.sound.enabled = false));
  await page.clock.runFor(2000);
  assert.equal((await heard()).length, before);

  // A new line replaces the previous one.
  await start('sound.playTafuVoice("一二三四五六七八九十", window.hear); sound.playTafuVoice("嗯", window.hear)');
  await page.clock.runFor(2000);
  assert.equal((await heard()).length, 4, 'only the four slots of the second line');
});

test('ambient music: fades in to 0.42 × volume, steps every 410 ms, glides with the volume, stops for good', async () => {
  await start('sound.startAmbient("lofi_rain", 0)', 'sound.enabled = false;');
  const records = await page.evaluate(() => window.audioRecords);
  const master = records.find((r) => r[1] === 'create')[0];
  const ramp = records.find((r) => r[0] === `${master}.gain` && r[1] === 'linearRampToValueAtTime');
  assert.ok(close(ramp[2], 0.42 * 0.45) && close(ramp[3], 0.45), `volume 0 plays at 0.45: ${ramp}`);
  // Step 0: a four-note chord (two oscillators a note) and a kick.
  assert.equal(await created('Oscillator'), 9);
  await page.clock.runFor(410 * 3);
  // Steps 1 to 3: a melody note at step 2 only.
  assert.equal(await created('Oscillator'), 10);
  await page.clock.runFor(410);
  assert.equal(await created('Oscillator'), 11, 'step 4 is a rim');
  assert.equal(await created('BiquadFilter'), 2, 'the chord bus and the rim band-pass');

  await page.evaluate(() => window.sound.setAmbientVolume(0));
  const glide = (await page.evaluate(() => window.audioRecords)).filter(
    (r) => r[0] === `${master}.gain` && r[1] === 'setTargetAtTime',
  );
  assert.deepEqual(
    glide.map((r) => [r[2], r[4]]),
    [[0, 0.08]],
    'volume 0 silences without stopping',
  );
  assert.notEqual(await page.evaluate(() => window.sound.ambient), null);

  await page.evaluate(() => window.sound.stopAmbient());
  const count = await created('Oscillator');
  await page.clock.runFor(5000);
  assert.equal(await created('Oscillator'), count, 'no step after stopping');
  assert.equal(await page.evaluate(() => window.sound.ambient), null);
});

test('the other ambient programs step at 375 and 540 ms; "off" plays nothing', async () => {
  await start('sound.startAmbient("lofi_cafe", 0.5)');
  const cafe = await created('Oscillator');
  assert.equal(cafe, 5 * 2 + 1, 'Dm9 chord of five notes and its bass');
  await page.clock.runFor(375);
  assert.equal(await created('Oscillator'), cafe, 'step 1 is silent');
  await page.clock.runFor(375);
  assert.equal(await created('BiquadFilter'), 2, 'step 2 brings the rim');

  await start('sound.startAmbient("underwater")', 'window.t.setRandomSource(() => 0.1);');
  assert.equal(await created('Oscillator'), 8 + 1, 'a pad chord and a bubble blip');
  await page.clock.runFor(540);
  assert.equal(await created('Oscillator'), 10, 'a blip a step');
  await page.evaluate(() => window.t.setRandomSource(window.t.seededRandom(1)));
  await page.evaluate(() => window.sound.stopAmbient());

  await start('sound.startAmbient("off")');
  await page.clock.runFor(1000);
  assert.equal(await page.evaluate(() => window.audioRecords.length), 0);
});

test("the birthday song: 25 notes from 80 ms in the melody's rhythm, the end 9194 ms after the start", async () => {
  await start(
    'sound.playBirthdaySong((n, p) => window.hear(n, p), () => window.hear("end"))',
    'sound.enabled = false;',
  );
  await page.clock.runFor(10000);
  const got = await heard();
  assert.equal(got.length, 26);
  assert.deepEqual(got[0], [80, 0, 0]);
  assert.deepEqual(got[1], [80 + 0.75 * 370, 1, 0]);
  assert.deepEqual(got[6].slice(1), [6, 1], 'the second phrase');
  assert.deepEqual(got[24].slice(1), [24, 3]);
  assert.ok(Math.abs(got[25][0] - 9194) < 1e-6 && got[25][1] === 'end', `end at ${got[25][0]}`);
  assert.equal(await created('Oscillator'), 50, 'two voices a note, even with sound off');

  await start('sound.playBirthdaySong(() => window.hear("note"), () => window.hear("end"))');
  await page.clock.runFor(1000);
  await page.evaluate(() => window.sound.stopBirthdaySong());
  const sofar = (await heard()).length;
  await page.clock.runFor(10000);
  assert.equal((await heard()).length, sofar, 'stopped: no more notes and no end');
});

test('a real audio context is created on the first sound and asked to resume', async () => {
  const state = await page.evaluate(async () => {
    const { sound } = window.t.pet;
    sound.playPop(480);
    return { type: sound.ctx && sound.ctx.constructor.name };
  });
  assert.deepEqual(state, { type: 'AudioContext' });
  assert.deepEqual(session.errors, []);
});
