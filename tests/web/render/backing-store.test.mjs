import { test } from 'node:test';
import assert from 'node:assert/strict';
import { backingStoreRatio } from '../../../web/engine/render/index.js';

const chromium = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36';
const edge = 'Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0';
const webkit = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.0 Safari/605.1.15';

test('the backing-store ratio follows the engine and the window size', () => {
  const cases = [
    { name: 'Chromium at ratio 1', args: [1920, 1080, 1, chromium], want: 1 },
    { name: 'Chromium at ratio 3 uses 2', args: [1920, 1080, 3, chromium], want: 2 },
    { name: 'no reported ratio counts as 1', args: [800, 600, 0, chromium], want: 1 },
    { name: 'Edge is not limited like WebKit', args: [2560, 1440, 2, edge], want: 2 },
    { name: 'WebKit at ratio 2 stays at 1.35 on a small window', args: [800, 600, 2, webkit], want: 1.35 },
    { name: 'WebKit keeps a large window near 2.2 megapixels', args: [2560, 1440, 2, webkit], want: Math.sqrt(2200000 / (2560 * 1440)) },
    { name: 'WebKit never goes above the reported ratio', args: [640, 480, 1, webkit], want: 1 },
  ];
  for (const c of cases) assert.equal(backingStoreRatio(...c.args), c.want, c.name);
});
