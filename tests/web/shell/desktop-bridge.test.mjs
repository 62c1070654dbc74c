import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildDesktopBridge } from '../../../web/shell/desktop-bridge.js';
import { toggleDockId } from '../../../web/shell/DockBar.js';

// The host's script object: answers per command from `answers` (a value, or a function throwing or
// returning a promise), and keeps the listeners so the test can emit.
function fakeRaw(answers = {}) {
  const calls = [];
  const listeners = {};
  return {
    calls,
    emit: (event, payload) => (listeners[event] || []).forEach((h) => h({ event, payload })),
    invoke(command, args) {
      calls.push([command, args]);
      const a = answers[command];
      return typeof a === 'function' ? a(args) : Promise.resolve(a ?? null);
    },
    listen(event, handler) {
      (listeners[event] ||= []).push(handler);
      return () => {};
    },
  };
}

test('no bridge object without both invoke and listen', () => {
  assert.equal(buildDesktopBridge(undefined), null);
  assert.equal(buildDesktopBridge({ invoke() {} }), null);
  assert.equal(buildDesktopBridge({ listen() {} }), null);
});

test('the platform is the one the host names; a host that names none is the Windows host', () => {
  assert.equal(buildDesktopBridge({ ...fakeRaw({}), platform: 'linux' }).platform, 'linux');
  assert.equal(buildDesktopBridge({ ...fakeRaw({}), platform: '' }).platform, 'windows');
});

test('commands go out with their argument records', async () => {
  const raw = fakeRaw({ http_request: { ok: true, status: 200, text: 'hi\n', error: '' } });
  const d = buildDesktopBridge(raw);
  assert.equal(d.platform, 'windows');
  d.setIgnoreMouse(1);
  d.setIgnoreMouse(true);
  d.setWindowPerch('yes');
  d.setKeyboardWanted(true);
  d.setKeyboardWanted('yes');
  d.setInputRegion([[1, 2, 3, 4]]);
  d.setInputRegion('all');
  d.pickFilesToEat();
  d.quitApp();
  d.writeSecret('aiApiKey', 'k');
  const answer = await d.httpRequest({ url: 'https://example.test/', reqId: 7, timeout: 5 });
  assert.deepEqual(answer, { ok: true, status: 200, text: 'hi\n', error: '' });
  await d.httpRequest({ url: 'u', method: 'POST', headers: { a: 'b' }, body: '{}' });
  assert.deepEqual(raw.calls, [
    ['set_ignore_mouse', { ignore: false }],
    ['set_ignore_mouse', { ignore: true }],
    ['set_window_perch', { enabled: false }],
    ['set_keyboard_wanted', { wanted: true }],
    ['set_keyboard_wanted', { wanted: false }],
    ['set_input_region', { rects: [[1, 2, 3, 4]] }],
    ['set_input_region', { rects: [] }],
    ['pick_files_to_eat', {}],
    ['quit_app', {}],
    ['write_secret', { name: 'aiApiKey', value: 'k' }],
    ['http_request', { url: 'https://example.test/', method: 'GET', headers: {}, body: null }],
    ['http_request', { url: 'u', method: 'POST', headers: { a: 'b' }, body: '{}' }],
  ]);
});

test('failures come back as the documented records, or are swallowed', async () => {
  const reject = () => Promise.reject('boom');
  const raw = fakeRaw({
    http_request: reject,
    self_update_support: reject,
    sync_feishu_caldav: reject,
    read_secret: reject,
    write_secret: reject,
    set_ignore_mouse: reject,
    quit_app: () => {
      throw new Error('sync throw');
    },
    perform_self_update: () => Promise.reject('下载失败'),
  });
  const d = buildDesktopBridge(raw);
  assert.deepEqual(await d.httpRequest({ url: 'x' }), { ok: false, status: 0, text: '', error: 'boom' });
  assert.deepEqual(await d.syncFeishuCaldav('u', 'p'), { ics: '', error: '同步失败' });
  await assert.rejects(d.readSecret('aiApiKey'), { message: 'boom' }, 'a failed read is not taken for no key');
  assert.equal(await d.selfUpdateSupport(), null, 'a host that cannot say answers null');
  assert.equal(await d.writeSecret('aiApiKey', 'v'), 'boom', 'a refused write answers why, for the user to hear');
  await d.setIgnoreMouse(true);
  await d.quitApp();
  await assert.rejects(
    d.performSelfUpdate('https://x/setup.exe'),
    (e) => e === '下载失败',
    'update failures reach the caller',
  );
});

test('readSecret answers the stored text, "" for nothing stored', async () => {
  const stored = { aiApiKey: 'sk-1', feishuCaldavPass: null };
  const d = buildDesktopBridge(fakeRaw({ read_secret: ({ name }) => Promise.resolve(stored[name]) }));
  assert.equal(await d.readSecret('aiApiKey'), 'sk-1');
  assert.equal(await d.readSecret('feishuCaldavPass'), '');
});

test('events reach their subscribers with the payload', () => {
  const raw = fakeRaw();
  const d = buildDesktopBridge(raw);
  const seen = [];
  d.onTrayAction((p) => seen.push(['tray', p]));
  d.onActiveWindow((p) => seen.push(['window', p]));
  d.onFilesEaten((p) => seen.push(['eaten', p]));
  d.onTrayAction('not a function');
  raw.emit('tafu:tray-action', 'reset-pos');
  raw.emit('tafu:active-window', { appName: 'win-42', x: 1, y: 2, width: 3, height: 4 });
  raw.emit('tafu:files-eaten', { count: 2, firstName: 'a.txt' });
  assert.deepEqual(seen, [
    ['tray', 'reset-pos'],
    ['window', { appName: 'win-42', x: 1, y: 2, width: 3, height: 4 }],
    ['eaten', { count: 2, firstName: 'a.txt' }],
  ]);
});

test('the dock list: add appends, remove removes, the last id stays', () => {
  const list = ['settings'];
  assert.equal(toggleDockId(list, 'settings'), false);
  assert.deepEqual(list, ['settings']);
  assert.equal(toggleDockId(list, 'noise'), true);
  assert.equal(toggleDockId(list, 'chat'), true);
  assert.deepEqual(list, ['settings', 'noise', 'chat'], 'appended in click order');
  assert.equal(toggleDockId(list, 'settings'), true);
  assert.deepEqual(list, ['noise', 'chat']);
});
