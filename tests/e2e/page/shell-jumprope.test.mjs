// The jump-rope game with the real engine in Chromium: entered from the context menu, played with
// real keys and clicks on a fake clock, the bar, the best score, and the window's input taken for
// the game and given back at once when it ends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

async function session(stored = {}) {
  const s = await openShell({
    stored: { hasUnboxed: true, autoChat: false, patrolMode: 'stay', ...stored },
    realEngine: true,
  });
  await s.run(7000); // landed, past the greeting
  return s;
}

const text = (s, id) => s.page.evaluate((i) => document.getElementById(i).textContent, id);
const visible = (s, id) => s.page.isVisible(`#${id}`);
// The input region in force: the last one the page sent, and whether it is the whole window.
const region = async (s) =>
  (await s.commands())
    .filter(([c]) => c === 'set_input_region')
    .map(([, a]) => a.rects)
    .at(-1);
const wholeWindow = async (s) => JSON.stringify(await region(s)) === '[[0,0,1280,800]]';
const takesInputAt = async (s, x, y) =>
  (await region(s)).some(([rx, ry, w, h]) => x >= rx && x < rx + w && y >= ry && y < ry + h);

async function enterFromMenu(s) {
  const head = await s.pet('pet.getHeadWorldPos()');
  await s.page.mouse.click(head.x, head.y, { button: 'right' });
  await s.page.hover('#context-menu .has-submenu:has([data-action="start-jumprope"])');
  await s.page.click('#context-menu [data-action="start-jumprope"]');
}

/** Plays with Space, each jump 0.3 s before the rope's low point, until `points` or a trip. */
async function play(s, points) {
  for (let i = 0; i < 4000; i++) {
    const { wait, state, score, grounded } = await s.pet(`(() => {
      const jr = pet.jr;
      const ahead = (((Math.PI / 2 - jr.phase) % (2 * Math.PI)) + 2 * Math.PI) % (2 * Math.PI);
      return { wait: ahead / jr.speed, state: jr.state, score: jr.score, grounded: pet.jumpOffset === 0 };
    })()`);
    if (state !== 'playing' || score >= points) return;
    if (wait <= 0.32 && wait > 0.25 && grounded) await s.page.keyboard.press('Space');
    await s.run(16);
  }
}

test('from the menu: the bar, a game with Space, a new best shown and saved while playing, the trip', async () => {
  const s = await session({ jrBest: 2 });
  try {
    assert.equal(await text(s, 'jr-best'), '2', 'the stored best from start-up');
    assert.equal(await text(s, 'jr-hint'), '点击开始或按空格');
    await s.clearCommands();
    await enterFromMenu(s);
    assert.deepEqual(await s.pet('[pet.jr.active, pet.jr.state, pet.mode]'), [true, 'ready', 'jumprope']);
    assert.equal(await visible(s, 'jumprope-hud'), true);
    assert.deepEqual(
      [await visible(s, 'jr-start'), await visible(s, 'jr-retry'), await text(s, 'jr-hint')],
      [true, false, '点开始或按空格开跳'],
    );
    assert.match(await s.bubble(), /当前最高纪录 2 下/);
    assert.equal(await s.page.evaluate(() => document.getElementById('dock-bar').classList.contains('visible')), false);

    // The window takes input everywhere: a press far from the pet reaches the game.
    await s.page.mouse.move(60, 60);
    assert.equal(await wholeWindow(s), true, 'the whole window takes input');
    await s.page.keyboard.press('Space');
    assert.equal(await s.pet('pet.jr.state'), 'countdown');
    assert.equal(await text(s, 'jr-hint'), '准备 3 · 2 · 1');
    await s.run(2500);
    assert.equal(await s.pet('pet.jr.state'), 'playing');

    await play(s, 3);
    assert.equal(await s.pet('pet.jr.score'), 3);
    assert.equal(await text(s, 'jr-best'), '3', 'the new best shows while the game runs');
    assert.equal(JSON.parse(await s.storedState()).jrBest, 3, 'and is saved');

    await s.run(3000); // standing still: the next pass trips
    assert.equal(await s.pet('pet.jr.state'), 'tripped');
    assert.equal(await text(s, 'jr-hint'), '新纪录 3 下');
    assert.equal(await s.bubble(), '厉害！刷新历史最高纪录 3 下！');
    assert.deepEqual([await visible(s, 'jr-start'), await visible(s, 'jr-retry')], [false, true]);

    await s.page.mouse.click(60, 60);
    assert.equal(await s.pet('pet.jr.state'), 'tripped', 'a canvas press after a trip does nothing');
    await s.page.keyboard.press('Space');
    assert.equal(await s.pet('pet.jr.state'), 'countdown', 'Space after a trip starts again');

    const before = await s.bubble();
    await s.page.keyboard.press('Escape');
    assert.deepEqual(await s.pet('[pet.jr.active, pet.mode]'), [false, 'walk']);
    assert.equal(await visible(s, 'jumprope-hud'), false, 'Escape hides the bar');
    assert.equal(await s.bubble(), before, 'and says nothing');
    assert.equal(await takesInputAt(s, 60, 60), false, 'clicks pass through again at once');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('a click plays: start with the canvas, jump with the canvas; the exit button ends with the best', async () => {
  const s = await session({ jrBest: 9 });
  try {
    await s.page.evaluate(() => window.__pet.enterJumpRope());
    await s.page.mouse.click(640, 200);
    assert.equal(await s.pet('pet.jr.state'), 'countdown', 'a press in "ready" starts');
    await s.run(2500);
    await s.page.mouse.click(640, 200);
    await s.run(16);
    assert.ok(await s.pet('pet.jumpOffset < 0'), 'a press while playing jumps');
    await s.page.click('#jr-exit');
    assert.equal(await s.pet('pet.jr.active'), false);
    assert.equal(await s.bubble(), '跳绳结束，历史最高 9 下。');
    await s.run(16);
    assert.equal(await takesInputAt(s, 640, 200), false, 'given back: the empty desktop lets clicks through');
  } finally {
    await s.close();
  }
});

test('a tray panel choice ends the game and gives the input back at once', async () => {
  const s = await session();
  try {
    await s.page.evaluate(() => window.__pet.startJumpRope());
    await s.run(500);
    await s.page.mouse.move(60, 60);
    assert.equal(await wholeWindow(s), true);
    await s.emit('tafu:tray-action', 'open-settings');
    await s.run(16);
    assert.equal(await s.pet('pet.jr.active'), false);
    assert.equal(await visible(s, 'jumprope-hud'), false);
    assert.equal(await takesInputAt(s, 60, 60), false, 'the empty desktop gives input back');
    const panel = await s.page.evaluate(() =>
      document.getElementById('panel-settings').getBoundingClientRect().toJSON(),
    );
    assert.equal(await takesInputAt(s, panel.left + 20, panel.top + 20), true, 'the opened panel keeps it');
  } finally {
    await s.close();
  }
});
