// What the page no longer shows leaves nothing on the screen: after a bubble, a panel and a walk, the
// places they left show only the desktop beneath, on the window over the work area and on the window
// that follows the pet. And the frame path this machine takes draws the standing pet, a bubble and
// an open panel as the GPU path draws them.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { getTodayStr } from '../../../web/assistant/dates.js';
import { KEEP_PET_SCRIPT, clickElement, sleep, startDesktop, startHost, waitFor } from './harness.mjs';
import { startTrayWatcher } from './tray-watcher.mjs';

// Set TAFU_SMEAR_SHOTS to a folder to keep the screenshots of each scene there, to look at.
const SHOTS = process.env.TAFU_SMEAR_SHOTS;
const running = [];
async function stopRunning() {
  for (const { host, desktop } of running.splice(0).reverse()) {
    await host.stop();
    await desktop.stop();
  }
}
after(stopRunning);

/** A desktop with the real host on it, its pet landed and calm, the greeting gone. */
async function petOn(env) {
  const desktop = await startDesktop();
  await desktop.x('xdotool', 'mousemove', '3', '3');
  const host = await startHost(desktop, { env });
  running.push({ host, desktop });
  await host.addStartScript(KEEP_PET_SCRIPT);
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, fortuneLastDate: '${getTodayStr()}', patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  await sleep(500);
  await waitFor(
    () => host.evaluate('return !!window.__pet && !window.__pet.isAirborne && window.__pet.y > 600', 2000),
    'the pet to land',
    30000,
  );
  await host.evaluate('window.__pet.spontaneousTimer = 1e9; return null;');
  await sleep(6000); // the greeting's bubble has gone
  return { desktop, host };
}

/** The composited screen's pixels in a rectangle: width, height and RGB bytes. */
async function screenRect(desktop, { left, top, width, height }) {
  const [x, y, w, h] = [left, top, width, height].map(Math.round);
  const data = await desktop.x('import', '-window', 'root', '-crop', `${w}x${h}+${x}+${y}`, '-depth', '8', 'rgb:-');
  return { x, y, w, h, data };
}

async function keepShot(desktop, name) {
  if (SHOTS) writeFileSync(`${SHOTS}/${name}.png`, await desktop.x('import', '-window', 'root', 'png:-'));
}

/** An element's box in the page's world (the work area), wherever the web view lies in it. */
const rectOf = (host, selector) =>
  host.evaluate(`const r = document.querySelector('${selector}').getBoundingClientRect();
    const s = document.getElementById('desktop-stage').getBoundingClientRect();
    return { left: r.left - s.left, top: r.top - s.top, width: r.width, height: r.height };`);
const petBox = (host) =>
  host.evaluate(
    'const b = window.__pet.paintBox; return { left: b.left, top: b.top, right: b.right, bottom: b.bottom };',
  );

/**
 * Pixels of `rect` on the screen that differ from the desktop's own colour, leaving out the pet's
 * paint box as it is now (grown by a few pixels): what the content that left it left behind.
 */
async function leftBehind(desktop, host, rect) {
  const bg = [...(await screenRect(desktop, { left: 2, top: 2, width: 1, height: 1 })).data];
  const pet = await petBox(host);
  const { x, y, w, data } = await screenRect(desktop, rect);
  let count = 0;
  for (let i = 0; i + 2 < data.length; i += 3) {
    const px = x + ((i / 3) % w);
    const py = y + Math.floor(i / 3 / w);
    if (px >= pet.left - 4 && px <= pet.right + 4 && py >= pet.top - 4 && py <= pet.bottom + 4) continue;
    if (Math.abs(data[i] - bg[0]) > 2 || Math.abs(data[i + 1] - bg[1]) > 2 || Math.abs(data[i + 2] - bg[2]) > 2)
      count++;
  }
  return count;
}

const area = (r) => Math.round(r.width * r.height);

async function showBubble(host, text) {
  await host.evaluate(`setTimeout(() => {
      document.getElementById('speech-text').textContent = ${JSON.stringify(text)};
      document.getElementById('speech-bubble').classList.remove('hidden');
    }, 50); return null;`);
  await sleep(1000);
  return rectOf(host, '#speech-bubble');
}

async function openSettings(desktop, host) {
  const head = await host.evaluate('const p = window.__pet.getHeadWorldPos(); return { x: p.x, y: p.y };');
  await desktop.x('xdotool', 'mousemove', String(Math.round(head.x)), String(Math.round(head.y)));
  await waitFor(
    () => host.evaluate("return document.getElementById('dock-bar').classList.contains('visible')"),
    'the dock',
  );
  await sleep(500);
  await clickElement(desktop, host, 'btn-settings');
  await waitFor(
    () => host.evaluate("return !document.getElementById('panel-settings').classList.contains('hidden')"),
    'the panel to open',
  );
  await desktop.x('xdotool', 'mousemove', '3', '3');
  await sleep(1500); // the dock goes
  return rectOf(host, '#panel-settings');
}

for (const [name, env] of [
  ['the window over the work area', { TAFU_TEST_WINDOW_FOLLOWS: '0' }],
  ['the window that follows the pet', { TAFU_TEST_WINDOW_FOLLOWS: '1' }],
]) {
  test(`a bubble, a panel and a walk leave nothing behind on ${name}`, async () => {
    const { desktop, host } = await petOn(env);
    const tag = env.TAFU_TEST_WINDOW_FOLLOWS === '1' ? 'follow' : 'work-area';

    // A long line, its bubble's soft shadow over the desktop, then a shorter one, then none.
    const long = await showBubble(host, '测试：这一行字很长，气泡也很宽，它的影子落在桌面上');
    const shown = await leftBehind(desktop, host, long);
    assert.ok(shown > 0.5 * area(long), `the bubble shows (${shown} of ${area(long)} pixels)`);
    await showBubble(host, '短');
    await host.evaluate(
      `setTimeout(() => document.getElementById('speech-bubble').classList.add('hidden'), 50); return null;`,
    );
    await sleep(1000);
    await keepShot(desktop, `${tag}-bubble-gone`);
    const bubbleBand = {
      ...long,
      left: long.left - 12,
      top: long.top - 12,
      width: long.width + 24,
      height: long.height + 24,
    };
    assert.equal(await leftBehind(desktop, host, bubbleBand), 0, 'the bubble and its shadow leave nothing behind');

    // The settings panel, opened by real clicks through the dock, and closed.
    const panel = await openSettings(desktop, host);
    const panelShown = await leftBehind(desktop, host, panel);
    assert.ok(panelShown > 0.8 * area(panel), `the panel shows (${panelShown} of ${area(panel)} pixels)`);
    await host.evaluate("document.querySelector('#panel-settings .panel-close').click(); return null;");
    await sleep(1200);
    await keepShot(desktop, `${tag}-panel-gone`);
    const panelBand = {
      left: panel.left - 24,
      top: panel.top - 24,
      width: panel.width + 48,
      height: panel.height + 48,
    };
    assert.equal(await leftBehind(desktop, host, panelBand), 0, 'the panel and its shadow leave nothing behind');

    // A walk along the bottom edge: every place the pet passed through, but where it stands now.
    await host.evaluate(`const pet = window.__pet;
      window.__walked = [];
      pet.setPatrolMode('bottom');
      window.__walk = setInterval(() => {
        if (!pet.isWalking) pet.walkTimer = 0;
        const b = pet.paintBox;
        window.__walked.push([b.left, b.top, b.right, b.bottom]);
      }, 100);
      return null;`);
    await sleep(5000);
    const walked = await host.evaluate(`clearInterval(window.__walk); window.__pet.setPatrolMode('stay');
      const w = window.__walked;
      return { left: Math.min(...w.map((b) => b[0])), top: Math.min(...w.map((b) => b[1])),
        right: Math.max(...w.map((b) => b[2])), bottom: Math.max(...w.map((b) => b[3])) };`);
    await waitFor(() => host.evaluate('return !window.__pet.isWalking'), 'the pet to stop');
    await sleep(1200);
    await keepShot(desktop, `${tag}-walked`);
    const path = {
      left: walked.left,
      top: walked.top,
      width: walked.right - walked.left,
      height: walked.bottom - walked.top,
    };
    assert.ok(path.width > 100, `the pet walked (${JSON.stringify(walked)})`);
    assert.equal(await leftBehind(desktop, host, path), 0, 'the walk leaves nothing behind');
  });
}

/**
 * The standing pet, a bubble and the open settings panel as the path `path` draws them, each cropped
 * to its box. The pet holds still: its step is switched off, its clock and blink set, so that both
 * paths draw the same frame.
 */
async function scenesOn(path, pose) {
  const { desktop, host } = await petOn({ TAFU_TEST_WINDOW_FOLLOWS: '0', TAFU_TEST_FRAME_PATH: path });
  // The pet's plain fields (numbers, flags, arrays of them: where it stands, its springs, its
  // tentacles) from the first run, so that the second draws the same frame.
  const held = await host.evaluate(`const pet = window.__pet;
    pet.update = () => {};
    const pose = ${JSON.stringify(pose ?? null)};
    if (pose) for (const [k, v] of Object.entries(pose)) pet[k] = v;
    pet.time = 0; pet.blinkTimer = 100;
    const plain = (v) => v === null || ['number', 'boolean', 'string'].includes(typeof v) ||
      (Array.isArray(v) && v.every(plain)) ||
      (typeof v === 'object' && Object.getPrototypeOf(v) === Object.prototype && Object.values(v).every(plain));
    return Object.fromEntries(Object.entries(pet).filter(([, v]) => v !== pet.paintBox && v !== pet.canvasPlace && plain(v)));`);
  await sleep(1000);
  const box = await petBox(host);
  const scenes = {};
  scenes.pet = await screenRect(desktop, {
    left: box.left - 4,
    top: box.top - 4,
    width: box.right - box.left + 8,
    height: box.bottom - box.top + 8,
  });
  await keepShot(desktop, `${path}-pet`);
  await host.evaluate('delete window.__pet.update; return null;');
  scenes.bubble = await screenRect(desktop, await showBubble(host, '测试：两条路画出同一个气泡'));
  await keepShot(desktop, `${path}-bubble`);
  await host.evaluate("document.getElementById('speech-bubble').classList.add('hidden'); return null;");
  await sleep(1000);
  scenes.panel = await screenRect(desktop, await openSettings(desktop, host));
  await keepShot(desktop, `${path}-panel`);
  return { scenes, held };
}

/**
 * Of two crops of one scene, the share of pixels of `a` whose colour lies outside the range of
 * colours around the same place in `b` (two pixels each way): an edge that falls a fraction of a
 * pixel elsewhere blends its two sides otherwise, a flaw of drawing shows a colour not there at all.
 */
function differing(a, b) {
  assert.ok(Math.abs(a.w - b.w) <= 2 && Math.abs(a.h - b.h) <= 2, 'the scene has the same size on both paths');
  const [w, h] = [Math.min(a.w, b.w), Math.min(a.h, b.h)];
  let count = 0;
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = 3 * (y * a.w + x);
      const low = [255, 255, 255];
      const high = [0, 0, 0];
      for (let v = Math.max(0, y - 2); v <= Math.min(h - 1, y + 2); v++)
        for (let u = Math.max(0, x - 2); u <= Math.min(w - 1, x + 2); u++)
          for (let c = 0; c < 3; c++) {
            const value = b.data[3 * (v * b.w + u) + c];
            low[c] = Math.min(low[c], value);
            high[c] = Math.max(high[c], value);
          }
      if ([0, 1, 2].some((c) => a.data[i + c] < low[c] - 12 || a.data[i + c] > high[c] + 12)) count++;
    }
  return count / (w * h);
}

test("the processor's frame path draws the pet, a bubble and a panel as the GPU path does", async () => {
  const { scenes: gpu, held } = await scenesOn('gpu');
  const { scenes: processor } = await scenesOn('processor', held);
  for (const scene of ['pet', 'bubble', 'panel']) {
    const share = Math.max(differing(gpu[scene], processor[scene]), differing(processor[scene], gpu[scene]));
    assert.ok(share < 0.01, `${scene}: ${(share * 100).toFixed(2)} % of its pixels differ`);
  }
});

// Hidden long enough, the web view lets its picture go; shown again, it must show the pet and what
// stood beside it, though nothing of that changed meanwhile.
test('a pet hidden from the tray and shown again shows whole, with its bubble', async () => {
  await stopRunning(); // the tray watcher must meet this host's item alone
  const watcher = await startTrayWatcher();
  try {
    const { desktop, host } = await petOn({ TAFU_TEST_WINDOW_FOLLOWS: '0' });
    await watcher.oneItem(host);
    const bubble = await showBubble(host, '测试：藏起来再出来');
    const pet = await petBox(host);
    const petRect = { left: pet.left, top: pet.top, width: pet.right - pet.left, height: pet.bottom - pet.top };
    const shown = { bubble: await leftBehind(desktop, host, bubble), pet: await drawnIn(desktop, petRect) };
    const client = await host.windowId();
    const mapState = async () => /Map State: (\w+)/.exec(await desktop.x('xwininfo', '-id', client))[1];
    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState()) === 'IsUnMapped', 'the window to hide');
    await sleep(3500);
    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState()) === 'IsViewable', 'the window to show');
    await sleep(1500);
    await keepShot(desktop, 'shown-again');
    // Where they are now: the page may have moved them a little meanwhile.
    const again = await leftBehind(desktop, host, await rectOf(host, '#speech-bubble'));
    assert.ok(again > 0.9 * shown.bubble, `the bubble shows again (${again} of ${shown.bubble} pixels)`);
    const now = await petBox(host);
    const petAgain = await drawnIn(desktop, {
      left: now.left,
      top: now.top,
      width: now.right - now.left,
      height: now.bottom - now.top,
    });
    assert.ok(petAgain > 0.8 * shown.pet, `the pet shows again (${petAgain} of ${shown.pet} pixels)`);
  } finally {
    await watcher.stop();
  }
});

/** Pixels of `rect` on the screen that differ from the desktop's own colour. */
async function drawnIn(desktop, rect) {
  const bg = [...(await screenRect(desktop, { left: 2, top: 2, width: 1, height: 1 })).data];
  const { data } = await screenRect(desktop, rect);
  let count = 0;
  for (let i = 0; i + 2 < data.length; i += 3) if ([0, 1, 2].some((c) => Math.abs(data[i + c] - bg[c]) > 2)) count++;
  return count;
}
