// The real host on KDE Plasma's compositor (headless KWin with a panel along the bottom edge and
// XWayland, see run-kwin-session.sh), on the path the host picks by itself (a layer-shell overlay) and
// with XWayland forced (GDK_BACKEND=x11): the pet shows over a native Wayland window, leaves the panel
// uncovered, takes the clicks, drags and typing meant for it, and lets every other click and key reach
// the window beneath. Run through run-kwin-session.sh; elsewhere every test skips.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { KEEP_PET_SCRIPT, startHost, sleep, waitFor } from '../harness.mjs';
import { startInput } from './input.mjs';
import { screenshot } from './screenshot.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const run = promisify(execFile);
const skip =
  process.env.TAFU_KWIN_SKIP ||
  (!process.env.TAFU_KWIN_INPUT && 'not in the test KWin session (tests/e2e/desktop/kwin/run-kwin-session.sh)');
const [WIDTH, HEIGHT] = (process.env.TAFU_KWIN_SCREEN || '1280x800').split('x').map(Number);
const [panelHeight, PANEL_COLOUR] = (process.env.TAFU_KWIN_PANEL || '44 #2e8b57').split(' ');
const PANEL_TOP = HEIGHT - Number(panelHeight);
// The desktop's free area: the output less the panel along its bottom edge.
const WORK = { x: 0, y: 0, width: WIDTH, height: PANEL_TOP };
const BELOW_COLOUR = '#336699';

const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
const near = (a, b, tolerance = 8) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

/**
 * A page point as a desktop point. The page lays out in the work area: its (0, 0) is the work area's
 * top left, wherever the host's window lies and however big it is. (With the panel along the bottom
 * edge that corner is the output's too.)
 */
const toScreen = ([x, y]) => [WORK.x + x, WORK.y + y];

let below, belowSaid, input;

before(async () => {
  if (skip) return;
  belowSaid = '';
  below = spawn('/usr/bin/python3', [join(here, 'native-window.py'), BELOW_COLOUR], {
    env: { ...process.env, GDK_BACKEND: 'wayland', NO_AT_BRIDGE: '1' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  below.stdout.on('data', (d) => (belowSaid += d));
  // Maximised, the window fills the work area and its coordinates are the desktop's less the corner.
  await waitFor(() => belowSaid.includes(`size ${WORK.width} ${WORK.height}\n`), 'the native window beneath');
  input = await startInput();
});

after(async () => {
  await input?.stop();
  below?.kill('SIGTERM');
});

// What the window beneath received, in desktop points and key names.
const presses = () =>
  [...belowSaid.matchAll(/^press (\d+) (\d+)$/gm)].map((m) => [WORK.x + Number(m[1]), WORK.y + Number(m[2])]);
const belowKeys = () => [...belowSaid.matchAll(/^key (\S+)$/gm)].map((m) => m[1]);

// A spot on the window beneath that nothing of the pet's covers: the work area's top left corner.
const FREE_SPOT = [WORK.x + 60, WORK.y + 60];

// Known faults, each test marked with why until it is mended.
for (const path of [
  { name: 'the layer-shell overlay the host picks by itself', env: {}, open: {} },
  { name: 'the X11 window through XWayland (GDK_BACKEND=x11)', env: { GDK_BACKEND: 'x11' }, open: {} },
]) {
  describe(`KWin with ${path.name}`, { skip }, () => {
    let host;

    before(async () => {
      host = await startHost({ env: { ...process.env, ...path.env } });
      // The page keeps its pet to itself (a start script keeps it as window.__pet); the page's own
      // pointer and key events are counted.
      await host.addStartScript(`${KEEP_PET_SCRIPT}
        window.__downs = [];
        window.__keys = 0;
        // In work-area pixels, as the page places them: the view may cover only part of the work area,
        // and a following window moves while the events come.
        const inWorkArea = (e) => {
          const s = document.getElementById('desktop-stage').getBoundingClientRect();
          return [e.clientX - s.left, e.clientY - s.top];
        };
        addEventListener('pointermove', (e) => (window.__moved = inWorkArea(e)), true);
        addEventListener('pointerdown', (e) => window.__downs.push(inWorkArea(e)), true);
        addEventListener('keydown', () => window.__keys++, true);`);
      // A first launch (the pet waits in its box) whose pet stays where it is put.
      await host.evaluate(`
        localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ patrolMode: 'stay', autoChat: false }));
        location.reload();`);
      await sleep(500);
      await waitFor(
        () => host.evaluate("return document.readyState === 'complete' && !!window.__pet", 2000),
        'the page',
      );
    });

    after(async () => {
      await host?.stop();
    });

    const page = (expr) => host.evaluate(`return ${expr}`);
    const unboxed = () => page("!!JSON.parse(localStorage.getItem('tafu_pet_state_v3') || '{}').hasUnboxed");
    const settingsOpen = () => page("!document.getElementById('panel-settings').classList.contains('hidden')");
    // A page element's rectangle in page points: read against the stage's, which lies at the page's
    // corner however little of the window the web view covers.
    const elementRect = (id) =>
      host.evaluate(`const r = document.getElementById('${id}').getBoundingClientRect();
        const s = document.getElementById('desktop-stage').getBoundingClientRect();
        return { left: r.left - s.left, top: r.top - s.top, right: r.right - s.left, bottom: r.bottom - s.top };`);

    // The pet's hit boxes in desktop points, with their middle and the size of the world the page lays
    // out in; null while none shows.
    const petArea = async () => {
      const a = await host.evaluate(`
        const { head, body } = window.__pet.hitBoxes({ head: {}, body: {} });
        const boxes = [head, body].filter((b) => b.on);
        if (!boxes.length || window.__pet.mode === 'sleep') return null;
        return { left: Math.min(...boxes.map((b) => b.left)), right: Math.max(...boxes.map((b) => b.right)),
          top: Math.min(...boxes.map((b) => b.top)), bottom: Math.max(...boxes.map((b) => b.bottom)),
          world: [window.__pet.width, window.__pet.height] };`);
      if (!a) return null;
      const [left, top] = toScreen([a.left, a.top]);
      const [right, bottom] = toScreen([a.right, a.bottom]);
      return { left, top, right, bottom, x: (left + right) / 2, y: (top + bottom) / 2, world: a.world };
    };
    // The pet once it has stood still for a moment (after a jump or a drop).
    const settledPet = () => {
      let last = null;
      return waitFor(
        async () => {
          const now = await petArea();
          const same = now && last && Math.abs(now.x - last.x) < 1 && Math.abs(now.bottom - last.bottom) < 1;
          last = now;
          if (!same) await sleep(300);
          return same && now;
        },
        'the pet to stand still',
        15000,
      );
    };
    // Moves the cursor onto (x, y) until the page sees it there. The compositor finds the surface
    // under the cursor when the cursor moves: a region that grew under a resting cursor waits for the
    // next move.
    const hover = async (x, y) => {
      let nudge = 0,
        seenAt = 'nowhere';
      await waitFor(
        async () => {
          await input.move(x + (nudge++ % 2), y);
          await sleep(200);
          const seen = await page('window.__moved || null');
          if (!seen) return false;
          const [sx, sy] = toScreen(seen);
          seenAt = `${Math.round(sx)},${Math.round(sy)}`;
          return Math.abs(sx - x) <= 2 && Math.abs(sy - y) <= 2;
        },
        `the page to see the cursor at ${Math.round(x)},${Math.round(y)}`,
      ).catch((e) => {
        throw new Error(`${e.message}; it saw it last at ${seenAt}`);
      });
    };
    // What takes the pointer around a rectangle of desktop points: on a layer surface its input region
    // holds just the rectangle; an X window through XWayland is taken whole, and it covers what the page
    // shows (the pet, the dock and bubble beside it, a panel), so clicks beside it are measured from
    // its edges: what lies inside is the band the pet's window keeps.
    const coverAround = async (rect) => {
      if (!path.env.GDK_BACKEND) return rect;
      let cover = null;
      // The window follows what shows a frame or so behind: wait for it to hold the rectangle.
      await waitFor(
        async () => {
          const ids = (await run('xdotool', ['search', '--onlyvisible', '--name', '塔芙'])).stdout.trim().split('\n');
          const info = (await run('xwininfo', ['-id', ids.at(-1)])).stdout;
          const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
          const [x, y] = [field('Absolute upper-left X'), field('Absolute upper-left Y')];
          cover = { left: x, top: y, right: x + field('Width'), bottom: y + field('Height') };
          return (
            cover.left <= Math.floor(rect.left) &&
            cover.top <= Math.floor(rect.top) &&
            cover.right >= Math.ceil(rect.right) &&
            cover.bottom >= Math.ceil(rect.bottom)
          );
        },
        `the window to cover ${JSON.stringify(rect)} (it is at ${JSON.stringify(cover)})`,
      );
      return cover;
    };
    // Clicks at the desktop point and waits for the window beneath to report it; answers where it
    // landed, or null when it never came.
    const clickBelow = async (x, y) => {
      const before = presses().length;
      await input.click(x, y);
      try {
        await waitFor(() => presses().length > before, `the click at ${x},${y} to reach the window beneath`, 3000);
      } catch {
        return null;
      }
      return presses().at(-1);
    };
    // Unboxes through the page's own click handler when a test before did not.
    const ensureUnboxed = async () => {
      if (!(await unboxed())) await host.evaluate("window.__pet.emit('onClickPet'); return null");
      await waitFor(unboxed, 'the pet out of its box');
    };
    const trayAction = (id) =>
      host.evaluate(`window.__TAFU_BRIDGE__.deliver('tafu:tray-action', ${JSON.stringify(id)}); return null`);

    // The keys typed into the window beneath, and those the page got meanwhile.
    const typeBelow = async (text) => {
      const [keysBefore, belowBefore] = [await page('window.__keys'), belowKeys().length];
      await input.type(text);
      await input.key('Escape');
      const expected = [...text, 'Escape'];
      await waitFor(() => belowKeys().length >= belowBefore + expected.length, 'the keys', 5000).catch(() => {});
      return { below: belowKeys().slice(belowBefore), page: (await page('window.__keys')) - keysBefore, expected };
    };

    test('the native window keeps the keyboard when the pet starts', async () => {
      await waitFor(petArea, 'the box');
      const typed = await typeBelow('abc');
      assert.deepEqual(typed.below, typed.expected, 'the window beneath got the keys');
      assert.equal(typed.page, 0, 'the page got no key');
    });

    test('the boxed pet shows over the native window, and the rest of the window shows through', async () => {
      const box = await waitFor(petArea, 'the box');
      await input.move(...FREE_SPOT);
      const area = { x: box.left, y: box.top, width: box.right - box.left, height: box.bottom - box.top };
      const shot = await waitFor(async () => {
        const s = await screenshot(area);
        let drawn = 0,
          all = 0;
        for (let y = 0; y < area.height; y += 4)
          for (let x = 0; x < area.width; x += 4, all++) if (!near(s.at(x, y), rgb(BELOW_COLOUR))) drawn++;
        return drawn / all > 0.3 && s;
      }, 'the box drawn where the page says it is');
      assert.ok(shot.png.length > 0);
      const far = await screenshot({ x: FREE_SPOT[0], y: FREE_SPOT[1], width: 40, height: 40 });
      assert.deepEqual(far.at(20, 20), rgb(BELOW_COLOUR), 'far from the pet the window beneath shows');
    });

    test(
      'nothing covers the panel: the page lays out in the work area and the pet stands above the panel',
      {
        todo: path.open.panel,
      },
      async () => {
        const box = await waitFor(petArea, 'the box');
        const problems = [];
        if (box.world.join() !== [WORK.width, WORK.height].join())
          problems.push(
            `the page lays out in ${box.world.join('x')}, not in the work area ${WORK.width}x${WORK.height}`,
          );
        if (box.bottom > PANEL_TOP) problems.push(`the pet's feet (${box.bottom}) stand on the panel (${PANEL_TOP})`);
        await hover(box.x, box.y); // the dock shows under the feet of a hovered pet
        await sleep(500);
        const shot = await screenshot({ x: 0, y: PANEL_TOP, width: WIDTH, height: HEIGHT - PANEL_TOP });
        let covered = 0;
        for (let y = 0; y < HEIGHT - PANEL_TOP; y += 2)
          for (let x = 0; x < WIDTH; x += 2) if (!near(shot.at(x, y), rgb(PANEL_COLOUR))) covered++;
        if (covered) problems.push(`${covered} sampled pixels of the panel show something else`);
        await input.move(...FREE_SPOT);
        assert.deepEqual(problems, []);
      },
    );

    test('the first click on the box opens it', async () => {
      const box = await waitFor(petArea, 'the box');
      const before = presses().length;
      await hover(box.x, box.y);
      await input.press();
      await input.release();
      await waitFor(unboxed, 'the click on the box to unbox the pet', 5000);
      assert.equal(presses().length, before, 'the window beneath got no click');
    });

    test('a panel field takes the typing once clicked, and the window beneath once it is clicked', async () => {
      await ensureUnboxed();
      // On a first launch the settings panel opens after the unboxing, for the user's name.
      if (!(await waitFor(settingsOpen, 'the settings panel', 5000).catch(() => false)))
        await trayAction('open-settings');
      await waitFor(settingsOpen, 'the settings panel');
      await sleep(500); // it slides in
      const field = await elementRect('user-name-input');
      const at = toScreen([(field.left + field.right) / 2, (field.top + field.bottom) / 2]);
      const [keysBefore, belowBefore] = [await page('window.__keys'), belowKeys().length];
      await hover(...at);
      await input.press();
      await input.release();
      await waitFor(() => page("document.activeElement.id === 'user-name-input'"), 'the field to take the focus');
      await host.evaluate("document.getElementById('user-name-input').select(); return null");
      await input.type('mika');
      await waitFor(
        () => page("document.getElementById('user-name-input').value === 'mika'"),
        'the typing to reach the field',
        5000,
      ).catch(() => {});
      assert.equal(await page("document.getElementById('user-name-input').value"), 'mika', 'the field got the keys');
      assert.equal(await page('window.__keys'), keysBefore + 4, 'the page got the four keys');
      assert.deepEqual(belowKeys().slice(belowBefore), [], 'the window beneath got none');

      assert.ok(await clickBelow(...FREE_SPOT), 'the click on the window beneath reached it');
      const keysThen = await page('window.__keys');
      await input.type('abc');
      await waitFor(() => belowKeys().length >= belowBefore + 3, 'the keys to reach the window beneath', 5000).catch(
        () => {},
      );
      assert.deepEqual(belowKeys().slice(belowBefore), ['a', 'b', 'c'], 'the window beneath got the keys');
      assert.equal(await page('window.__keys'), keysThen, 'the page got none');
      assert.equal(await page("document.getElementById('user-name-input').value"), 'mika');
    });

    test('clicks beside an open panel reach the window beneath', async () => {
      await ensureUnboxed();
      if (!(await settingsOpen())) await trayAction('open-settings');
      await waitFor(settingsOpen, 'the settings panel');
      await sleep(500); // it slides in
      const rect = await elementRect('panel-settings');
      const [panelLeft, panelTop] = toScreen([rect.left, rect.top]);
      const [panelRight, panelBottom] = toScreen([rect.right, rect.bottom]);
      const middle = Math.round((panelTop + panelBottom) / 2);
      const { left, top, right, bottom } = await coverAround({
        left: panelLeft,
        top: panelTop,
        right: panelRight,
        bottom: panelBottom,
      });
      const side = left > WIDTH - right ? -1 : 1; // the side with more room
      const edge = side < 0 ? left : right;
      const spots = [10, 40].map((d) => [Math.round(edge + side * d), middle]);
      if (top > 20) spots.push([Math.round((left + right) / 2), Math.round(top - 10)]);
      const missed = [];
      for (const spot of spots) {
        const landed = await clickBelow(...spot);
        if (!landed || Math.abs(landed[0] - spot[0]) > 1 || Math.abs(landed[1] - spot[1]) > 1)
          missed.push(`${spot} -> ${landed}`);
      }
      assert.deepEqual(missed, [], `the panel spans ${left},${top} to ${right},${bottom}`);
      assert.equal(await settingsOpen(), true, 'the panel stays open');
      await trayAction('open-settings');
      await waitFor(async () => !(await settingsOpen()), 'the panel to close');
    });

    test(
      'a click on the pet reaches the pet and not the window beneath',
      {
        todo:
          !!path.env.GDK_BACKEND &&
          'through XWayland a press just after the window moved is now and then placed in the frame before it, a step off',
      },
      async () => {
        await ensureUnboxed();
        const pet = await settledPet();
        const [belowBefore, downsBefore] = [presses().length, await page('window.__downs.length')];
        await hover(pet.x, pet.y);
        await input.press();
        await input.release();
        await waitFor(
          async () => (await page('window.__downs.length')) > downsBefore,
          'the page to get the press',
          5000,
        );
        const [x, y] = toScreen(await page('window.__downs.at(-1)'));
        assert.ok(
          Math.abs(x - pet.x) <= 2 && Math.abs(y - pet.y) <= 2,
          `the page got the press at ${x},${y}, made at ${pet.x},${pet.y}`,
        );
        await sleep(300);
        assert.equal(presses().length, belowBefore, 'the window beneath got no click');
      },
    );

    test('clicks 10, 40, 120 and up to 400 px beside the pet reach the window beneath', async () => {
      await ensureUnboxed();
      const pet = await settledPet();
      const cover = await coverAround(pet);
      // The side with more room beyond what shows (a bubble beside the pet may widen the window).
      const side = WIDTH - cover.right > cover.left ? 1 : -1;
      const edge = side < 0 ? cover.left : cover.right;
      const room = side < 0 ? cover.left : WIDTH - 1 - cover.right;
      const missed = [];
      for (const distance of [10, 40, 120, Math.min(400, room)]) {
        const spot = [Math.round(edge + side * distance), Math.round(pet.y)];
        const landed = await clickBelow(...spot);
        if (!landed || Math.abs(landed[0] - spot[0]) > 1 || Math.abs(landed[1] - spot[1]) > 1)
          missed.push(`${distance} px: ${spot} -> ${landed}`);
      }
      assert.deepEqual(
        missed,
        [],
        `the pet spans ${pet.left} to ${pet.right}, its window ${cover.left} to ${cover.right}`,
      );
      assert.equal(await page('window.__pet.isDragging'), false);
    });

    test('a drag moves the pet, and the window beneath gets none of it', async () => {
      await ensureUnboxed();
      const pet = await settledPet();
      const before = presses().length;
      const to = [pet.x + (pet.x > WIDTH / 2 ? -300 : 300), pet.y - 150];
      await hover(pet.x, pet.y);
      // Held still before the release, the pet is put down there rather than thrown.
      await input.drag([pet.x, pet.y], to, { holdMs: 300 });
      const moved = await settledPet();
      assert.ok(Math.abs(moved.x - to[0]) < 40, `the pet was dragged from ${pet.x} to ${moved.x}, not to ${to[0]}`);
      assert.equal(presses().length, before, 'the drag reached only the pet');
    });

    // The window around the pet moves and changes size while the frames on their way were laid out
    // for the area before; the pet, standing still, must never show anywhere else on the screen.
    test(
      'a standing pet stays put on the screen while the area around it keeps changing',
      {
        todo: 'on KWin a frame laid out for the area before still shows for a moment at the new place',
      },
      async () => {
        await ensureUnboxed();
        const pet = await settledPet();
        await input.move(...FREE_SPOT);
        await host.evaluate('window.__pet.spontaneousTimer = 1e9; return null;');
        await host.evaluate(`const pet = window.__pet;
        window.__flip = setInterval(() => {
          const p = pet.canvasPlace;
          pet.viewport.update({ ...p, left: p.left + (Math.random() < 0.5 ? -40 : 40), top: p.top - 30 }, true);
        }, 37);
        return null;`);
        const area = { x: Math.round(pet.left) - 80, y: Math.round(pet.top) - 80, width: 240, height: 200 };
        const corners = [];
        try {
          for (let i = 0; i < 40; i++) {
            const shot = await screenshot(area);
            let left = Infinity;
            let top = Infinity;
            for (let y = 0; y < area.height; y++)
              for (let x = 0; x < area.width; x++) {
                const [r, g, b] = shot.at(x, y);
                if (r > 200 && g > 70 && g < 110 && b < 70) {
                  left = Math.min(left, x);
                  top = Math.min(top, y);
                }
              }
            corners.push([left, top]);
          }
        } finally {
          await host.evaluate('clearInterval(window.__flip); return null;');
        }
        const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
        const [ml, mt] = [median(corners.map((c) => c[0])), median(corners.map((c) => c[1]))];
        // The pet sways and breathes by a few pixels; a frame drawn for another area is 30 px or more off.
        const off = corners.filter(([l, t]) => Math.abs(l - ml) > 6 || Math.abs(t - mt) > 12);
        assert.deepEqual(off, [], `the pet's top left corner (median ${ml}, ${mt}) elsewhere in these captures`);
      },
    );

    test('typing in the native window stays there while the pet runs', async () => {
      await ensureUnboxed();
      assert.ok(await clickBelow(...FREE_SPOT), 'the click on the window beneath reached it');
      const typed = await typeBelow('hello');
      assert.deepEqual(typed.below, typed.expected, 'the window beneath got the keys');
      assert.equal(typed.page, 0, 'the page got no key');
    });
  });
}
