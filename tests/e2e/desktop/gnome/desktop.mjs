// The tools of the GNOME session (run-gnome-session.sh): pointer and keyboard through mutter's
// remote desktop (remote-desktop.py; each command resolves once mutter has it), screenshots through
// the shell (screenshot.py), and XWayland's work area.
import { execFile } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { startLineTool } from '../line-tool.mjs';

const run = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function startInput() {
  const tool = await startLineTool(process.env.TAFU_GNOME_INPUT, [], 'the remote desktop session');
  const send = (line) => tool.send(line);
  const input = {
    move: (x, y) => send(`move ${Math.round(x)} ${Math.round(y)}`),
    press: (button = 'left') => send(`press ${button}`),
    release: (button = 'left') => send(`release ${button}`),
    /** Types printable ASCII text into the focused window. */
    type: (text) => send(`type ${text}`),
    /** Presses and releases the key of this keysym name (Escape, Return, ...). */
    key: (name) => send(`key ${name}`),
    /**
     * Arrives at (x, y) from a pixel beside it, as a hand would, then clicks: mutter finds the
     * surface under the cursor when the cursor moves.
     */
    async click(x, y) {
      await input.move(x + 1, y);
      await input.move(x, y);
      await input.press();
      await input.release();
    },
    /** Moves from `from` to `to` in `steps` moves `stepMs` apart, as a hand moves the mouse. */
    async glide(from, to, { steps = 20, stepMs = 16 } = {}) {
      for (let i = 1; i <= steps; i++) {
        await input.move(from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps);
        await sleep(stepMs);
      }
    },
    /** Presses at `from` unless `pressed` (the button is down already), glides to `to`, releases there. */
    async drag(from, to, { pressed = false, ...glide } = {}) {
      if (!pressed) {
        await input.move(...from);
        await input.press();
      }
      await input.glide(from, to, glide);
      await input.release();
    },
    stop: () => tool.stop(),
  };
  return input;
}

/**
 * A screenshot of the whole screen, kept as the PNG `keepAs` if given: `pixel(x, y)` is [r, g, b] at
 * a screen pixel, `region(box)` the pixels of [left, top, width, height] as [r, g, b] triples.
 */
export async function screenshot(keepAs) {
  const folder = mkdtempSync(join(tmpdir(), 'tafu-gnome-shot-'));
  const file = join(folder, 'screen.png');
  try {
    await run(process.env.TAFU_GNOME_SCREENSHOT, [file], { timeout: 30000 });
    if (keepAs) copyFileSync(file, keepAs);
    const { stdout } = await run('convert', [file, '-depth', '8', 'rgb:-'], {
      encoding: 'buffer',
      maxBuffer: 64 * 1024 * 1024,
    });
    const { stdout: size } = await run('identify', ['-format', '%w %h', file]);
    const [width, height] = size.split(' ').map(Number);
    const pixel = (x, y) => {
      const at = (Math.round(y) * width + Math.round(x)) * 3;
      return [stdout[at], stdout[at + 1], stdout[at + 2]];
    };
    return {
      width,
      height,
      pixel,
      region([left, top, w, h]) {
        const out = [];
        for (let y = top; y < top + h; y++) for (let x = left; x < left + w; x++) out.push(pixel(x, y));
        return out;
      },
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** XWayland's work area of the primary monitor, as GDK hands it to the host: {x, y, width, height}. */
export async function workArea() {
  const { stdout } = await run('xprop', ['-root', '_NET_WORKAREA'], { timeout: 10000 });
  const [x, y, width, height] = stdout.split('=')[1].split(',').map(Number);
  return { x, y, width, height };
}
