import { test } from 'node:test';
import assert from 'node:assert/strict';
import { compareSemver, startUpdateChecker } from '../../../web/assistant/update.js';
import { fakeApp } from './fakes.mjs';

const SITE = 'https://site.test/version.json';
const MIRROR = 'https://mirror.test/version.json';
const settings = {
  TAFU_VERSION: '1.3.0',
  UPDATE_MANIFEST_URLS: [SITE, MIRROR],
  PRODUCT_SITE_URL: 'https://site.test',
};

// The card, its buttons and the menu row, as far as the checker touches them.
function fakeNode(id) {
  const classes = new Set(id === 'update-hud' || id === 'ctx-update-btn' || id === 'voice-hud' ? ['hidden'] : []);
  const node = {
    id,
    textContent: '',
    disabled: false,
    listeners: [],
    classList: {
      add: (c) => classes.add(c),
      remove: (c) => classes.delete(c),
      contains: (c) => classes.has(c),
      toggle: (c, on) => (on ? classes.add(c) : classes.delete(c)),
    },
    addEventListener: (type, fn) => node.listeners.push(fn),
    click: () => node.listeners.forEach((fn) => fn()),
    querySelector: (sel) => (sel === '.menu-label' ? node.label : null),
  };
  if (id === 'ctx-update-btn') node.label = { textContent: '更新到 v' };
  return node;
}

const IDS = [
  'update-hud',
  'update-hud-title',
  'update-hud-text',
  'update-hud-notes',
  'btn-update-now',
  'btn-update-later',
  'ctx-update-btn',
  'voice-hud',
];

/**
 * A started checker with a fake clock and fake HTTP: `answers[url]` is the manifest text of that
 * address (null: unreachable). `bridge`: the bridge object, or none (browser preview).
 */
function setup({ answers = {}, bridge = null, chatOpen = false } = {}) {
  const elements = new Map(IDS.map((id) => [id, fakeNode(id)]));
  const app = fakeApp({ now: Date.UTC(2026, 11, 14, 9), elements });
  const requests = [];
  const opened = [];
  app.bridge = bridge;
  app.win = { open: (url, target) => opened.push([url, target]) };
  app.panels = { isOpen: (id) => id === 'panel-chat' && chatOpen };
  app.closeAllOverlaysExcept = () => {};
  app.positionSmallHudBesidePet = () => {};
  app.syncUiPause = () => {};
  app.pet.jiggles = [];
  app.pet.jiggle = (s) => app.pet.jiggles.push(s);
  const request = async (url, options) => {
    requests.push({ url, options });
    const base = url.split('?')[0];
    const text = answers[base];
    if (text === null || text === undefined) return { ok: false, status: 0, text: '', error: 'unreachable' };
    return { ok: true, status: 200, text, error: '' };
  };
  const updater = startUpdateChecker(app, { request, setting: (name) => settings[name] });
  const el = (id) => elements.get(id);
  const shown = (id) => !el(id).classList.contains('hidden');
  // Runs the timers of `ms` and lets the checks' answers arrive.
  const advance = async (ms) => {
    app.clock.advance(ms);
    for (let i = 0; i < 10; i++) await Promise.resolve();
  };
  return { app, updater, requests, opened, el, shown, advance, answers };
}

const manifest = (version, extra = {}) => JSON.stringify({ version, ...extra });

test('versions compare part by part; a leading v, a missing part and trailing text do not count', () => {
  const cases = [
    ['v1.3.0', '1.3.0', 0],
    ['1.3', '1.3.0', 0],
    ['1.3.1', '1.3.0', 1],
    ['1.4', '1.3.0', 1],
    ['1.2.9', '1.3.0', -1],
    ['1.3.1-beta', '1.3.0', 1],
    ['V2', '1.99.99', 1],
    ['x.1', '0.1', 0],
    ['1.10', '1.9', 1],
  ];
  for (const [a, b, expected] of cases) {
    assert.equal(compareSemver(a, b), expected, `compareSemver(${a}, ${b})`);
    assert.equal(compareSemver(b, a), -expected || 0, `compareSemver(${b}, ${a})`);
  }
});

test('the published version decides the menu entry and the card, shown without a doubled v', async () => {
  const cases = [
    { version: 'v1.3.0', offered: false },
    { version: '1.3.1', offered: true, label: '更新到 v1.3.1' },
    { version: 'v1.4', offered: true, label: '更新到 v1.4' },
    { version: '1.2.9', offered: false },
  ];
  for (const c of cases) {
    const t = setup({ answers: { [SITE]: manifest(c.version, { notes: '<b>修好了</b>' }) } });
    await t.advance(10000);
    assert.equal(t.shown('ctx-update-btn'), c.offered, `${c.version}: menu entry`);
    assert.equal(t.shown('update-hud'), c.offered, `${c.version}: card`);
    if (!c.offered) continue;
    assert.equal(t.el('ctx-update-btn').label.textContent, c.label);
    assert.equal(t.el('update-hud-title').textContent, '塔芙' + c.label.slice(3));
    assert.equal(t.el('update-hud-notes').textContent, '<b>修好了</b>', 'notes are set as text');
    assert.deepEqual(t.app.pet.jiggles, [0.14], 'the automatic offer jiggles the pet');
    assert.equal(t.app.said.at(-1).kind, 'reminder');
  }
});

test('a later check that finds nothing newer hides the entry again', async () => {
  const t = setup({ answers: { [SITE]: manifest('1.3.1') } });
  await t.advance(10000);
  assert.ok(t.shown('ctx-update-btn'));
  t.answers[SITE] = manifest('1.2.9');
  await t.advance(60 * 60000);
  assert.ok(!t.shown('ctx-update-btn'), 'an older published version hides the entry');
});

test('the mirror is asked only when the site gave no usable manifest', async () => {
  const cases = [
    { name: 'site unreachable', site: null, mirrorAsked: true },
    { name: 'site not JSON', site: '<html>502</html>', mirrorAsked: true },
    { name: 'site without a version', site: '{"notes":"x"}', mirrorAsked: true },
    { name: 'site empty', site: '', mirrorAsked: true },
    { name: 'site names an older version', site: manifest('1.0.0'), mirrorAsked: false },
  ];
  for (const c of cases) {
    const t = setup({ answers: { [SITE]: c.site, [MIRROR]: manifest('1.5.0') } });
    await t.advance(10000);
    const asked = t.requests.map((r) => r.url.split('?')[0]);
    assert.deepEqual(asked, c.mirrorAsked ? [SITE, MIRROR] : [SITE], c.name);
    assert.equal(t.shown('ctx-update-btn'), c.mirrorAsked, `${c.name}: the mirror's newer version is offered`);
    assert.match(t.requests[0].url, /\?t=\d+$/, 'no cache answers');
    assert.equal(t.requests[0].options.timeoutMs, 7000);
  }
});

test('checks run 10 s after start and then every hour', async () => {
  const t = setup({ answers: { [SITE]: manifest('1.3.0') } });
  await t.advance(9999);
  assert.equal(t.requests.length, 0);
  await t.advance(1);
  assert.equal(t.requests.length, 1);
  await t.advance(60 * 60000 - 1);
  assert.equal(t.requests.length, 1);
  await t.advance(1);
  assert.equal(t.requests.length, 2);
});

test('later: the card hides for an hour, a check meanwhile updates only the entry, then the card returns', async () => {
  const t = setup({ answers: { [SITE]: manifest('1.3.1') } });
  await t.advance(10000);
  t.el('btn-update-later').click();
  assert.ok(!t.shown('update-hud'));
  assert.match(t.app.said.at(-1).text, /一小时后我再问你/);
  t.answers[SITE] = manifest('1.3.2');
  await t.advance(30 * 60000);
  await t.updater.checkForTafuUpdate();
  assert.ok(!t.shown('update-hud'), 'snoozed: no card');
  assert.equal(t.el('ctx-update-btn').label.textContent, '更新到 v1.3.2', 'the entry follows the check');
  await t.advance(30 * 60000);
  assert.ok(t.shown('update-hud'), 'the hour is over: the card is back');
  assert.equal(t.el('update-hud-title').textContent, '塔芙 v1.3.2');
});

test('with the chat panel open the automatic card waits; the menu entry opens it at once', async () => {
  const t = setup({ answers: { [SITE]: manifest('1.4.0') }, chatOpen: true });
  await t.advance(10000);
  assert.ok(t.shown('ctx-update-btn'));
  assert.ok(!t.shown('update-hud'), 'no automatic card over the chat');
  t.app.features.openUpdatePrompt(true);
  assert.ok(t.shown('update-hud'));
  assert.deepEqual(t.app.pet.jiggles, [], 'a manual prompt does not jiggle');
});

function fakeBridge(platform, answer, support) {
  const calls = [];
  const bridge = { platform, calls, performSelfUpdate: (url) => (calls.push(url), answer()) };
  // `support`: what the host says about updating itself, before and after each update call.
  if (support) bridge.selfUpdateSupport = async () => (typeof support === 'function' ? support(calls) : support);
  return bridge;
}

test('update now hands the installer of this platform to the host, or opens the site without one', async () => {
  const both = {
    linux: { installerUrl: 'https://dl.test/tafu.run' },
    windows: { installerUrl: 'https://dl.test/tafu.exe' },
  };
  const cases = [
    { name: 'linux host', platform: 'linux', manifest: both, url: 'https://dl.test/tafu.run' },
    { name: 'windows host', platform: 'windows', manifest: both, url: 'https://dl.test/tafu.exe' },
    { name: 'no installer for linux', platform: 'linux', manifest: { windows: both.windows }, url: null },
    { name: 'browser preview', platform: null, manifest: both, url: null },
  ];
  for (const c of cases) {
    const bridge = c.platform ? fakeBridge(c.platform, () => new Promise(() => {})) : null;
    const t = setup({ answers: { [SITE]: manifest('1.4.0', c.manifest) }, bridge });
    await t.advance(10000);
    t.el('btn-update-now').click();
    if (c.url) {
      assert.deepEqual(bridge.calls, [c.url], c.name);
      assert.equal(t.el('btn-update-now').textContent, '正在更新…');
      assert.ok(t.el('btn-update-now').disabled && t.el('btn-update-later').disabled, `${c.name}: buttons locked`);
      t.el('btn-update-now').click();
      assert.equal(bridge.calls.length, 1, `${c.name}: one update at a time`);
    } else {
      assert.deepEqual(t.opened, [['https://site.test', '_blank']], c.name);
      assert.ok(!t.shown('update-hud'), `${c.name}: card hidden`);
      if (bridge) assert.deepEqual(bridge.calls, []);
    }
  }
});

test("a failed update from a host that cannot say more shows the host's message and offers a retry", async () => {
  const packaged = '这个版本由系统软件包管理，请通过系统更新升级塔芙～';
  const cases = [
    {
      name: 'refused unsigned',
      answer: () => Promise.reject('下载或启动更新包失败，请访问 site.test 手动下载～'),
      notes: '下载或启动更新包失败，请访问 site.test 手动下载～',
    },
    { name: 'package managed', answer: () => Promise.reject(packaged), notes: packaged },
    {
      name: 'rejected without a message',
      answer: () => Promise.reject(undefined),
      notes: '下载失败，请检查网络或访问 https://site.test～',
    },
    { name: 'another result text', answer: () => Promise.resolve('磁盘满了'), notes: '磁盘满了' },
    {
      name: 'an empty result',
      answer: () => Promise.resolve(''),
      notes: '更新失败，请稍后重试～',
      said: '更新失败，可以稍后重试或去官网下载～',
    },
  ];
  for (const c of cases) {
    const bridge = fakeBridge('linux', c.answer);
    const t = setup({
      answers: { [SITE]: manifest('1.4.0', { linux: { installerUrl: 'https://dl.test/t.run' } }) },
      bridge,
    });
    await t.advance(10000);
    t.el('btn-update-now').click();
    await t.advance(0);
    assert.equal(t.el('update-hud-notes').textContent, c.notes, c.name);
    assert.equal(t.app.said.at(-1).text, c.said || c.notes, `${c.name}: spoken`);
    assert.equal(t.el('btn-update-now').textContent, '重试更新', c.name);
    assert.ok(!t.el('btn-update-now').disabled && !t.el('btn-update-later').disabled, `${c.name}: unlocked`);
    t.el('btn-update-now').click();
    assert.equal(bridge.calls.length, 2, `${c.name}: the retry goes out`);
  }
});

test('where the host cannot update itself, the card says how to update and offers no button it would refuse', async () => {
  const packaged = '这个版本由系统软件包管理，请通过系统更新升级塔芙～';
  const noKey = '这个版本没有内置更新公钥，核验不了更新包，请到 site.test 下载新版～';
  const cases = [
    {
      name: 'the system package',
      support: { able: false, how: 'system', reason: packaged, retryHelps: true },
      text: '塔芙 v1.4.0 发布啦！' + packaged,
      now: null,
      later: '知道了',
    },
    {
      name: 'built without a key',
      support: { able: false, how: 'download', reason: noKey, retryHelps: true },
      text: '塔芙 v1.4.0 发布啦！' + noKey,
      now: '去官网下载',
      later: '稍后再说',
    },
    {
      name: 'a host that can',
      support: { able: true, how: '', reason: '', retryHelps: true },
      text: '塔芙升级到 v1.4.0 啦，需要现在更新吗？',
      now: '立即更新',
      later: '稍后再说',
    },
  ];
  for (const c of cases) {
    const bridge = fakeBridge('linux', () => new Promise(() => {}), c.support);
    const t = setup({
      answers: { [SITE]: manifest('1.4.0', { linux: { installerUrl: 'https://dl.test/t.run' } }) },
      bridge,
    });
    await t.advance(10000);
    assert.ok(t.shown('update-hud'), `${c.name}: the card is offered`);
    assert.equal(t.el('update-hud-text').textContent, c.text, c.name);
    assert.equal(t.app.said.at(-1).text, c.text, `${c.name}: spoken`);
    assert.equal(t.shown('btn-update-now'), c.now !== null, `${c.name}: the update button`);
    if (c.now) assert.equal(t.el('btn-update-now').textContent, c.now, c.name);
    assert.equal(t.el('btn-update-later').textContent, c.later, c.name);
    if (c.now === '去官网下载') {
      t.el('btn-update-now').click();
      assert.deepEqual(t.opened, [['https://site.test', '_blank']], `${c.name}: the download page`);
      assert.deepEqual(bridge.calls, [], `${c.name}: nothing is asked of the host`);
    }
    if (c.now === null) {
      t.app.features.triggerSelfUpdateNow();
      assert.deepEqual(bridge.calls, [], `${c.name}: nothing is asked of the host`);
      const said = t.app.said.length;
      t.el('btn-update-later').click();
      assert.ok(!t.shown('update-hud'), `${c.name}: 知道了 closes the card`);
      assert.equal(t.app.said.length, said, `${c.name}: without promising to ask again`);
    }
    // The menu entry opens the same card.
    t.app.features.openUpdatePrompt(true);
    assert.equal(t.shown('btn-update-now'), c.now !== null, `${c.name}: the manual card alike`);
  }
});

test("each refusal shows the host's own reason; a retry is offered only where it may help", async () => {
  const cases = [
    {
      name: 'too old',
      reason: '更新包签名写的版本不比现在的 v1.3.0 新，塔芙没有装回旧版，请到 site.test 看看～',
      after: { able: true, how: '', reason: '', retryHelps: false },
      now: '去官网下载',
    },
    {
      name: 'unsigned',
      reason: '更新包没有有效的发布者签名，塔芙没有安装它，请到 site.test 下载新版～',
      after: { able: true, how: '', reason: '', retryHelps: false },
      now: '去官网下载',
    },
    {
      name: 'no network',
      reason: '下载更新包失败，请检查网络后重试，或到 site.test 手动下载～',
      after: { able: true, how: '', reason: '', retryHelps: true },
      now: '重试更新',
    },
    {
      name: 'the system took over meanwhile',
      reason: '这个版本由系统软件包管理，请通过系统更新升级塔芙～',
      after: {
        able: false,
        how: 'system',
        reason: '这个版本由系统软件包管理，请通过系统更新升级塔芙～',
        retryHelps: false,
      },
      now: null,
    },
  ];
  for (const c of cases) {
    const before = { able: true, how: '', reason: '', retryHelps: true };
    const bridge = fakeBridge(
      'linux',
      () => Promise.reject(c.reason),
      (calls) => (calls.length ? c.after : before),
    );
    const t = setup({
      answers: { [SITE]: manifest('1.4.0', { linux: { installerUrl: 'https://dl.test/t.run' } }) },
      bridge,
    });
    await t.advance(10000);
    t.el('btn-update-now').click();
    await t.advance(0);
    assert.equal(t.el('update-hud-notes').textContent, c.reason, c.name);
    assert.equal(t.app.said.at(-1).text, c.reason, `${c.name}: spoken`);
    assert.equal(t.shown('btn-update-now'), c.now !== null, `${c.name}: the button`);
    if (c.now === null) continue;
    assert.equal(t.el('btn-update-now').textContent, c.now, c.name);
    assert.ok(!t.el('btn-update-now').disabled && !t.el('btn-update-later').disabled, `${c.name}: unlocked`);
    t.el('btn-update-now').click();
    assert.equal(bridge.calls.length, c.now === '重试更新' ? 2 : 1, `${c.name}: only a retry that may help goes out`);
    if (c.now === '去官网下载') assert.deepEqual(t.opened, [['https://site.test', '_blank']], c.name);
  }
});
