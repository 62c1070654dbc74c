// Screen switching on the real host with two monitors side by side and a panel with a strut on the
// second only; "switch-screen" from the tray alternates the window between their work areas.
// Xvfb has one RandR output, so this desktop runs Xorg with the dummy driver, which has several.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { STAGE_SIZE_SCRIPT, startHost, startSessionBus, sleep, waitFor } from './harness.mjs';
import { startTrayWatcher } from './tray-watcher.mjs';

const run = promisify(execFile);
const DUMMY_DRIVER = '/usr/lib/xorg/modules/drivers/dummy_drv.so';

const XORG_CONF = `
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2560 800
  EndSubSection
EndSection
`;

/** A desktop of two 1280 x 800 monitors, A at the origin and B to its right, as the harness's. */
async function startTwoMonitorDesktop(busEnv) {
  let n = 400 + (process.pid % 100);
  while (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) n++;
  const display = `:${n}`;
  const dir = mkdtempSync(join(tmpdir(), 'tafu-xorg-'));
  writeFileSync(join(dir, 'xorg.conf'), XORG_CONF);
  const env = { ...process.env, ...busEnv, DISPLAY: display };
  const children = [];
  const start = (cmd, args) => {
    const child = spawn(cmd, args, { env, stdio: 'ignore' });
    children.push(child);
    return child;
  };
  const desktop = {
    display,
    env,
    async x(cmd, ...args) {
      return (await run(cmd, args, { env, timeout: 20000 })).stdout;
    },
    spawn: start,
    async stop() {
      for (const child of children.reverse()) child.kill('SIGTERM');
      await sleep(300);
      rmSync(dir, { recursive: true, force: true });
    },
  };
  start('Xorg', [
    display,
    '-config',
    join(dir, 'xorg.conf'),
    '-configdir',
    join(dir, 'none'),
    '-logfile',
    join(dir, 'xorg.log'),
    '-nolisten',
    'tcp',
    '-noreset',
    '-keeptty',
    '-novtswitch',
  ]);
  await waitFor(() => existsSync(`/tmp/.X11-unix/X${n}`), 'Xorg');
  await desktop.x(
    'xrandr',
    '--newmode',
    '1280x800',
    '83.50',
    '1280',
    '1352',
    '1480',
    '1680',
    '800',
    '803',
    '809',
    '831',
    '-hsync',
    '+vsync',
  );
  for (const output of ['DUMMY0', 'DUMMY1']) await desktop.x('xrandr', '--addmode', output, '1280x800');
  await desktop.x(
    'xrandr',
    '--output',
    'DUMMY0',
    '--mode',
    '1280x800',
    '--pos',
    '0x0',
    '--primary',
    '--output',
    'DUMMY1',
    '--mode',
    '1280x800',
    '--pos',
    '1280x0',
  );
  // The driver reports DUMMY1 connected only from the next probe on; clients read the cached state.
  await desktop.x('xrandr', '--query');
  await desktop.x('xsetroot', '-solid', '#336699');
  start('openbox', []);
  await waitFor(
    async () => (await desktop.x('xprop', '-root', '_NET_SUPPORTING_WM_CHECK')).includes('window id'),
    'openbox',
  );
  start('xcompmgr', []);
  await sleep(300);
  return desktop;
}

// Xorg takes a configuration file from any path only when run as root, as CI does.
const skip =
  (!existsSync(DUMMY_DRIVER) && 'needs Xorg and its dummy driver') ||
  (process.getuid() !== 0 && 'needs root to start Xorg');

describe('screen switching', { skip }, () => {
  let bus, watcher, desktop, host, overlayId;
  before(async () => {
    // A bus of its own: the host and the tray watcher meet nothing the tests before left behind.
    bus = await startSessionBus();
    watcher = await startTrayWatcher({ env: bus.env });
    desktop = await startTwoMonitorDesktop(bus.env);
    desktop.spawn('xev', ['-name', 'tafu-test-panel', '-geometry', '1280x40+1280+760']);
    const panel = await waitFor(
      async () => (await desktop.x('xdotool', 'search', '--name', '^tafu-test-panel$')).trim(),
      'panel',
    );
    await desktop.x(
      'xprop',
      '-id',
      panel,
      '-f',
      '_NET_WM_STRUT_PARTIAL',
      '32c',
      '-set',
      '_NET_WM_STRUT_PARTIAL',
      '0,0,0,40,0,0,0,0,0,0,1280,2559',
    );
    host = await startHost(desktop);
    overlayId = await host.windowId();
    // A few round trips through the host's and the watcher's main loops: slow on a loaded machine.
    await waitFor(() => watcher.registered().length > 0, 'the tray item to register', 60000);
    await host.evaluate(`
      window.__moves = [];
      window.__tafuMovedToScreen = (x, y) => window.__moves.push([x, y]);
    `);
  });
  after(async () => {
    await host?.stop();
    await desktop?.stop();
    await watcher?.stop();
    await bus?.stop();
  });

  async function placement() {
    const info = await desktop.x('xwininfo', '-id', overlayId);
    const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
    return [field('Absolute upper-left X'), field('Absolute upper-left Y'), field('Width'), field('Height')];
  }
  const pageSize = () => host.evaluate(STAGE_SIZE_SCRIPT);

  test("starts on the primary screen, whose work area the other screen's panel does not cut", async () => {
    assert.deepEqual(await placement(), [0, 0, 1280, 800]);
  });

  test('each "switch-screen" alternates the window between the two work areas and tells the page', async () => {
    const areas = [
      [1280, 0, 1280, 760],
      [0, 0, 1280, 800],
      [1280, 0, 1280, 760],
    ];
    for (const [i, area] of areas.entries()) {
      await watcher.click('切换显示屏');
      await waitFor(async () => JSON.stringify(await placement()) === JSON.stringify(area), `the window over ${area}`);
      await waitFor(
        async () => JSON.stringify(await pageSize()) === JSON.stringify(area.slice(2)),
        'the page to fill it',
      );
      assert.deepEqual(await host.evaluate('return window.__moves'), Array(i + 1).fill([-1, -1]));
    }
  });
});
