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

test('with every overlay hidden, nothing on the stage answers a hit test except the canvas', async () => {
  const { page } = session;
  const hits = await page.evaluate(() =>
    [
      [10, 10],
      [640, 400],
      [1270, 790],
      [640, 700],
    ].map(([x, y]) => document.elementFromPoint(x, y)?.id || ''),
  );
  assert.deepEqual(hits, ['tafu-canvas', 'tafu-canvas', 'tafu-canvas', 'tafu-canvas']);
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
