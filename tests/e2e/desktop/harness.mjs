// The real host on a virtual desktop: Xvfb, a window manager and a compositor, the test build of
// the host driven through its stdin control channel, and the X tools to poke at the desktop.
import { spawn, execFile } from 'node:child_process';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const run = promisify(execFile);
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** A start script that keeps the page's one pet as window.__pet (the page keeps it to itself). */
export const KEEP_PET_SCRIPT = `
  let Engine;
  Object.defineProperty(window, 'TafuPet', {
    configurable: true,
    get: () => Engine,
    set(Base) {
      Engine = class extends Base {
        constructor(...args) { super(...args); window.__pet = this; }
      };
    },
  });`;

export function hostBinary() {
  return join(root, process.env.TAFU_BUILD_DIR || 'build', 'src', 'tafu-pet-testhost');
}

/** Polls `check` until it returns a truthy value; throws `what` after `ms`. */
export async function waitFor(check, what, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch {
      // not yet
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/**
 * Starts a virtual desktop. `compositor: false` leaves the compositor out; `background` paints the
 * root window so that screenshots can tell the desktop from the pet; `serverEnv` is added to the X
 * server's environment.
 */
export async function startDesktop({
  width = 1280,
  height = 800,
  compositor = true,
  background = '#336699',
  serverEnv = {},
} = {}) {
  // Xvfb picks a free display itself and names it on stdout, so parallel runs never collide.
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'pipe', 'ignore'],
    env: { ...process.env, ...serverEnv },
  });
  const children = [xvfb];
  const stopAll = async () => {
    for (const child of [...children].reverse()) child.kill('SIGTERM');
    await sleep(100);
  };
  try {
    const n = await new Promise((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error('timed out waiting for Xvfb')), 30000);
      xvfb.stdout.on('data', (d) => {
        out += d;
        if (out.includes('\n')) (clearTimeout(timer), resolve(Number(out.trim())));
      });
      xvfb.on('exit', () => (clearTimeout(timer), reject(new Error('Xvfb exited'))));
    });
    const display = `:${n}`;
    const env = { ...process.env, DISPLAY: display };
    const start = (cmd, args) => {
      const child = spawn(cmd, args, { env, stdio: 'ignore' });
      children.push(child);
      return child;
    };
    const desktop = {
      display,
      env,
      width,
      height,
      /** Runs an X tool on this display and returns its standard output. */
      async x(cmd, ...args) {
        const encoding = cmd === 'import' ? 'buffer' : 'utf8';
        const { stdout } = await run(cmd, args, { env, timeout: 15000, maxBuffer: 64 * 1024 * 1024, encoding });
        return stdout;
      },
      spawn: start,
      stop: stopAll,
    };
    await desktop.x('xsetroot', '-solid', background);
    // On a loaded machine openbox occasionally dies during its start: give it up to three tries.
    for (let attempt = 1; ; attempt++) {
      const wm = start('openbox', []);
      try {
        await waitFor(
          async () => {
            if (wm.exitCode !== null || wm.signalCode !== null) throw new Error('openbox exited');
            return (await desktop.x('xprop', '-root', '_NET_SUPPORTING_WM_CHECK')).includes('window id');
          },
          'openbox',
          15000,
        );
        break;
      } catch (e) {
        wm.kill('SIGKILL');
        if (attempt === 3) throw new Error(`openbox did not start on ${display}: ${e.message}`, { cause: e });
      }
    }
    if (compositor) {
      start('xcompmgr', []);
      await sleep(300);
    }
    return desktop;
  } catch (e) {
    await stopAll(); // never leave a display behind that keeps the test process alive
    throw e;
  }
}

/**
 * A D-Bus session bus of its own, for a test that must not meet the names, services and
 * registrations that the tests before it left on the session's bus. Pass `env` to its clients.
 */
export async function startSessionBus() {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('timed out waiting for dbus-daemon')), 10000);
    daemon.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) (clearTimeout(timer), resolve(out.trim()));
    });
    daemon.on('exit', () => (clearTimeout(timer), reject(new Error('dbus-daemon exited'))));
  });
  return {
    env: { DBUS_SESSION_BUS_ADDRESS: address },
    async stop() {
      daemon.kill('SIGTERM');
      await sleep(100);
    },
  };
}

/** The pixel (r, g, b) of the composited screen at (x, y). */
export async function screenPixel(desktop, x, y) {
  const out = await desktop.x('import', '-window', 'root', '-crop', `1x1+${x}+${y}`, '-depth', '8', 'rgb:-');
  return [out[0], out[1], out[2]];
}

/**
 * Starts the test host on `desktop` (from `binary`, by default the build's, with `args`);
 * `evaluate(body)` runs an async function body in the page.
 */
export async function startHost(desktop, { env = {}, waitForPage = true, binary = hostBinary(), args = [] } = {}) {
  const child = spawn(binary, args, { env: { ...desktop.env, ...env }, stdio: ['pipe', 'pipe', 'pipe'] });
  const pending = new Map();
  let nextId = 1;
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  createInterface({ input: child.stdout }).on('line', (line) => {
    let answer;
    try {
      answer = JSON.parse(line);
    } catch {
      return;
    }
    const waiter = pending.get(answer.id);
    if (!waiter) return;
    pending.delete(answer.id);
    answer.ok ? waiter.resolve(answer.value) : waiter.reject(new Error(answer.error));
  });
  exited.then(() => {
    for (const waiter of pending.values()) waiter.reject(new Error(`host exited: ${stderr}`));
    pending.clear();
  });
  const host = {
    child,
    exited,
    get stderr() {
      return stderr;
    },
    evaluate(body, timeoutMs = 20000) {
      const id = nextId++;
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          pending.delete(id);
          reject(new Error(`evaluation timed out: ${body.slice(0, 80)}`));
        }, timeoutMs);
        pending.set(id, {
          resolve: (v) => (clearTimeout(timer), resolve(v)),
          reject: (e) => (clearTimeout(timer), reject(e)),
        });
        child.stdin.write(JSON.stringify({ id, body }) + '\n');
      });
    },
    /**
     * The host's UI-thread stall probe: 'start' begins timing, 'read' resolves the longest gap
     * between two of its 2 ms beats since then, `{ wall, cpu }` in ms (cpu: the UI thread's own
     * processor time, which a busy machine does not lengthen), and starts again.
     */
    stall(what) {
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        child.stdin.write(JSON.stringify({ id, stall: what }) + '\n');
      });
    },
    /** How many page messages the host holds waiting for their answers. */
    waitingReplies() {
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        child.stdin.write(JSON.stringify({ id, replies: 'waiting' }) + '\n');
      });
    },
    /** Adds `source` to run at the start of every later page load, before the page's scripts. */
    addStartScript(source) {
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        child.stdin.write(JSON.stringify({ id, startScript: source }) + '\n');
      });
    },
    /** Invokes a bridge command as the page would; resolves {ok, value} or {ok: false, error}. */
    invoke(command, args) {
      return host.evaluate(
        `try { return { ok: true, value: await window.__TAFU_BRIDGE__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)}) }; }
         catch (e) { return { ok: false, error: e, type: typeof e }; }`,
      );
    },
    /** The overlay's X window id (the client window, as xdotool names it). */
    async windowId() {
      const ids = await waitFor(
        async () => (await desktop.x('xdotool', 'search', '--onlyvisible', '--pid', String(child.pid))).trim(),
        'the overlay window',
      );
      return ids.split('\n')[0];
    },
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return exited;
      child.stdin.end();
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      const result = await exited;
      clearTimeout(timer);
      return result;
    },
  };
  if (waitForPage) {
    try {
      await waitFor(
        () =>
          Promise.race([
            host.evaluate("return document.readyState === 'complete' && !!window.__TAFU_BRIDGE__", 2000),
            exited.then(() => {
              throw new Error(`host exited during start: ${stderr}`);
            }),
          ]),
        'the page to load',
        30000,
      );
    } catch (e) {
      child.kill('SIGKILL');
      throw e;
    }
  }
  return host;
}

/**
 * A real click (xdotool) at the centre of the page element with this id. Its place is read against the
 * stage's, which lies at the window's corner however little of the window the web view covers.
 */
export async function clickElement(desktop, host, id) {
  const [x, y] = await host.evaluate(`${STAGE_RECT_SCRIPT}
    const r = stageRect(document.getElementById('${id}'));
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`);
  // What shows takes clicks once the window holds it: where the window follows what the page shows,
  // it grows a moment after the page drew the element.
  const frame = await frameOf(desktop, await host.windowId());
  await waitFor(async () => (await windowUnderCursor(desktop, x, y)) === frame, `the window to take #${id}`, 5000);
  await desktop.x('xdotool', 'click', '1');
}

/** Whether this run asks the test host for the window that follows what the page shows. */
export const WINDOW_FOLLOWS = process.env.TAFU_TEST_WINDOW_FOLLOWS === '1';

/**
 * A script defining `stageRect(el)`: the element's box in the page's world (the work area), which is
 * the viewport's only where the window covers the whole work area.
 */
export const STAGE_RECT_SCRIPT = `const stageRect = (el) => {
    const r = el.getBoundingClientRect();
    const s = document.getElementById('desktop-stage').getBoundingClientRect();
    return { left: r.left - s.left, top: r.top - s.top, right: r.right - s.left, bottom: r.bottom - s.top,
      width: r.width, height: r.height };
  };`;

/**
 * Makes the host's window cover the whole work area and keeps the page from changing that or its input
 * region: for tests that drive the window's input and drops themselves. The window otherwise follows
 * what the page shows.
 */
export async function coverWorkArea(host) {
  await host.evaluate(`if (window.tafuDesktop) {
      window.tafuDesktop.setInputRegion = () => {};
      window.tafuDesktop.setPaintArea = () => {};
    }
    return null;`);
  await host.invoke('set_paint_area', { area: null });
}

/** The window's place and size on the screen, [x, y, width, height], as xwininfo reads it. */
export async function windowGeometry(desktop, id) {
  const info = await desktop.x('xwininfo', '-id', String(id));
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  return [field('Absolute upper-left X'), field('Absolute upper-left Y'), field('Width'), field('Height')];
}

/** The id of the client window titled exactly `name`, once it has appeared. */
export function windowNamed(desktop, name) {
  return waitFor(async () => (await desktop.x('xdotool', 'search', '--name', `^${name}$`)).trim(), `window ${name}`);
}

/** The top-level window (the window manager's frame) that holds client window `id`. */
export async function frameOf(desktop, id) {
  let current = Number(id);
  for (;;) {
    const tree = await desktop.x('xwininfo', '-tree', '-id', String(current));
    const root = /Root window id: (0x[0-9a-f]+)/.exec(tree)[1];
    const parent = /Parent window id: (0x[0-9a-f]+)/.exec(tree)[1];
    if (parent === root) return current;
    current = Number(parent);
  }
}

/**
 * The top-level window that takes a click at (x, y), after moving the cursor there. It respects
 * input shapes: a click-through window is skipped.
 */
export async function windowUnderCursor(desktop, x, y) {
  await desktop.x('xdotool', 'mousemove', String(x), String(y));
  await sleep(50);
  const out = await desktop.x('xdotool', 'getmouselocation', '--shell');
  return Number(/WINDOW=(\d+)/.exec(out)?.[1]);
}

/** A script answering the size of the page's stage, [width, height]: the page's world, the window's size. */
export const STAGE_SIZE_SCRIPT =
  "const s = document.getElementById('desktop-stage').getBoundingClientRect(); return [s.width, s.height];";
