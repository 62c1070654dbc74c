// The jump-rope game on the real host: while a game runs a click anywhere on the screen reaches the
// page; after Escape a click away from the pet reaches the window beneath again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { startDesktop, startHost, windowUnderCursor, frameOf, sleep, waitFor } from './harness.mjs';
import { getTodayStr } from '../../../web/assistant/dates.js';

let desktop, host, overlay, below, belowEvents;
// A point over the window beneath, far from the pet standing at the bottom centre.
const AWAY = [250, 250];

before(async () => {
  desktop = await startDesktop({ width: 1280, height: 800 });
  belowEvents = '';
  const xev = spawn('xev', ['-name', 'tafu-test-below', '-geometry', '400x300+100+100', '-event', 'button'], {
    env: desktop.env,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  xev.stdout.on('data', (d) => (belowEvents += d));
  const belowId = await waitFor(
    async () => (await desktop.x('xdotool', 'search', '--name', '^tafu-test-below$')).trim(),
    'window below',
  );
  below = await frameOf(desktop, belowId);
  host = await startHost(desktop);
  // A pet that has been unboxed before and stays where it lands.
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, fortuneLastDate: '${getTodayStr()}', patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  await sleep(500);
  await waitFor(
    () => host.evaluate("return document.readyState === 'complete' && !!document.getElementById('jr-hint')", 2000),
    'the page to reload',
  );
  overlay = await frameOf(desktop, await host.windowId());
  xev.unref();
  desktop.stopXev = () => xev.kill('SIGTERM');
});
after(async () => {
  desktop?.stopXev?.();
  await host?.stop();
  await desktop?.stop();
});

const hint = () => host.evaluate("return document.getElementById('jr-hint').textContent");
const barShown = () => host.evaluate("return !document.getElementById('jumprope-hud').classList.contains('hidden')");
const buttonPresses = () => (belowEvents.match(/ButtonPress/g) || []).length;

test('a game takes every click on the screen; Escape gives the clicks back to the window beneath', async () => {
  assert.equal(await windowUnderCursor(desktop, ...AWAY), below, 'before the game the click passes through');
  await sleep(2500); // the pet has landed

  // 跳绳挑战 from the action table, as the menu row runs it.
  await host.evaluate(`document.querySelector('#context-menu [data-action="start-jumprope"]').click();`);
  await waitFor(barShown, 'the bar');
  await waitFor(async () => (await windowUnderCursor(desktop, ...AWAY)) === overlay, 'the overlay to take every click');

  const pressesBefore = buttonPresses();
  await desktop.x('xdotool', 'click', '1');
  await waitFor(async () => (await hint()) === '准备 3 · 2 · 1', 'a click far from the pet to start the countdown');
  assert.equal(buttonPresses(), pressesBefore, 'the window beneath got no click');

  await desktop.x('xdotool', 'key', 'Escape');
  await waitFor(async () => !(await barShown()), 'Escape to end the game');
  // The pointer has not moved: the window gives the clicks back by itself.
  await waitFor(async () => (await windowUnderCursor(desktop, ...AWAY)) === below, 'clicks to pass through again');
  await desktop.x('xdotool', 'click', '1');
  await waitFor(() => buttonPresses() > pressesBefore, 'the click to reach the window beneath');
});
