// The virtual pointer of the Wayland session (virtual-pointer.c): each command resolves once the
// compositor has it.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export async function startPointer(width, height) {
  const child = spawn(process.env.TAFU_WAYLAND_POINTER, [String(width), String(height)], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const waiting = [];
  createInterface({ input: child.stdout }).on('line', (line) => waiting.shift()?.(line));
  const answer = () => new Promise((resolve) => waiting.push(resolve));
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const ready = await Promise.race([answer(), exited.then(() => 'exited')]);
  if (ready !== 'ready') throw new Error('the virtual pointer did not start');
  const send = async (line) => {
    const reply = answer();
    child.stdin.write(line + '\n');
    if ((await reply) !== 'ok') throw new Error(`the virtual pointer refused "${line}"`);
  };
  const pointer = {
    move: (x, y) => send(`move ${Math.round(x)} ${Math.round(y)}`),
    press: (button = 'left') => send(`press ${button}`),
    release: (button = 'left') => send(`release ${button}`),
    async click(x, y) {
      await pointer.move(x, y);
      await pointer.press();
      await pointer.release();
    },
    /** Presses at `from`, moves to `to` in `steps` moves `stepMs` apart, and releases there. */
    async drag(from, to, { steps = 20, stepMs = 16 } = {}) {
      await pointer.move(...from);
      await pointer.press();
      for (let i = 1; i <= steps; i++) {
        await pointer.move(from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps);
        await new Promise((r) => setTimeout(r, stepMs));
      }
      await pointer.release();
    },
    stop() {
      child.stdin.end();
      return exited;
    },
  };
  return pointer;
}
