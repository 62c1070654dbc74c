import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness.mjs';

let session;
before(async () => {
  session = await openPage();
});
after(() => session.close());

test('the page loads its three scripts without errors and shows the stage', async () => {
  const { page, errors } = session;
  assert.equal(await page.title(), '塔芙 Tafu — 桌宠交互预览');
  assert.deepEqual(errors, [], 'no script error on load');
  const globals = await page.evaluate(() => ({ lerp: typeof window.lerp, dialogues: typeof window.TAFU_DIALOGUES }));
  assert.deepEqual(globals, { lerp: 'function', dialogues: 'object' });
});

test('with every overlay hidden, only the canvas over the pet answers a hit test; elsewhere the bare stage', async () => {
  const { page } = session;
  // The canvas covers the window until the first drawn frame fits it to the pet.
  await page.waitForFunction(() => document.getElementById('tafu-canvas').getBoundingClientRect().width < innerWidth);
  const head = await page.evaluate(() => {
    const canvas = document.getElementById('tafu-canvas').getBoundingClientRect();
    return [(canvas.left + canvas.right) / 2, (canvas.top + canvas.bottom) / 2];
  });
  const hits = await page.evaluate(
    (points) => points.map(([x, y]) => document.elementFromPoint(x, y)?.id || ''),
    [[10, 10], [1270, 20], [10, 790], head],
  );
  assert.deepEqual(hits, ['desktop-stage', 'desktop-stage', 'desktop-stage', 'tafu-canvas']);
});

test('the page is transparent everywhere it does not paint', async () => {
  const { page } = session;
  const backgrounds = await page.evaluate(() =>
    ['html', 'body', '#desktop-stage'].map((sel) => getComputedStyle(document.querySelector(sel)).backgroundColor),
  );
  assert.deepEqual(backgrounds, ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);
});

test('stacking order: canvas, dock, panels, bubble, bars and cards, menu', async () => {
  const { page } = session;
  const z = await page.evaluate(() =>
    ['tafu-canvas', 'dock-bar', 'panel-chat', 'speech-bubble', 'update-hud', 'quick-reply-hud', 'context-menu'].map(
      (id) => Number(getComputedStyle(document.getElementById(id)).zIndex),
    ),
  );
  assert.deepEqual(z, [5, 30, 35, 40, 42, 42, 50]);
});
