// A bare page for engine tests in real Chromium: a full-window canvas with one TafuPet built from
// the source modules, a seeded random source, the page clock under the test's control and a log
// of every callback. The pet is stepped only when the test says so.
import { serve, launchBrowser } from './harness.mjs';

const PAGE = `<!doctype html>
<html><head><meta charset="utf-8"><title>engine</title>
<style>html,body{margin:0;height:100%;overflow:hidden;background:transparent}
#tafu-canvas{position:fixed;inset:0;width:100vw;height:100vh;display:block}</style></head>
<body><canvas id="tafu-canvas"></canvas>
<script type="module">
import { TafuPet } from '/src/engine/TafuPet.js';
import { TafuSound } from '/src/engine/TafuSound.js';
import { planVoice } from '/src/engine/voice.js';
import { setRandomSource, seededRandom } from '/src/engine/random.js';

const params = new URLSearchParams(location.search);
setRandomSource(seededRandom(Number(params.get('seed') || 7)));
const log = [];
const names = ['onClickPet', 'onFling', 'onStretchFar', 'onSnapBack', 'onContextMenu', 'onHoverChange', 'onHeadPat',
  'onWakeUp', 'onInkSplash', 'onClingEdge', 'onJumpRopeUpdate'];
const callbacks = {};
for (const name of names) callbacks[name] = (...args) => log.push([name, ...args]);
const canvas = document.getElementById('tafu-canvas');
const pet = new TafuPet(canvas, callbacks);
pet.setScale(Number(params.get('scale') || 1));
const splash = pet.triggerInkSplash.bind(pet);
pet.triggerInkSplash = () => {
  log.push(['inkSplash']);
  splash();
};
document.addEventListener('contextmenu', (e) => log.push(['contextmenu', e.defaultPrevented]));
document.addEventListener('pointerdown', (e) => log.push(['pointerdown', e.defaultPrevented]));
window.t = {
  pet,
  log,
  TafuSound,
  planVoice,
  setRandomSource,
  seededRandom,
  step(seconds, dt = 1 / 60) {
    for (let i = Math.round(seconds / dt); i > 0; i--) pet.update(dt);
  },
  stepUntil(test, seconds = 10, dt = 1 / 60) {
    for (let i = Math.round(seconds / dt); i > 0 && !test(pet); i--) pet.update(dt);
    return test(pet);
  },
  calls: (name) => log.filter((entry) => entry[0] === name),
};
</script></body></html>`;

/**
 * Opens the engine page. The page clock is installed and paused, so performance.now() and the
 * timers move only through `page.clock.runFor(ms)`.
 */
export async function openEnginePage({ viewport = { width: 1280, height: 800 }, scale = 1, seed = 7, init } = {}) {
  const server = await serve();
  const browser = await launchBrowser();
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  if (init) await page.addInitScript(init);
  await page.clock.install({ time: new Date('2026-03-02T09:00:00') });
  await page.clock.pauseAt(new Date('2026-03-02T09:00:01'));
  await page.route(`${server.url}engine-test.html*`, (route) =>
    route.fulfill({ contentType: 'text/html', body: PAGE }),
  );
  /** Loads a fresh page with a new pet. */
  async function reload(options = {}) {
    const query = new URLSearchParams({ scale: options.scale ?? scale, seed: options.seed ?? seed });
    await page.goto(`${server.url}engine-test.html?${query}`);
    await page.waitForFunction(() => window.t);
  }
  await reload();
  return {
    page,
    errors,
    reload,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

/** The pet's fields named in `names`, read from the page. */
export function read(page, ...names) {
  return page.evaluate((list) => Object.fromEntries(list.map((n) => [n, window.t.pet[n]])), names);
}

/**
 * Drags with the real mouse from `from` through `points`, waiting `gapMs` of page time before
 * each move; `release` false keeps the button down.
 */
export async function drag(page, from, points, { gapMs = 16, release = true } = {}) {
  await page.mouse.move(from[0], from[1]);
  await page.mouse.down();
  for (const [x, y] of points) {
    await page.clock.runFor(gapMs);
    await page.mouse.move(x, y);
  }
  if (release) await page.mouse.up();
}

/** `count` points from `from` moving by (dx, dy) each. */
export function line(from, dx, dy, count) {
  return Array.from({ length: count }, (_, i) => [from[0] + dx * (i + 1), from[1] + dy * (i + 1)]);
}
