// The virtual keyboard of the Wayland session (virtual-keyboard.c): each command resolves once the
// compositor has it. Start it before the clients that are to get keys: they take the seat's keyboard
// when it appears.
import { startLineTool } from '../line-tool.mjs';

export async function startKeyboard() {
  const tool = await startLineTool(process.env.TAFU_WAYLAND_KEYBOARD, [], 'the virtual keyboard');
  const send = (line) => tool.send(line);
  return {
    /** Presses and releases the key of keysym `name` (xkb's names: a, space, Escape). */
    key: (name) => send(`key ${name}`),
    /** Types lower-case letters and digits. */
    type: (text) => send(`type ${text}`),
    stop: () => tool.stop(),
  };
}
