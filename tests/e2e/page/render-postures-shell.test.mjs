// The speech bubble over the drawn postures: the shell with the real engine, the first-launch line
// kept on screen while the pet changes posture under it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

const perch = (side) => ({
  clingSide: null,
  mode: 'walk',
  windowPerch: true,
  perchAttached: true,
  perchSide: side,
  perchRatio: 0.5,
  perchBounds: { x: 300, y: 400, width: 600, height: 300, appName: 'editor' },
});

/** The bubble's box and the box around the fully white pixels (the eye whites) of the pet canvas. */
function bubbleAndEyes(page) {
  return page.evaluate(() => {
    const pet = window.__pet;
    const b = document.getElementById('speech-bubble').getBoundingClientRect();
    const c = pet.canvas;
    const d = pet.ctx.getImageData(0, 0, c.width, c.height).data;
    // The canvas covers the pet's part of the page; its pixels are page pixels from its place on.
    const at = pet.canvasPlace || { left: 0, top: 0 };
    const eyes = { left: Infinity, top: Infinity, right: -1, bottom: -1 };
    for (let y = 0; y < c.height; y++) {
      for (let x = 0; x < c.width; x++) {
        const i = (y * c.width + x) * 4;
        if (d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 255 && d[i + 3] === 255) {
          eyes.left = Math.min(eyes.left, at.left + x);
          eyes.top = Math.min(eyes.top, at.top + y);
          eyes.right = Math.max(eyes.right, at.left + x);
          eyes.bottom = Math.max(eyes.bottom, at.top + y);
        }
      }
    }
    return { bubble: { left: b.left, top: b.top, right: b.right, bottom: b.bottom }, eyes };
  });
}

test('the first-launch bubble sits above the boxed pet’s face and follows the head in every posture', async () => {
  const s = await openShell({ stored: null, realEngine: true });
  try {
    await s.run(600);
    assert.equal(await s.pet('pet.mode'), 'box');
    assert.notEqual(await s.bubble(), null, 'the first-launch line shows');
    const postures = [
      { name: 'boxed', fields: {} },
      { name: 'clinging left', fields: { clingSide: 'left', mode: 'cling', x: 34, y: 500 } },
      { name: 'clinging right', fields: { clingSide: 'right', mode: 'cling', x: 1246, y: 500 } },
      { name: 'peeking over a window', fields: perch('top') },
      { name: 'peeking out of a window’s left edge', fields: perch('left') },
      { name: 'lying', fields: { windowPerch: false, perchAttached: false, mode: 'lie', x: 640, y: 790 } },
    ];
    for (const { name, fields } of postures) {
      await s.page.evaluate((f) => Object.assign(window.__pet, f), fields);
      await s.run(400);
      const { bubble, eyes } = await bubbleAndEyes(s.page);
      assert.ok(eyes.bottom >= 0, `${name}: the eyes are drawn`);
      assert.ok(
        bubble.bottom <= eyes.top,
        `${name}: the bubble (bottom ${bubble.bottom}) clears the eyes (${eyes.top})`,
      );
      assert.ok(eyes.top - bubble.bottom <= 80, `${name}: the bubble stays close above the head`);
      const apart = Math.max(0, eyes.left - bubble.right, bubble.left - eyes.right);
      assert.ok(apart <= 40, `${name}: the bubble stays beside the head (${apart} px apart)`);
    }
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});
