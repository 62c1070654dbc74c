import { test } from 'node:test';
import assert from 'node:assert/strict';
import { backingStoreRatio } from '../../../web/engine/render/backing-store.js';
import { makePet } from '../engine/helpers.mjs';

const chromium = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36';
const edge =
  'Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0';
const webkit = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.0 Safari/605.1.15';

test('the backing-store ratio follows the engine and the window size', () => {
  const cases = [
    { name: 'Chromium at ratio 1', args: [1, chromium, 1920, 1080], want: 1 },
    { name: 'Chromium at ratio 3 uses 2', args: [3, chromium, 1920, 1080], want: 2 },
    { name: 'no reported ratio counts as 1', args: [undefined, chromium, 800, 600], want: 1 },
    { name: 'Edge is not limited like WebKit', args: [2, edge, 2560, 1440], want: 2 },
    { name: 'WebKit at ratio 2 stays at 1.35 on a small window', args: [2, webkit, 800, 600], want: 1.35 },
    {
      name: 'WebKit keeps a large window near 2.2 megapixels',
      args: [2, webkit, 2560, 1440],
      want: Math.sqrt(2200000 / (2560 * 1440)),
    },
    { name: 'WebKit never goes above the reported ratio', args: [1, webkit, 640, 480], want: 1 },
    { name: 'a zero-sized window does not divide by zero', args: [2, webkit, 0, 0], want: 1.35 },
  ];
  for (const c of cases) assert.equal(backingStoreRatio(...c.args), c.want, c.name);
});

test('resize() sizes the backing store and sets the CSS-pixel transform', () => {
  const { pet, win, canvas } = makePet({ width: 1001, height: 601 });
  win.devicePixelRatio = 1.5;
  pet.resize();
  assert.deepEqual([canvas.width, canvas.height], [1501, 901], 'floor(W × d) by floor(H × d)');
  assert.deepEqual(pet.ctx.transform, [1.5, 0, 0, 1.5, 0, 0], 'drawing is in CSS pixels');
});
