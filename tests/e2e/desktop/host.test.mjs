// The real host on a virtual desktop: the overlay window, click-through, transparency, the bridge,
// secrets and storage across restarts, and start-up failures.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import {
  STAGE_SIZE_SCRIPT,
  coverWorkArea,
  startDesktop,
  startHost,
  windowUnderCursor,
  frameOf,
  screenPixel,
  hostBinary,
  sleep,
  waitFor,
  windowNamed,
} from './harness.mjs';

describe('overlay window', () => {
  let desktop, host, overlay, below;
  before(async () => {
    desktop = await startDesktop({ width: 1280, height: 800 });
    // A 48 px panel along the bottom edge that reserves its strut, and a window to click through to.
    desktop.spawn('xev', ['-name', 'tafu-test-panel', '-geometry', '1280x48+0+752']);
    desktop.spawn('xev', ['-name', 'tafu-test-below', '-geometry', '400x300+100+100']);
    const panel = await windowNamed(desktop, 'tafu-test-panel');
    await desktop.x(
      'xprop',
      '-id',
      panel,
      '-f',
      '_NET_WM_STRUT_PARTIAL',
      '32c',
      '-set',
      '_NET_WM_STRUT_PARTIAL',
      '0,0,0,48,0,0,0,0,0,0,0,1279',
    );
    below = await frameOf(desktop, await windowNamed(desktop, 'tafu-test-below'));
    host = await startHost(desktop);
    overlay = await frameOf(desktop, await host.windowId());
    // These tests drive the window's input themselves, over the whole work area.
    await coverWorkArea(host);
  });
  after(async () => {
    await host?.stop();
    await desktop?.stop();
  });

  test('covers the work area above the panel when asked, kept above, off the taskbar, with an alpha visual', async () => {
    const id = await host.windowId();
    const info = await desktop.x('xwininfo', '-id', id);
    const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
    assert.deepEqual(
      [field('Absolute upper-left X'), field('Absolute upper-left Y'), field('Width'), field('Height')],
      [0, 0, 1280, 752],
      'the window stops at the top of the panel',
    );
    assert.equal(field('Depth'), 32, 'a 32-bit visual carries transparency');
    const state = await desktop.x('xprop', '-id', id, '_NET_WM_STATE');
    for (const flag of ['_NET_WM_STATE_ABOVE', '_NET_WM_STATE_SKIP_TASKBAR', '_NET_WM_STATE_SKIP_PAGER'])
      assert.ok(state.includes(flag), `_NET_WM_STATE has ${flag}: ${state}`);
    const size = await host.evaluate(STAGE_SIZE_SCRIPT);
    assert.deepEqual(size, [1280, 752], 'the page fills the window');
    assert.deepEqual(
      (await host.invoke('platform_info', {})).value.workArea,
      { x: 0, y: 0, width: 1280, height: 752 },
      'the page is told its work area',
    );
  });

  test('passes clicks through at start, takes them on request, and a bad argument changes nothing', async () => {
    assert.equal(
      await windowUnderCursor(desktop, 200, 200),
      below,
      'right after start the window below gets the click',
    );
    assert.deepEqual(await host.invoke('set_ignore_mouse', { ignore: false }), { ok: true, value: null });
    await waitFor(async () => (await windowUnderCursor(desktop, 200, 200)) === overlay, 'the overlay to take input');

    const bad = await host.invoke('set_ignore_mouse', { ignore: 1 });
    assert.equal(bad.ok, false);
    assert.equal(bad.type, 'string', 'rejections are texts');
    assert.match(bad.error, /`ignore`.*set_ignore_mouse/);
    await sleep(100);
    assert.equal(
      await windowUnderCursor(desktop, 200, 200),
      overlay,
      'a rejected command leaves click-through as it was',
    );

    await host.invoke('set_ignore_mouse', { ignore: true });
    await waitFor(async () => (await windowUnderCursor(desktop, 200, 200)) === below, 'input to pass through again');
  });

  test('is see-through wherever the page does not paint', async () => {
    // An element rather than canvas pixels: the pet's frame loop redraws the whole canvas every frame.
    await host.evaluate(`
      const square = document.createElement('div');
      square.style.cssText = 'position:fixed;left:700px;top:400px;width:40px;height:40px;background:#ff0000;z-index:60';
      document.body.appendChild(square);
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
    await waitFor(
      async () => (await screenPixel(desktop, 720, 420)).join() === '255,0,0',
      'the painted square on screen',
    );
    assert.deepEqual(await screenPixel(desktop, 200, 200), [255, 255, 255], 'the window below shows through');
  });

  test('plays sound without a gesture and keeps navigation inside the app', async () => {
    const audio = await host.evaluate(`
      const context = new AudioContext();
      await new Promise((r) => setTimeout(r, 300));
      return context.state;`);
    assert.equal(audio, 'running');
    await host.evaluate("location.href = 'file:///etc/hostname'; window.open('https://127.0.0.1:9/'); return null");
    await sleep(500);
    assert.equal(await host.evaluate('return location.href'), 'tafu://app/index.html');
    assert.equal(await host.evaluate('return typeof window.__TAFU_BRIDGE__.invoke'), 'function');
  });

  test('the page may use the microphone', async () => {
    const tracks = await host.evaluate(`
      const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
      const kinds = stream.getTracks().map((t) => t.kind);
      stream.getTracks().forEach((t) => t.stop());
      return kinds;`);
    assert.deepEqual(tracks, ['audio']);
  });

  test('survives 10,000 random commands, rejecting each bad one with a text', async () => {
    const result = await host.evaluate(
      `
      let seed = 20261213;
      const rand = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 4294967296);
      const pick = (list) => list[Math.floor(rand() * list.length)];
      const names = ['set_ignore_mouse', 'set_window_perch', 'http_request', 'sync_feishu_caldav',
        'perform_self_update', 'read_secret', 'write_secret', 'quit_app', 'pick_files_to_eat',
        'Set_Ignore_Mouse', 'quit_app ', '', 'eval', '__proto__', 'constructor', 'toString', '\\u0000', '塔芙'];
      const keys = ['ignore', 'enabled', 'url', 'method', 'headers', 'body', 'user', 'pass', 'name', 'value', 'reqId', '__proto__', ''];
      const value = (depth) => {
        switch (Math.floor(rand() * 9)) {
          case 0: return null;
          case 1: return rand() < 0.5;
          case 2: return (rand() - 0.5) * 10 ** Math.floor(rand() * 30);
          case 3: return pick(['', 'aiApiKey', 'feishuCaldavPass', 'GET', 'x'.repeat(5000), '\\u0000\\ud800', '"\\'\\\\\`$\\n']);
          case 4: return String.fromCharCode(...Array.from({ length: 12 }, () => Math.floor(rand() * 0xffff)));
          case 5: return depth > 2 ? [] : Array.from({ length: Math.floor(rand() * 4) }, () => value(depth + 1));
          default: return depth > 2 ? {} : record(depth + 1);
        }
      };
      const record = (depth) => {
        const out = {};
        for (let i = Math.floor(rand() * 5); i > 0; i--) out[pick(keys)] = value(depth);
        return out;
      };
      let resolved = 0, rejected = 0, nonText = 0;
      const calls = [];
      for (let i = 0; i < 10000; i++) {
        let command = pick(names);
        let args = rand() < 0.1 ? value(0) : record(0);
        // Half the calls start from a well-typed record, some with one member spoiled.
        if (rand() < 0.5) {
          const valid = {
            set_ignore_mouse: { ignore: rand() < 0.5 },
            set_window_perch: { enabled: rand() < 0.5 },
            read_secret: { name: pick(['aiApiKey', 'feishuCaldavPass', 'other']) },
            write_secret: { name: pick(['aiApiKey', 'feishuCaldavPass']), value: pick(['', 'k-' + i, '密钥']) },
            http_request: { method: pick(['GET', 'post', 'BAD METHOD']), headers: { a: 'b' }, body: pick([null, 'x']) },
          }[command];
          if (valid) args = rand() < 0.3 ? { ...valid, [pick(keys)]: value(0) } : { ...valid, reqId: i };
        }
        // Keep the fuzz on this desktop: no quitting, no dialogs, no downloads, no outside traffic.
        if (command === 'quit_app' || command === 'pick_files_to_eat') command += '?';
        if (command === 'sync_feishu_caldav' || command === 'perform_self_update') args = { ...args, url: 0, pass: 0 };
        if (command === 'http_request' && args && typeof args === 'object') args = { ...args, url: 'http://127.0.0.1:9/' };
        calls.push(window.__TAFU_BRIDGE__.invoke(command, args).then(
          () => resolved++,
          (e) => { rejected++; if (typeof e !== 'string' || !e) nonText++; }));
        if (calls.length >= 200) await Promise.all(calls.splice(0));
      }
      await Promise.all(calls);
      await window.__TAFU_BRIDGE__.invoke('set_ignore_mouse', { ignore: true });
      return { resolved, rejected, nonText };`,
      180000,
    );
    assert.equal(result.resolved + result.rejected, 10000, 'every command settled');
    assert.equal(result.nonText, 0, 'every rejection is a non-empty text');
    assert.ok(result.rejected > 3000 && result.resolved > 300, `both outcomes occur: ${JSON.stringify(result)}`);
    assert.equal(host.child.exitCode, null, 'the host is still running');
    assert.equal(await host.evaluate('return 6 * 7'), 42);
  });

  test('quit_app ends the program with status 0', async () => {
    host.evaluate("window.__TAFU_BRIDGE__.invoke('quit_app', {}); return null").catch(() => {});
    assert.deepEqual(await host.exited, { code: 0, signal: null });
  });
});

describe('saved state', () => {
  let desktop;
  before(async () => {
    desktop = await startDesktop();
  });
  after(() => desktop?.stop());

  test('hostile raw messages and oversized secrets are refused with a text and the host lives', async () => {
    const host = await startHost(desktop);
    // Posted straight to the message handler, past invoke: the answer envelope as text.
    const post = (build) =>
      host.evaluate(
        `const message = (${build})();
         const answer = await window.webkit.messageHandlers.tafuBridge.postMessage(message);
         return JSON.parse(answer);`,
        60000,
      );
    const deep = await post(
      `() => '{"command":"set_ignore_mouse","args":{"ignore":false,"x":' + '['.repeat(50000) + ']'.repeat(50000) + '}}'`,
    );
    assert.deepEqual(deep, { ok: false, error: 'bridge message nested too deeply: more than 64 levels' });
    const huge = await post(
      `() => JSON.stringify({ command: 'write_secret', args: { name: 'aiApiKey', value: 'k'.repeat(64 * 1024 * 1024) } })`,
    );
    assert.deepEqual(huge, { ok: false, error: 'bridge message too large: more than 16 MiB' });
    const lone = await host.invoke('write_secret', { name: 'aiApiKey', value: 'a\ud800' });
    assert.equal(lone.ok, false);
    assert.match(lone.error, /`value` for command write_secret/);
    // Raw, the lone surrogate stands in the message's own text rather than as a JSON escape.
    for (const unit of ['\\ud800', '\\udfff']) {
      const raw = await post(
        `() => '{"command":"write_secret","args":{"name":"aiApiKey","value":"a' + '${unit}' + 'b"}}'`,
      );
      assert.deepEqual(
        raw,
        {
          ok: false,
          error: 'invalid argument `value` for command write_secret: the text holds a lone surrogate or invalid UTF-8',
        },
        `a raw lone ${unit} is named`,
      );
    }
    const big = await host.invoke('write_secret', { name: 'aiApiKey', value: 'k'.repeat(1024 * 1024) });
    assert.equal(big.error, 'invalid argument `value` for command write_secret: longer than 65536 bytes');
    const nul = await host.invoke('write_secret', { name: 'aiApiKey', value: 'sk-\u0000rest' });
    assert.equal(nul.error, 'invalid argument `value` for command write_secret: holds a NUL character');
    assert.equal((await host.invoke('read_secret', { name: 'aiApiKey' })).ok, true, 'the host still answers');
    assert.equal((await host.stop()).code, 0);
  });

  test('secrets and local storage survive a restart; "" deletes; unknown names are refused', async () => {
    let host = await startHost(desktop);
    // The keyring is shared with the other tests of this session: start from nothing stored.
    await host.invoke('write_secret', { name: 'aiApiKey', value: '' });
    assert.deepEqual(await host.invoke('read_secret', { name: 'aiApiKey' }), { ok: true, value: '' });
    assert.deepEqual(
      await host.invoke('write_secret', { name: 'feishuCaldavPass', value: '' }),
      { ok: true, value: null },
      'deleting a secret that was never stored succeeds',
    );
    assert.deepEqual(await host.invoke('write_secret', { name: 'aiApiKey', value: 'sk-测试-"quoted"' }), {
      ok: true,
      value: null,
    });
    assert.deepEqual(await host.invoke('write_secret', { name: 'feishuCaldavPass', value: 'p:密' }), {
      ok: true,
      value: null,
    });
    const unknown = await host.invoke('write_secret', { name: 'other', value: 'x' });
    assert.equal(unknown.ok, false);
    assert.match(unknown.error, /not a known secret/);
    await host.evaluate("localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ scale: 0.9 })); return null");
    assert.equal((await host.stop()).code, 0);

    host = await startHost(desktop);
    assert.deepEqual(await host.invoke('read_secret', { name: 'aiApiKey' }), { ok: true, value: 'sk-测试-"quoted"' });
    assert.deepEqual(await host.invoke('read_secret', { name: 'feishuCaldavPass' }), { ok: true, value: 'p:密' });
    assert.equal(await host.evaluate("return localStorage.getItem('tafu_pet_state_v3')"), '{"scale":0.9}');
    assert.deepEqual(await host.invoke('write_secret', { name: 'aiApiKey', value: '' }), { ok: true, value: null });
    assert.deepEqual(await host.invoke('read_secret', { name: 'aiApiKey' }), { ok: true, value: '' });
    assert.deepEqual(
      await host.invoke('read_secret', { name: 'feishuCaldavPass' }),
      { ok: true, value: 'p:密' },
      'deleting one secret keeps the other',
    );
    await host.stop();
  });
});

describe('the page process', () => {
  let desktop, host, overlay, below;
  before(async () => {
    desktop = await startDesktop({ width: 1280, height: 800 });
    desktop.spawn('xev', ['-name', 'tafu-test-below', '-geometry', '400x300+100+100']);
    below = await frameOf(desktop, await windowNamed(desktop, 'tafu-test-below'));
    host = await startHost(desktop);
    overlay = await frameOf(desktop, await host.windowId());
  });
  after(async () => {
    await host?.stop();
    await desktop?.stop();
  });

  // The web view's page process: a child of the host.
  const pageProcess = () =>
    readdirSync('/proc')
      .filter((entry) => /^\d+$/.test(entry))
      .find((pid) => {
        try {
          const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
          const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
          return Number(fields[1]) === host.child.pid && stat.includes('(WebKitWebProces');
        } catch {
          return false;
        }
      });
  const takeWholeWindow = async () => {
    await coverWorkArea(host);
    await host.invoke('set_ignore_mouse', { ignore: false });
    await waitFor(async () => (await windowUnderCursor(desktop, 200, 200)) === overlay, 'the overlay to take input');
  };

  test('paints on the processor where the machine has no GPU', async () => {
    const pid = await waitFor(pageProcess, 'the page process');
    const environment = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
    const gpu = existsSync('/dev/dri') && readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));
    for (const setting of ['WEBKIT_SKIA_ENABLE_CPU_RENDERING=1', 'LP_NUM_THREADS=0'])
      assert.equal(
        environment.includes(setting),
        !gpu,
        gpu ? `a machine with a GPU keeps the web view its own choice (${setting})` : `no GPU: ${setting}`,
      );
  });

  test('the page process runs the extension that hands its free heap pages back', async () => {
    const pid = await waitFor(pageProcess, 'the page process');
    const maps = () => readFileSync(`/proc/${pid}/maps`, 'utf8');
    await waitFor(
      () => maps().includes('/lib/tafu-pet/web-extensions/libtafu_page_process.so'),
      'the extension to load',
    );
  });

  test('ending unasked, it comes back with its saved state; one that keeps ending stays down and lets clicks through', async () => {
    await host.evaluate("localStorage.setItem('tafu_test_probe', 'kept'); return null;");
    for (let crash = 1; crash <= 3; crash++) {
      await takeWholeWindow();
      const pid = await waitFor(pageProcess, 'the page process');
      process.kill(Number(pid), 'SIGKILL');
      await waitFor(
        async () => (await windowUnderCursor(desktop, 200, 200)) === below,
        `clicks to pass through while the page is down (crash ${crash})`,
      );
      await waitFor(
        async () =>
          pageProcess() !== pid &&
          (await host.evaluate("return document.readyState === 'complete' && !!window.tafuDesktop", 2000)),
        `the page to come back (crash ${crash})`,
        30000,
      );
      assert.equal(await host.evaluate("return localStorage.getItem('tafu_test_probe')"), 'kept', 'saved state kept');
    }
    await takeWholeWindow();
    process.kill(Number(pageProcess()), 'SIGKILL');
    await waitFor(() => /too often/.test(host.stderr), 'the host to give up on a page that keeps ending');
    await waitFor(async () => (await windowUnderCursor(desktop, 200, 200)) === below, 'clicks to pass through');
    await sleep(1500);
    assert.equal(pageProcess(), undefined, 'no page is loaded again');
    assert.deepEqual([host.child.exitCode, host.child.signalCode], [null, null], 'the host itself goes on');
  });
});

describe('unknown app paths', () => {
  let desktop, host;
  before(async () => {
    desktop = await startDesktop();
    host = await startHost(desktop);
  });
  after(async () => {
    await host?.stop();
    await desktop?.stop();
  });

  test('show a fixed document under the page policy, where the bridge answers nothing', async () => {
    await host.evaluate("location.href = 'tafu://app/missing<img src=x onerror=alert(1)>.html'; return null");
    await waitFor(
      () => host.evaluate("return document.readyState === 'complete' && location.pathname.startsWith('/missing')"),
      'the unknown path to load',
    );
    const page = await host.evaluate(`
      const response = await fetch(location.href);
      return {
        text: document.body.textContent.trim(),
        images: document.images.length,
        status: response.status,
        policy: response.headers.get('content-security-policy'),
        bridge: typeof window.__TAFU_BRIDGE__,
      };`);
    assert.equal(page.text, '找不到这个页面。', 'the fixed document, nothing of the path in it');
    assert.equal(page.images, 0);
    assert.equal(page.status, 404);
    assert.match(page.policy ?? '', /^default-src 'self'; script-src 'self';.*object-src 'none'/, 'the page policy');
    assert.equal(page.bridge, 'undefined', 'no bridge script in it');

    const blocked = await host.evaluate(`
      const script = document.createElement('script');
      script.textContent = 'window.__ran = true';
      document.body.append(script);
      return window.__ran === true;`);
    assert.equal(blocked, false, 'the policy holds: inline script does not run');

    const raw = await host.evaluate(`
      try {
        return { answer: await window.webkit.messageHandlers.tafuBridge.postMessage(
          JSON.stringify({ command: 'read_secret', args: { name: 'aiApiKey' } })) };
      } catch (e) {
        return { refused: String(e && e.message) };
      }`);
    assert.deepEqual(raw, { refused: 'bridge refused' }, 'a raw post from it gets no answer');

    await host.evaluate("location.href = 'tafu://app/index.html'; return null");
    await waitFor(
      () => host.evaluate("return document.readyState === 'complete' && !!window.__TAFU_BRIDGE__"),
      'the app page again',
    );
    assert.deepEqual(await host.invoke('set_window_perch', { enabled: false }), { ok: true, value: null });
  });
});

describe('start-up failures', () => {
  const runHost = (env) =>
    new Promise((resolve) => {
      const child = spawn(hostBinary(), [], { env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'pipe'] });
      let stderr = '';
      child.stderr.on('data', (d) => (stderr += d));
      child.on('exit', (code) => resolve({ code, stderr }));
    });

  test('without a display it says why and exits non-zero', async () => {
    const { code, stderr } = await runHost({ DISPLAY: ':4095', WAYLAND_DISPLAY: '' });
    assert.notEqual(code, 0);
    assert.match(stderr, /^error while running Tafu pet: /m);
  });

  test('without a compositor it never shows a window, says why and exits non-zero', async () => {
    const desktop = await startDesktop({ compositor: false });
    try {
      const { code, stderr } = await runHost({ DISPLAY: desktop.display });
      assert.notEqual(code, 0);
      assert.match(stderr, /^error while running Tafu pet: .*composit/m);
    } finally {
      await desktop.stop();
    }
  });
});
