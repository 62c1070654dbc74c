// Layout on the real host, with the window that follows what the page shows: the tray's recall lands
// the pet in the middle of the work area's bottom edge however small the window is, and a real click
// on a reminder's delete button in a scrolled list deletes it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { getTodayStr } from '../../../web/assistant/dates.js';
import { KEEP_PET_SCRIPT, sleep, startDesktop, startHost, waitFor } from './harness.mjs';
import { startTrayWatcher } from './tray-watcher.mjs';

const W = 1280;
const H = 800;
// Enough daily reminders that their list scrolls, at times of day that never come during the test.
const REMINDERS = Array.from({ length: 12 }, (_, i) => ({
  id: 100 + i,
  type: 'daily',
  time: `03:${String(10 + i).padStart(2, '0')}`,
  text: `提醒${i + 1}`,
  enabled: true,
}));

let watcher, desktop, host;

before(async () => {
  watcher = await startTrayWatcher();
  desktop = await startDesktop({ width: W, height: H });
  host = await startHost(desktop, { env: { TAFU_TEST_WINDOW_FOLLOWS: '1' } });
  await watcher.oneItem(host, 30000);
  await host.addStartScript(KEEP_PET_SCRIPT);
  const stored = {
    hasUnboxed: true,
    fortuneLastDate: getTodayStr(),
    patrolMode: 'stay',
    autoChat: false,
    customReminders: REMINDERS,
  };
  await host.evaluate(`localStorage.setItem('tafu_pet_state_v3', ${JSON.stringify(JSON.stringify(stored))});
    location.reload();`);
  await sleep(500);
  await waitFor(
    () => host.evaluate(`return !!window.__pet && window.__pet.y > ${H - 100} && !window.__pet.isAirborne`, 2000),
    'the pet to land',
    30000,
  );
  await host.evaluate('window.__pet.spontaneousTimer = 1e9; return null');
});

after(async () => {
  await host?.stop();
  await desktop?.stop();
  await watcher?.stop();
});

test('the tray recall with only the pet showing brings it to the middle of the bottom edge', async () => {
  await host.evaluate(`Object.assign(window.__pet, { x: 150, clingSide: null }); return null`);
  // Only the pet shows: the window is a small one around it.
  await waitFor(
    () => host.evaluate('return innerWidth < 600 && window.__pet.x === 150'),
    'the window to follow the pet alone',
  );
  await watcher.click('召唤回底边中央');
  const at = await waitFor(async () => {
    const p = await host.evaluate('return [window.__pet.x, window.__pet.y]');
    return p[0] !== 150 && p;
  }, 'the recall');
  assert.deepEqual(at, [W / 2, H - 10], 'the middle of the work area, on its bottom edge');
});

test('a real click on the delete button of a reminder in a scrolled list deletes it', async () => {
  await watcher.click('工作助手与每日战报');
  await waitFor(
    () => host.evaluate("return !document.getElementById('panel-assistant').classList.contains('hidden')"),
    'the assistant panel',
  );
  // The reminders' section open, its list scrolled to the end; the last row's button, on the screen.
  const measure = () =>
    host.evaluate(`document.getElementById('rem-details').open = true;
        const list = document.getElementById('custom-rem-list');
        list.scrollIntoView({ block: 'center' });
        list.scrollTop = list.scrollHeight;
        if (list.scrollTop === 0 || list.scrollHeight <= list.clientHeight) return null;
        const rows = [...list.querySelectorAll('.rem-item')];
        const row = rows[rows.length - 1];
        const b = row.querySelector('.item-delete').getBoundingClientRect();
        const s = document.getElementById('desktop-stage').getBoundingClientRect();
        const l = list.getBoundingClientRect();
        const p = list.closest('.panel-body').getBoundingClientRect();
        if (b.bottom > Math.min(l.bottom, p.bottom) || b.top < Math.max(l.top, p.top)) return null;
        return { id: row.dataset.id, x: Math.round(b.left - s.left + b.width / 2), y: Math.round(b.top - s.top + b.height / 2) };`);
  // The panel grows with the opened section and may be placed again: the button's place must hold still.
  const seen = [];
  const place = await waitFor(async () => {
    const first = await measure();
    await sleep(400);
    const again = await measure();
    seen.push(again);
    return first && again && JSON.stringify(first) === JSON.stringify(again) && again;
  }, 'the scrolled list to hold still').catch((e) => {
    throw new Error(`${e.message}: ${JSON.stringify(seen.slice(-4))}`);
  });
  assert.equal(place.id, String(REMINDERS.at(-1).id), 'the last reminder, reached by scrolling');
  await desktop.x('xdotool', 'mousemove', String(place.x), String(place.y));
  await sleep(200);
  // What the page itself finds there, and what took the press, for the failure's message.
  const under = await host.evaluate(`const s = document.getElementById('desktop-stage').getBoundingClientRect();
    const el = document.elementFromPoint(${place.x} + s.left, ${place.y} + s.top);
    window.__pressedOn = [];
    document.addEventListener('pointerdown', (e) => window.__pressedOn.push(e.target.className), true);
    return el ? el.className : null;`);
  await desktop.x('xdotool', 'click', '1');
  const deleted = () =>
    host.evaluate(`const ids = JSON.parse(localStorage.getItem('tafu_pet_state_v3')).customReminders.map((r) => r.id);
      return ids.length < ${REMINDERS.length} && ids;`);
  const left = await waitFor(deleted, 'the reminder to be deleted').catch(async (e) => {
    const pressed = await host.evaluate('return window.__pressedOn');
    throw new Error(
      `${e.message}: the page finds "${under}" at the point, the press went to ${JSON.stringify(pressed)}`,
    );
  });
  assert.deepEqual(
    left,
    REMINDERS.slice(0, -1).map((r) => r.id),
    'exactly the one clicked',
  );
});
