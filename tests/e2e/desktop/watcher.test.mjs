// The desktop watcher on the real host: the cursor, typing in another application and the window in
// front, driven with xdotool. The page's hooks are replaced by recorders, and a pretend pet occupies
// the page's square (100, 100)-(300, 300), as the page's own hit test would answer.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { STAGE_SIZE_SCRIPT, coverWorkArea, startDesktop, startHost, frameOf, sleep, waitFor } from './harness.mjs';

const csdWindow = join(dirname(fileURLToPath(import.meta.url)), 'csd-window.py');

// Longer than a few cycles of the slowest watcher (220 ms): time enough for a wrong call to arrive.
const QUIET_MS = 700;

async function installRecorders(host) {
  // The pretend pet lies where the page shows nothing: the window covers the work area.
  await coverWorkArea(host);
  await host.evaluate(`
    const log = (window.__watch = { hits: [], keys: 0, active: [], over: false });
    // The page's own input region stays out: the pretend pet decides alone.
    if (window.tafuDesktop) window.tafuDesktop.setInputRegion = () => {};
    window.__tafuWinHitTest = (x, y) => {
      log.hits.push([x, y]);
      const over = x >= 100 && x < 300 && y >= 100 && y < 300;
      if (over !== log.over) {
        log.over = over;
        window.__TAFU_BRIDGE__.invoke('set_ignore_mouse', { ignore: !over });
      }
    };
    window.__tafuOnGlobalKey = () => { log.keys++; };
    window.__TAFU_BRIDGE__.listen('tafu:active-window', (e) => log.active.push(e.payload));
  `);
}

const watched = (host) => host.evaluate('return window.__watch');

async function mouseWindow(desktop) {
  const out = await desktop.x('xdotool', 'getmouselocation', '--shell');
  return Number(/WINDOW=(\d+)/.exec(out)[1]);
}

async function outerRect(desktop, id) {
  const info = await desktop.x('xwininfo', '-id', String(await frameOf(desktop, id)));
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  return {
    x: field('Absolute upper-left X'),
    y: field('Absolute upper-left Y'),
    width: field('Width'),
    height: field('Height'),
  };
}

describe('desktop watcher', () => {
  let desktop, host, overlay, other, otherId;
  before(async () => {
    desktop = await startDesktop({ width: 1280, height: 800 });
    other = desktop.spawn('xev', ['-name', 'tafu-test-other', '-geometry', '400x300+600+300']);
    otherId = await waitFor(
      async () => (await desktop.x('xdotool', 'search', '--name', '^tafu-test-other$')).trim(),
      'the other window',
    );
    host = await startHost(desktop);
    overlay = await frameOf(desktop, await host.windowId());
    await installRecorders(host);
  });
  after(async () => {
    await host?.stop();
    await desktop?.stop();
  });

  test('the window takes input while the cursor is over the pet and gives it back off the pet', async () => {
    await desktop.x('xdotool', 'mousemove', '50', '700');
    await waitFor(async () => (await mouseWindow(desktop)) !== overlay, 'clicks to pass through off the pet');
    for (let round = 0; round < 2; round++) {
      await desktop.x('xdotool', 'mousemove', '200', '180');
      await waitFor(async () => (await mouseWindow(desktop)) === overlay, 'the overlay to take input over the pet');
      await desktop.x('xdotool', 'mousemove', '50', '700');
      await waitFor(async () => (await mouseWindow(desktop)) !== overlay, 'the overlay to pass input through again');
    }
  });

  test('hit tests come in page pixels, and only for moves of two pixels or more', async () => {
    await desktop.x('xdotool', 'mousemove', '640', '500');
    await waitFor(
      async () => JSON.stringify((await watched(host)).hits.at(-1)) === '[640,500]',
      'the hit test at (640, 500)',
    );
    const before = (await watched(host)).hits.length;
    await desktop.x('xdotool', 'mousemove', '641', '501');
    await sleep(QUIET_MS);
    assert.equal((await watched(host)).hits.length, before, 'a one-pixel move sends nothing');
    await desktop.x('xdotool', 'mousemove', '643', '501');
    await waitFor(async () => (await watched(host)).hits.length > before, 'the hit test after a two-pixel move');
    await sleep(QUIET_MS);
    assert.deepEqual(
      (await watched(host)).hits.slice(before),
      [[643, 501]],
      'exactly one evaluation, at the new place',
    );
  });

  test('nothing is sent while a button is held', async () => {
    await desktop.x('xdotool', 'mousemove', '700', '100');
    await waitFor(
      async () => JSON.stringify((await watched(host)).hits.at(-1)) === '[700,100]',
      'the hit test at (700, 100)',
    );
    const before = (await watched(host)).hits.length;
    await desktop.x('xdotool', 'mousedown', '1');
    try {
      for (const [x, y] of [
        [720, 120],
        [760, 160],
        [200, 200],
        [800, 200],
      ]) {
        await desktop.x('xdotool', 'mousemove', String(x), String(y));
        await sleep(80);
      }
      await sleep(QUIET_MS);
      assert.equal(
        (await watched(host)).hits.length,
        before,
        'a drag across the desktop, even over the pet, sends nothing',
      );
    } finally {
      await desktop.x('xdotool', 'mouseup', '1');
    }
    await waitFor(
      async () => JSON.stringify((await watched(host)).hits.at(-1)) === '[800,200]',
      'the hit test after release',
    );
  });

  test('typing in another application reaches the key hook; modifiers, arrows and the keypad do not', async () => {
    await desktop.x('xdotool', 'windowactivate', '--sync', otherId);
    const start = (await watched(host)).keys;
    await desktop.x('xdotool', 'type', '--delay', '40', 'hello 42');
    await waitFor(async () => (await watched(host)).keys > start, 'the key hook after typing');
    for (const key of ['BackSpace', 'Return', 'space', 'Z']) {
      const before = (await watched(host)).keys;
      await desktop.x('xdotool', 'key', key);
      await waitFor(async () => (await watched(host)).keys === before + 1, `one key hook call for ${key}`);
    }
    await sleep(QUIET_MS);
    const quiet = (await watched(host)).keys;
    await desktop.x(
      'xdotool',
      'key',
      'shift',
      'ctrl',
      'alt',
      'Left',
      'Right',
      'Up',
      'Down',
      'F1',
      'Escape',
      'Tab',
      'KP_1',
      'KP_Add',
    );
    await sleep(QUIET_MS);
    assert.equal((await watched(host)).keys, quiet, 'no call for keys off the list');
  });

  test('keys pressed between two polls give one call', async () => {
    await sleep(QUIET_MS);
    const before = (await watched(host)).keys;
    await desktop.x('xdotool', 'key', '--delay', '0', 'a', 'b', 'c', 'd', 'e', 'f');
    await sleep(QUIET_MS);
    const calls = (await watched(host)).keys - before;
    // Six keys within a few milliseconds: one poll, or two if a poll fell between them.
    assert.ok(calls >= 1 && calls <= 2, `six quick keys gave ${calls} calls`);
  });

  test('the window in front is reported while perching is on, again when it moves, never when small', async () => {
    const active = async () => (await watched(host)).active;
    await desktop.x('xdotool', 'windowactivate', '--sync', otherId);
    await sleep(QUIET_MS);
    assert.equal((await active()).length, 0, 'nothing while perching is off');

    assert.deepEqual(await host.invoke('set_window_perch', { enabled: true }), { ok: true, value: null });
    const app = `win-${other.pid}`;
    const expected = async () => ({ appName: app, ...(await outerRect(desktop, otherId)) });
    await waitFor(async () => (await active()).length === 1, 'the report of the window in front');
    assert.deepEqual(
      (await active())[0],
      await expected(),
      'its frame, in page pixels; the owner found through X-Resource',
    );

    await desktop.x('xdotool', 'windowmove', '--sync', otherId, '500', '250');
    await waitFor(async () => (await active()).length === 2, 'the report after a move');
    assert.deepEqual((await active())[1], await expected());
    await sleep(QUIET_MS);
    assert.equal((await active()).length, 2, 'a window that keeps still is reported once');

    // Perching off and on again reports the same window again, at once, even when both come
    // between two looks of the watcher.
    await host.invoke('set_window_perch', { enabled: false });
    await host.invoke('set_window_perch', { enabled: true });
    await waitFor(async () => (await active()).length === 3, 'the report after perching is switched on again');
    assert.deepEqual((await active())[2], await expected());

    // A window 260 pixels wide is no perch, 261 is; activating the overlay itself sends nothing.
    const small = desktop.spawn('xev', ['-name', 'tafu-test-small', '-geometry', '258x400+100+350']);
    const smallId = await waitFor(
      async () => (await desktop.x('xdotool', 'search', '--name', '^tafu-test-small$')).trim(),
      'the small window',
    );
    await desktop.x('xdotool', 'windowactivate', '--sync', smallId);
    assert.equal((await outerRect(desktop, smallId)).width, 260, 'with its frame the window is 260 wide');
    await desktop.x('xdotool', 'windowactivate', '--sync', await host.windowId());
    await sleep(QUIET_MS);
    assert.equal((await active()).length, 3, 'neither the small window nor the overlay is reported');
    await desktop.x('xdotool', 'windowsize', '--sync', smallId, '259', '156');
    await desktop.x('xdotool', 'windowactivate', '--sync', smallId);
    await waitFor(async () => (await active()).length === 4, 'the report of a window of 261 x 181');
    assert.deepEqual((await active())[3], { appName: `win-${small.pid}`, ...(await outerRect(desktop, smallId)) });
    assert.deepEqual([(await active())[3].width, (await active())[3].height], [261, 181]);
    await host.invoke('set_window_perch', { enabled: false });
    small.kill();
  });

  test('a minimized window is no perch', async () => {
    const active = async () => (await watched(host)).active.length;
    await desktop.x('xdotool', 'windowactivate', '--sync', otherId);
    await host.invoke('set_window_perch', { enabled: true });
    await waitFor(async () => (await active()) > 0, 'a report of the window in front');
    await sleep(QUIET_MS);
    const before = await active();
    await desktop.x('xdotool', 'windowminimize', '--sync', otherId);
    await sleep(QUIET_MS);
    assert.equal(await active(), before, 'minimizing it reports nothing');
    await host.invoke('set_window_perch', { enabled: false });
    await desktop.x('xdotool', 'windowactivate', '--sync', otherId);
  });
});

describe('desktop watcher at scale factor 2', () => {
  let desktop, host, other;
  before(async () => {
    desktop = await startDesktop({ width: 1280, height: 800 });
    other = desktop.spawn('xev', ['-name', 'tafu-test-other', '-geometry', '600x400+400+200']);
    await waitFor(
      async () => (await desktop.x('xdotool', 'search', '--name', '^tafu-test-other$')).trim(),
      'the other window',
    );
    host = await startHost(desktop, { env: { GDK_SCALE: '2' } });
    await installRecorders(host);
  });
  after(async () => {
    await host?.stop();
    await desktop?.stop();
  });

  test('hit tests and the window in front come in page pixels: physical ÷ 2', async () => {
    assert.deepEqual(await host.evaluate(STAGE_SIZE_SCRIPT), [640, 400]);
    assert.equal(await host.evaluate('return devicePixelRatio'), 2);
    await desktop.x('xdotool', 'mousemove', '601', '333');
    await waitFor(
      async () => JSON.stringify((await watched(host)).hits.at(-1)) === '[300.5,166.5]',
      'the hit test at (300.5, 166.5)',
    );

    const otherId = (await desktop.x('xdotool', 'search', '--name', '^tafu-test-other$')).trim();
    await desktop.x('xdotool', 'windowactivate', '--sync', otherId);
    await host.invoke('set_window_perch', { enabled: true });
    await waitFor(async () => (await watched(host)).active.length === 1, 'the report of the window in front');
    const frame = await outerRect(desktop, otherId);
    assert.deepEqual((await watched(host)).active[0], {
      appName: `win-${other.pid}`,
      x: frame.x / 2,
      y: frame.y / 2,
      width: frame.width / 2,
      height: frame.height / 2,
    });
  });
});

describe('desktop watcher and a window that draws its own title bar', () => {
  let desktop, host, csd, csdId;
  before(async () => {
    desktop = await startDesktop({ width: 1280, height: 800 });
    csd = desktop.spawn('/usr/bin/python3', [csdWindow, 'tafu-test-csd', '300', '200', '400', '300']);
    csdId = await waitFor(
      async () => (await desktop.x('xdotool', 'search', '--name', '^tafu-test-csd$')).trim(),
      'the window',
    );
    host = await startHost(desktop);
    await installRecorders(host);
    // Nothing of the page on screen: the pixels below are the window's and the desktop's.
    await host.evaluate("document.body.style.visibility = 'hidden'");
  });
  after(async () => {
    await host?.stop();
    await desktop?.stop();
  });

  const active = async () => (await watched(host)).active;
  test('the reported rectangle is the window as seen, without the shadow margin around it', async () => {
    await desktop.x('xdotool', 'windowactivate', '--sync', csdId);
    const margin = await waitFor(async () => {
      const m = /= (\d+), (\d+), (\d+), (\d+)/.exec(await desktop.x('xprop', '-id', csdId, '_GTK_FRAME_EXTENTS'));
      return m && m.slice(1).map(Number);
    }, 'GTK to name its shadow margin');
    assert.ok(margin[2] > 0, `a margin above the window: ${margin}`);
    await sleep(QUIET_MS); // the shadow of a focused window is drawn anew
    await host.invoke('set_window_perch', { enabled: true });
    await waitFor(async () => (await active()).length > 0, 'the report of the window in front');
    await sleep(QUIET_MS);
    const { appName, ...seen } = (await active()).at(-1);
    assert.equal(appName, `win-${csd.pid}`);
    assert.deepEqual([seen.x, seen.y, seen.width], [300, 200, 400], 'where the window was placed, as wide as asked');

    // Each edge of the rectangle is the window's own (light) colour, and just outside it the shadow
    // over the blue desktop begins.
    const screen = await desktop.x('import', '-window', 'root', '-depth', '8', 'rgb:-');
    const light = (x, y) => Math.min(...screen.subarray((y * 1280 + x) * 3, (y * 1280 + x) * 3 + 3)) > 180;
    const { x, y, width, height } = seen;
    const midX = x + Math.floor(width / 2),
      midY = y + Math.floor(height / 2);
    const edges = {
      top: [
        [midX, y],
        [midX, y - 1],
      ],
      bottom: [
        [midX, y + height - 1],
        [midX, y + height],
      ],
      left: [
        [x, midY],
        [x - 1, midY],
      ],
      right: [
        [x + width - 1, midY],
        [x + width, midY],
      ],
    };
    for (const [edge, [inside, outside]] of Object.entries(edges)) {
      assert.equal(light(...inside), true, `the ${edge} edge is inside the window`);
      assert.equal(light(...outside), false, `the ${edge} edge is the window's last pixel`);
    }
  });

  test('the smallest perch, 261 x 181, is measured on the window as seen', async () => {
    const before = (await active()).length;
    const visible = (await active()).at(-1);
    const full = await outerRect(desktop, csdId);
    const extra = [full.width - visible.width, full.height - visible.height];
    assert.ok(extra[1] > 0, 'the X window is taller than the window as seen');
    // 181 high with its margin, but 180 - or less - as seen: no perch.
    await desktop.x('xdotool', 'windowsize', '--sync', csdId, String(400 + extra[0]), String(180 + extra[1]));
    await sleep(QUIET_MS);
    assert.equal((await active()).length, before, 'a window 180 high as seen is no perch');
    await desktop.x('xdotool', 'windowsize', '--sync', csdId, String(400 + extra[0]), String(181 + extra[1]));
    await waitFor(async () => (await active()).length > before, 'the report of a window 181 high as seen');
    assert.deepEqual([(await active()).at(-1).width, (await active()).at(-1).height], [400, 181]);
    await host.invoke('set_window_perch', { enabled: false });
    csd.kill();
  });
});
