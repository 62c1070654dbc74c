// The virtual pointer of the Wayland session (virtual-pointer.c): each command resolves once the
// compositor has it.
import { startLineTool } from '../line-tool.mjs';

export async function startPointer(width, height) {
  const tool = await startLineTool(
    process.env.TAFU_WAYLAND_POINTER,
    [String(width), String(height)],
    'the virtual pointer',
  );
  const send = (line) => tool.send(line);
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
    stop: () => tool.stop(),
  };
  return pointer;
}
