import { test } from 'node:test';
import assert from 'node:assert/strict';
import { JumpRopeBar } from '../../../web/shell/JumpRopeBar.js';
import { fakeDoc, fakeWin } from './jumprope-fakes.mjs';

const IDS = [
  'jumprope-hud',
  'jr-score',
  'jr-best',
  'jr-hint',
  'jr-start',
  'jr-retry',
  'jr-exit',
  'dock-bar',
  'tafu-canvas',
];

/**
 * A bar over a document of its elements and an engine stand-in that reports through the bar as the
 * real one does. `calls` records what the bar asks of the engine, the desktop and the bubble.
 */
function setup({ best = 0 } = {}) {
  const calls = [];
  const { els, getElementById } = fakeDoc(IDS, ['jumprope-hud', 'jr-retry']);
  els['dock-bar'].classList.add('visible');
  const win = fakeWin();
  const app = {
    doc: { getElementById },
    win,
    state: { jrBest: best },
    features: {},
    saveState: () => calls.push(['save']),
    sayLine: (line) => calls.push(['sayLine', line]),
    updateDockVisibility: () => calls.push(['updateDock']),
    desktop: {
      lastIgnore: true,
      setIgnore(v) {
        this.lastIgnore = v;
        calls.push(['setIgnore', v]);
      },
      isInteractive: (x) => x < 100,
    },
  };
  const report = (score, state) => app.features.handleJumpRopeUI(score, state);
  const pet = {
    jr: { active: false, state: 'idle', score: 0 },
    mouseX: 500,
    mouseY: 500,
    enterJumpRope() {
      Object.assign(this.jr, { active: true, state: 'ready', score: 0 });
      report(0, 'ready');
    },
    startJumpRope() {
      calls.push(['startJumpRope']);
      if (!this.jr.active) this.enterJumpRope();
      Object.assign(this.jr, { state: 'countdown', score: 0 });
      report(0, 'countdown');
    },
    play() {
      this.jr.state = 'playing';
      report(0, 'playing');
    },
    point() {
      report(++this.jr.score, 'playing');
    },
    trip() {
      this.jr.state = 'tripped';
      report(this.jr.score, 'tripped');
    },
    jumpInRope: () => calls.push(['jumpInRope']),
    stopJumpRope() {
      calls.push(['stopJumpRope']);
      Object.assign(this.jr, { active: false, state: 'idle' });
      report(this.jr.score, 'idle');
    },
  };
  app.pet = pet;
  const bar = new JumpRopeBar(app);
  bar.build();
  const shown = (id) => !els[id].classList.contains('hidden');
  const settle = () => new Promise((resolve) => setImmediate(resolve));
  return { app, pet, els, win, calls, shown, settle };
}

test('the bar through a game: buttons and hints by state, the dock hidden, the best shown from start-up', () => {
  const { pet, els, shown } = setup({ best: 7 });
  assert.equal(els['jr-best'].textContent, '7', 'the stored best from start-up');
  const view = () => [shown('jumprope-hud'), shown('jr-start'), shown('jr-retry'), els['jr-hint'].textContent];
  pet.enterJumpRope();
  assert.deepEqual(view(), [true, true, false, '点开始或按空格开跳'], 'ready');
  assert.equal(els['dock-bar'].classList.contains('visible'), false, 'the dock hides');
  pet.startJumpRope();
  assert.deepEqual(view(), [true, false, false, '准备 3 · 2 · 1'], 'countdown');
  pet.play();
  pet.point();
  assert.deepEqual(view(), [true, false, false, '空格 / 点击起跳'], 'playing');
  assert.equal(els['jr-score'].textContent, '1');
  pet.trip();
  assert.deepEqual(view(), [true, false, true, '本局结束 · 1 下'], 'tripped');
  pet.stopJumpRope();
  assert.equal(shown('jumprope-hud'), false, 'idle hides the bar');
});

test('records: passing the old best shows and saves it at once; ending level is no record', () => {
  const cases = [
    // [old best, points, hint, line, saves]
    [3, 5, '新纪录 5 下', '厉害！刷新历史最高纪录 {score} 下！', 2, 'passing the best'],
    [5, 5, '本局结束 · 5 下', '本局跳了 {score} 下，历史最高 {best} 下，再来一局？', 0, 'level with the best'],
    [9, 2, '本局结束 · 2 下', '本局跳了 {score} 下，历史最高 {best} 下，再来一局？', 0, 'below the best'],
  ];
  for (const [best, points, hint, text, saves, msg] of cases) {
    const { app, pet, els, calls } = setup({ best });
    pet.startJumpRope();
    pet.play();
    const bests = [];
    for (let i = 0; i < points; i++) {
      pet.point();
      bests.push(els['jr-best'].textContent);
    }
    assert.equal(bests.at(-1), String(Math.max(best, points)), `${msg}: the best shown while playing`);
    assert.equal(app.state.jrBest, Math.max(best, points), `${msg}: the record`);
    assert.equal(calls.filter((c) => c[0] === 'save').length, saves, `${msg}: saved once per new best`);
    pet.trip();
    assert.equal(els['jr-hint'].textContent, hint, msg);
    const line = calls.findLast((c) => c[0] === 'sayLine')[1];
    assert.deepEqual(
      [line.text, line.values.score, line.values.best ?? Math.max(best, points), line.ms, line.force],
      [text, points, Math.max(best, points), 3400, true],
      msg,
    );
  }
});

test('a retry judges its record against the best that stood when its countdown began', () => {
  const { pet, els } = setup({ best: 2 });
  pet.startJumpRope();
  pet.play();
  for (let i = 0; i < 4; i++) pet.point();
  pet.trip();
  assert.equal(els['jr-hint'].textContent, '新纪录 4 下');
  pet.startJumpRope();
  pet.play();
  for (let i = 0; i < 4; i++) pet.point();
  pet.trip();
  assert.equal(els['jr-hint'].textContent, '本局结束 · 4 下', 'four again is level with the new best');
});

test('keys and canvas presses by state; other keys do nothing during a game', () => {
  const cases = [
    // [state, input, call, prevented]
    ['ready', ' ', 'startJumpRope', true],
    ['ready', 'ArrowUp', 'startJumpRope', true],
    ['tripped', ' ', 'startJumpRope', true],
    ['playing', ' ', 'jumpInRope', true],
    ['playing', 'ArrowUp', 'jumpInRope', true],
    ['countdown', ' ', null, true],
    ['playing', 'a', null, false],
    ['ready', 'press', 'startJumpRope'],
    ['playing', 'press', 'jumpInRope'],
    ['tripped', 'press', null],
    ['countdown', 'press', null],
    ['playing', 'right press', null],
  ];
  for (const [state, input, call, prevented] of cases) {
    const { pet, els, win, calls } = setup();
    pet.enterJumpRope();
    pet.jr.state = state;
    calls.length = 0;
    let wasPrevented;
    if (input === 'press') els['tafu-canvas'].dispatch('pointerdown', { button: 0 });
    else if (input === 'right press') els['tafu-canvas'].dispatch('pointerdown', { button: 2 });
    else wasPrevented = win.key(input);
    const asked = calls.filter((c) => c[0] === 'startJumpRope' || c[0] === 'jumpInRope').map((c) => c[0]);
    assert.deepEqual(asked, call ? [call] : [], `${input} in ${state}`);
    if (prevented !== undefined) assert.equal(wasPrevented, prevented, `${input} in ${state}: default prevented`);
  }
  const { win, calls } = setup();
  assert.equal(win.key(' '), false, 'no game: Space is left alone');
  assert.deepEqual(calls, []);
});

test('Escape ends the game without a line; the exit button with the best in a line', () => {
  const esc = setup({ best: 4 });
  esc.pet.enterJumpRope();
  esc.win.key('Escape');
  assert.equal(esc.pet.jr.active, false);
  assert.equal(esc.shown('jumprope-hud'), false);
  assert.equal(esc.calls.filter((c) => c[0] === 'sayLine').length, 0, 'Escape: no line');

  const exit = setup({ best: 4 });
  exit.pet.startJumpRope();
  exit.els['jr-exit'].dispatch('click');
  assert.equal(exit.pet.jr.active, false);
  const line = exit.calls.findLast((c) => c[0] === 'sayLine')[1];
  assert.deepEqual(
    [line.text, line.values, line.ms, line.force],
    ['跳绳结束，历史最高 {best} 下。', { best: 4 }, 2800, true],
  );

  const retry = setup();
  retry.pet.startJumpRope();
  retry.pet.play();
  retry.pet.trip();
  retry.els['jr-retry'].dispatch('click');
  assert.equal(retry.pet.jr.state, 'countdown', 'the retry button starts from the countdown');
});

test('input: taken when the game starts, given back as soon as it ends unless the pointer is over the page', async () => {
  const cases = [
    // [pointer x, end, ignore after, why]
    [500, (pet) => pet.stopJumpRope(), true, 'stopped, pointer over empty desktop'],
    [500, (pet, els) => els['jr-exit'].dispatch('click'), true, 'the exit button'],
    [500, (pet, els, win) => win.key('Escape'), true, 'Escape'],
    [50, (pet) => pet.stopJumpRope(), false, 'pointer over something of the page'],
  ];
  for (const [x, end, ignore, why] of cases) {
    const { pet, els, win, calls, settle } = setup();
    pet.mouseX = x;
    pet.enterJumpRope();
    assert.deepEqual(
      calls.filter((c) => c[0] === 'setIgnore'),
      [['setIgnore', false]],
      `${why}: taken`,
    );
    pet.startJumpRope();
    end(pet, els, win);
    await settle();
    const sent = calls.filter((c) => c[0] === 'setIgnore');
    assert.deepEqual(sent.at(-1), ['setIgnore', ignore], why);
  }
});

test('the keyboard: asked for once as the game starts, given back however it ends', () => {
  const ends = [
    [(pet) => pet.stopJumpRope(), 'stopped'],
    [(pet, els) => els['jr-exit'].dispatch('click'), 'the exit button'],
    [(pet, els, win) => win.key('Escape'), 'Escape'],
  ];
  for (const [end, why] of ends) {
    const { app, pet, els, win, calls } = setup();
    app.features.keysForGameStarted = () => calls.push(['keys', true]);
    app.features.keysForGameEnded = () => calls.push(['keys', false]);
    pet.enterJumpRope();
    pet.startJumpRope();
    pet.play();
    pet.trip();
    pet.startJumpRope();
    end(pet, els, win);
    assert.deepEqual(
      calls.filter((c) => c[0] === 'keys'),
      [
        ['keys', true],
        ['keys', false],
      ],
      why,
    );
  }
});
