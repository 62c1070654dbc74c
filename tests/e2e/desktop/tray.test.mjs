// The tray icon on the real host: a StatusNotifier item whose menu the tests click over D-Bus, as a
// desktop panel does; each item acts on the window and the page as it should.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop, startHost, frameOf, sleep, waitFor } from './harness.mjs';
import { startTrayWatcher } from './tray-watcher.mjs';

const QUIET_MS = 700;

describe('tray icon and menu', () => {
  let watcher, desktop, host, overlayId;
  before(async () => {
    watcher = await startTrayWatcher();
    desktop = await startDesktop({ width: 1280, height: 800 });
    host = await startHost(desktop);
    overlayId = await host.windowId();
    await watcher.oneItem(host);
    await host.evaluate(`
      const log = (window.__tray = { actions: [], hits: 0, keys: 0 });
      window.__tafuWinHitTest = () => { log.hits++; };
      window.__tafuOnGlobalKey = () => { log.keys++; };
      // These tests watch what the host does on its own: the page's input region stays out.
      if (window.tafuDesktop) window.tafuDesktop.setIgnoreMouse = window.tafuDesktop.setInputRegion = () => {};
      window.__TAFU_BRIDGE__.listen('tafu:tray-action', (e) => log.actions.push(e.payload));
    `);
  });
  after(async () => {
    await host?.stop();
    await desktop?.stop();
    await watcher?.stop();
  });

  const log = () => host.evaluate('return window.__tray');
  const mapState = async () => /Map State: (\w+)/.exec(await desktop.x('xwininfo', '-id', overlayId))[1];
  const geometry = async () => (await desktop.x('xwininfo', '-id', overlayId)).match(/-geometry (\S+)/)[1];
  // Whether the overlay takes a click at (x, y). The window manager frames it anew each time it is shown.
  async function takesInputAt(x, y) {
    await desktop.x('xdotool', 'mousemove', String(x), String(y));
    const out = await desktop.x('xdotool', 'getmouselocation', '--shell');
    return Number(/WINDOW=(\d+)/.exec(out)[1]) === (await frameOf(desktop, overlayId));
  }

  test('shows the program icon, the title and the menu items in order', async () => {
    const properties = await watcher.ask({ command: 'properties' });
    assert.equal(properties.Title, '塔芙 Tafu · Harbor Nine', 'the tooltip text, as the indicator title');
    assert.equal(properties.Status, 'Active');
    assert.ok(
      existsSync(join(properties.IconThemePath, `${properties.IconName}.svg`)),
      `the icon file: ${JSON.stringify(properties)}`,
    );
    const menu = await watcher.ask({ command: 'menu' });
    assert.deepEqual(
      menu.map((item) => (item.type === 'separator' ? '-' : item.label)),
      [
        '隐藏 / 显示塔芙',
        '召唤回底边中央',
        '切换显示屏',
        '-',
        '衣橱换装',
        '工作助手与每日战报',
        '设置',
        '-',
        '退出塔芙',
      ],
    );
    for (const item of menu) {
      assert.equal(item.enabled && item.visible, true, `${item.label} is enabled and visible`);
      assert.deepEqual([item.toggle, item.icon, item.shortcut], ['', '', false], `${item.label} is plain`);
    }
  });

  test('"toggle" hides the pet, pauses the watchers, and shows it again as it was', async () => {
    assert.deepEqual(await host.invoke('set_ignore_mouse', { ignore: false }), { ok: true, value: null });
    const before = await geometry();
    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState()) === 'IsUnMapped', 'the window to hide');
    const hits = (await log()).hits;
    for (const [x, y] of [
      [100, 100],
      [400, 300],
      [700, 500],
    ]) {
      await desktop.x('xdotool', 'mousemove', String(x), String(y));
      await sleep(100);
    }
    await sleep(QUIET_MS);
    assert.equal((await log()).hits, hits, 'no hit tests while hidden');

    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState()) === 'IsViewable', 'the window to show');
    assert.equal(await geometry(), before, 'same place and size');
    await waitFor(async () => await takesInputAt(640, 400), 'the window to take input as before hiding');
    // The cursor keeps moving: a watcher woken by motion has nothing to report for a cursor that came
    // back to where it was before hiding.
    let step = 0;
    await waitFor(async () => {
      await desktop.x('xdotool', 'mousemove', String(600 + (step++ % 2) * 20), '420');
      return (await log()).hits > hits;
    }, 'hit tests to resume');
    assert.deepEqual((await log()).actions, [], 'the page is not told');

    await host.invoke('set_ignore_mouse', { ignore: true });
    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState()) === 'IsUnMapped', 'the window to hide');
    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState()) === 'IsViewable', 'the window to show');
    await sleep(200);
    assert.equal(await takesInputAt(640, 400), false, 'click-through is kept too');
  });

  test('keys typed while the pet is hidden are dropped, never reported once it shows again', async () => {
    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState()) === 'IsUnMapped', 'the window to hide');
    const keys = (await log()).keys;
    await desktop.x('xdotool', 'type', '--delay', '5', 'typed while the pet is away '.repeat(4));
    await sleep(QUIET_MS);
    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState()) === 'IsViewable', 'the window to show');
    await sleep(QUIET_MS);
    assert.equal((await log()).keys, keys, 'nothing typed while hidden reaches the page');
    await desktop.x('xdotool', 'key', 'a');
    await waitFor(async () => (await log()).keys === keys + 1, 'the key hook for a key typed after showing');
  });

  test('"open-settings" on a hidden pet shows it, takes input at once and tells the page', async () => {
    await host.invoke('set_ignore_mouse', { ignore: true });
    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState()) === 'IsUnMapped', 'the window to hide');
    await watcher.click('设置');
    await waitFor(async () => (await mapState()) === 'IsViewable', 'the window to show');
    await waitFor(async () => (await log()).actions.includes('open-settings'), 'the tray action in the page');
    await waitFor(async () => await takesInputAt(900, 600), 'the whole window to take input');
  });

  test('the other page items emit their ids in the order chosen', async () => {
    await host.evaluate('window.__tray.actions = []');
    for (const label of ['召唤回底边中央', '衣橱换装', '工作助手与每日战报', '设置']) await watcher.click(label);
    await waitFor(async () => (await log()).actions.length === 4, 'four tray actions');
    assert.deepEqual((await log()).actions, ['reset-pos', 'open-wardrobe', 'open-assistant', 'open-settings']);
  });

  test('"switch-screen" with one screen tells the page and leaves the window where it is', async () => {
    await host.evaluate('window.__tray.actions = []');
    const before = await geometry();
    await watcher.click('切换显示屏');
    await waitFor(async () => (await log()).actions.length === 1, 'the tray action');
    assert.deepEqual((await log()).actions, ['single-screen']);
    assert.equal(await geometry(), before);
  });

  test('"quit" ends the program with status 0', async () => {
    await watcher.click('退出塔芙');
    assert.deepEqual(await host.exited, { code: 0, signal: null });
  });
});
