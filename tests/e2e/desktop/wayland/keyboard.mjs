// The virtual keyboard of the Wayland session (virtual-keyboard.c): each command resolves once the
// compositor has it. Start it before the clients that are to get keys: they take the seat's keyboard
// when it appears.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export async function startKeyboard() {
  const child = spawn(process.env.TAFU_WAYLAND_KEYBOARD, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = [];
  createInterface({ input: child.stdout }).on('line', (line) => waiting.shift()?.(line));
  const answer = () => new Promise((resolve) => waiting.push(resolve));
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const ready = await Promise.race([answer(), exited.then(() => 'exited')]);
  if (ready !== 'ready') throw new Error('the virtual keyboard did not start');
  const send = async (line) => {
    const reply = answer();
    child.stdin.write(line + '\n');
    if ((await reply) !== 'ok') throw new Error(`the virtual keyboard refused "${line}"`);
  };
  return {
    /** Presses and releases the key of keysym `name` (xkb's names: a, space, Escape). */
    key: (name) => send(`key ${name}`),
    /** Types lower-case letters and digits. */
    type: (text) => send(`type ${text}`),
    stop() {
      child.stdin.end();
      return exited;
    },
  };
}
