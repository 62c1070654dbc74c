// The window that follows the pet, as the host makes it where the compositor routes the pointer by
// window rectangles alone (XWayland), tried here on X11 where the test host is asked for it: the window
// covers the pet and what shows beside it, and a click anywhere outside it reaches the window beneath;
// the page keeps laying out in the work area.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { getTodayStr } from '../../../web/assistant/dates.js';
import {
  KEEP_PET_SCRIPT,
  STAGE_RECT_SCRIPT,
  STAGE_SIZE_SCRIPT,
  clickElement,
  sleep,
  startDesktop,
  startHost,
  waitFor,
  windowGeometry,
} from './harness.mjs';

let desktop, host, client, belowEvents;

before(async () => {
  desktop = await startDesktop({ width: 1280, height: 800 });
  // The pointer starts in the middle of the screen, where the falling pet would pass under it and
  // show the dock: it waits in a corner.
  await desktop.x('xdotool', 'mousemove', '20', '20');
  belowEvents = '';
  const xev = spawn('xev', ['-name', 'tafu-test-below', '-geometry', '1280x800+0+0', '-event', 'button'], {
    env: desktop.env,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  xev.stdout.on('data', (d) => (belowEvents += d));
  desktop.stopXev = () => xev.kill('SIGTERM');
  await waitFor(async () => (await desktop.x('xdotool', 'search', '--name', '^tafu-test-below$')).trim(), 'xev');
  host = await startHost(desktop, { env: { TAFU_TEST_WINDOW_FOLLOWS: '1' } });
  await host.addStartScript(KEEP_PET_SCRIPT);
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, fortuneLastDate: '${getTodayStr()}', patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  await sleep(500);
  await waitFor(
    () => host.evaluate('return !!window.__pet && window.__pet.y > 700 && !window.__pet.isAirborne', 2000),
    'the pet to land',
    30000,
  );
  await host.evaluate(`window.__presses = 0;
    document.addEventListener('pointerdown', () => window.__presses++, true);
    window.__pet.spontaneousTimer = 1e9;`);
  client = await host.windowId();
});

after(async () => {
  desktop?.stopXev?.();
  await host?.stop();
  await desktop?.stop();
});

const belowPresses = () => (belowEvents.match(/ButtonPress/g) || []).length;
const petBoxes = () =>
  host.evaluate(`const { head, body } = window.__pet.hitBoxes();
    return [head, body].filter((b) => b.on).map((b) => [b.left, b.top, b.right, b.bottom]);`);

// The window's rectangle once it holds every box, [left, top, right, bottom] on the screen.
async function windowHolding(boxes, what) {
  let seen;
  await waitFor(
    async () => {
      const [x, y, w, h] = await windowGeometry(desktop, client);
      seen = [x, y, x + w, y + h];
      return boxes.every(([l, t, r, b]) => l >= seen[0] && t >= seen[1] && r <= seen[2] && b <= seen[3]);
    },
    `the window to hold ${what}: ${JSON.stringify({ boxes, seen })}`,
  );
  return seen;
}

test('the page lays out in the work area and hears of it; the window covers only the pet', async () => {
  assert.deepEqual(await host.evaluate(STAGE_SIZE_SCRIPT), [1280, 800], "the page's world is the work area");
  const info = (await host.invoke('platform_info', {})).value;
  assert.equal(info.windowFollows, true);
  assert.deepEqual(info.workArea, { x: 0, y: 0, width: 1280, height: 800 });
  const [l, t, r, b] = await windowHolding(await petBoxes(), 'the pet');
  assert.ok((r - l) * (b - t) < 0.15 * 1280 * 800, `a small window: ${[l, t, r, b]}`);
});

test('clicks just outside the window, at four distances, reach the window beneath; one on the pet does not', async () => {
  const boxes = await petBoxes();
  const [l, t, r] = await windowHolding(boxes, 'the pet');
  const middle = Math.round((boxes[0][1] + boxes[0][3]) / 2);
  for (const gap of [1, 10, 40, 120]) {
    for (const [x, y] of [
      [l - gap, middle],
      [r + gap - 1, middle],
      [Math.round((l + r) / 2), t - gap],
    ]) {
      const before = belowPresses();
      await desktop.x('xdotool', 'mousemove', String(x), String(y), 'click', '1');
      await waitFor(() => belowPresses() > before, `the click at ${x},${y} (${gap} px outside) to reach the window`);
    }
  }
  const pressesBefore = await host.evaluate('return window.__presses');
  const belowBefore = belowPresses();
  const [head] = boxes;
  await desktop.x(
    'xdotool',
    'mousemove',
    String(Math.round((head[0] + head[2]) / 2)),
    String(Math.round((head[1] + head[3]) / 2)),
  );
  await sleep(300);
  await desktop.x('xdotool', 'click', '1');
  await waitFor(
    async () => (await host.evaluate('return window.__presses')) > pressesBefore,
    'the pet to take the click',
  );
  assert.equal(belowPresses(), belowBefore, 'the window beneath got nothing');
  await desktop.x('xdotool', 'mousemove', '20', '20');
});

test('the window grows to hold an open panel, takes its clicks, and shrinks when it closes', async () => {
  // Only the pet, its dock and the panel show: the line of the click before has ended (beside the
  // panel it would widen what shows past half the work area, which then takes the whole of it).
  await waitFor(
    () => host.evaluate("return document.getElementById('speech-bubble').classList.contains('hidden')"),
    'the last line to end',
  );
  const head = await host.evaluate('return window.__pet.getHeadWorldPos({ x: 0, y: 0 })');
  await desktop.x('xdotool', 'mousemove', String(Math.round(head.x)), String(Math.round(head.y)));
  await waitFor(
    () => host.evaluate("return document.getElementById('dock-bar').classList.contains('visible')"),
    'the dock',
  );
  // The dock stands beside the pet's feet: the window grows to hold it before it takes a click.
  const dock = await waitFor(
    () =>
      host.evaluate(`const r = document.getElementById('dock-bar').getBoundingClientRect();
        const s = document.getElementById('desktop-stage').getBoundingClientRect();
        return r.left > s.left && [r.left - s.left, r.top - s.top, r.right - s.left, r.bottom - s.top];`),
    'the dock to be placed',
  );
  await windowHolding([dock], 'the dock');
  await clickElement(desktop, host, 'btn-settings');
  await waitFor(
    () => host.evaluate("return !document.getElementById('panel-settings').classList.contains('hidden')"),
    'the panel',
  );
  await desktop.x('xdotool', 'mousemove', '20', '20');
  const panel = await host.evaluate(`${STAGE_RECT_SCRIPT}
    const r = stageRect(document.getElementById('panel-settings'));
    return [r.left, r.top, r.right, r.bottom];`);
  const [l, , r] = await windowHolding([panel, ...(await petBoxes())], 'the panel and the pet');
  const before = belowPresses();
  const y = Math.round((panel[1] + panel[3]) / 2);
  // Beside the window on each side the screen has (a panel 16 px from the edge leaves a little).
  const beside = [l - 2, r + 1].filter((x) => x >= 0 && x < 1280);
  assert.ok(beside.length > 0, `the window around the panel leaves room beside it: ${[l, r]}`);
  for (const x of beside) {
    const was = belowPresses();
    await desktop.x('xdotool', 'mousemove', String(x), String(y), 'click', '1');
    await waitFor(() => belowPresses() > was, `the click beside the panel at ${x},${y} to reach the window`);
  }
  assert.equal(belowPresses(), before + beside.length);
  await host.evaluate("document.querySelector('#panel-settings .panel-close').click(); return null;");
  await waitFor(async () => {
    const [, , w] = await windowGeometry(desktop, client);
    return w < r - l;
  }, 'the window to shrink back around the pet');
});
