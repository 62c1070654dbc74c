import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { TafuSound } from '../../../web/engine/TafuSound.js';

// Node has no Web Audio: the synthesizer must stay silent and harmless there, as in a web view
// without it.

test('without Web Audio every sound is a no-op and the voice calls no syllable back', () => {
  mock.timers.enable({ apis: ['setTimeout', 'setInterval'] });
  try {
    const sound = new TafuSound();
    const heard = [];
    sound.playPop();
    sound.playBoing(2);
    sound.playBounce();
    sound.playJumpPass(3);
    sound.playKeyTick();
    sound.playBreathChime('inhale');
    sound.playBlowCandle();
    sound.startAmbient('lofi_rain', 0.5);
    sound.setAmbientVolume(0.2);
    sound.stopAmbient();
    sound.playTafuVoice('哈哈哈哈哈哈', (big) => heard.push(big));
    mock.timers.tick(2000);
    assert.deepEqual(heard, []);
    assert.equal(sound.ctx, null);
    assert.equal(sound.ambient, null);
    assert.equal(sound.enabled, true, 'forcing a context leaves the setting as it was');
  } finally {
    mock.timers.reset();
  }
});

test('the birthday song keeps its timing without Web Audio: 25 notes from 80 ms, the end at 9194 ms', () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    const sound = new TafuSound();
    sound.enabled = false;
    const heard = [];
    let now = 0;
    sound.playBirthdaySong(
      (note, phrase) => heard.push([now, note, phrase]),
      () => heard.push([now, 'end']),
    );
    while (now < 9300) {
      now += 1;
      mock.timers.tick(1);
    }
    assert.equal(heard.length, 26);
    assert.deepEqual(heard[0], [80, 0, 0]);
    assert.deepEqual(heard[24].slice(1), [24, 3]);
    assert.deepEqual(heard[25], [9194, 'end']);
    assert.deepEqual(
      heard.slice(0, 25).map((h) => h[2]),
      [0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3],
    );
  } finally {
    mock.timers.reset();
  }
});

test('a context quiet for 20 s is closed, never while an ambient program plays; the next sound opens one', () => {
  mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'] });
  const made = [];
  globalThis.AudioContext = class {
    constructor() {
      this.state = 'running';
      this.currentTime = 0;
      made.push(this);
    }
    close() {
      this.state = 'closed';
      return Promise.resolve();
    }
  };
  try {
    const sound = new TafuSound();
    sound.ensureCtx();
    mock.timers.tick(15000);
    sound.ensureCtx();
    mock.timers.tick(15000);
    assert.equal(made[0].state, 'running', 'a sound 15 s ago keeps it open');
    mock.timers.tick(6000);
    assert.deepEqual([made[0].state, sound.ctx], ['closed', null], '20 s after the last sound');

    assert.equal(sound.ensureCtx(), made[1], 'the next sound opens a new context');
    sound.ambient = { type: 'lofi_rain' }; // playing: its steps need no call of their own
    mock.timers.tick(60000);
    assert.equal(made[1].state, 'running', 'open while the ambient program plays');
    sound.ambient = null;
    mock.timers.tick(21000);
    assert.equal(made[1].state, 'closed', 'closed once the program stopped and the quiet lasted');
  } finally {
    delete globalThis.AudioContext;
    mock.timers.reset();
  }
});
