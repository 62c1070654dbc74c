// Pointer and keyboard of the KWin session (fake-input.c): each command resolves once KWin has it.
import { startLineTool } from '../line-tool.mjs';

export async function startInput() {
  const tool = await startLineTool(process.env.TAFU_KWIN_INPUT, [], 'the fake-input client');
  const send = (line) => tool.send(line);
  const input = {
    move: (x, y) => send(`move ${Math.round(x)} ${Math.round(y)}`),
    press: (button = 'left') => send(`press ${button}`),
    release: (button = 'left') => send(`release ${button}`),
    /** Types printable ASCII text. */
    type: (text) => send(`type ${text}`),
    /** Presses and releases one key: Escape, Return, Tab or BackSpace. */
    key: (name) => send(`key ${name}`),
    async click(x, y) {
      await input.move(x, y);
      await input.press();
      await input.release();
    },
    /**
     * Presses at `from`, moves to `to` in `steps` moves `stepMs` apart, and releases there after
     * holding still for `holdMs`.
     */
    async drag(from, to, { steps = 20, stepMs = 16, holdMs = 0 } = {}) {
      await input.move(...from);
      await input.press();
      for (let i = 1; i <= steps; i++) {
        await input.move(from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps);
        await new Promise((r) => setTimeout(r, stepMs));
      }
      await new Promise((r) => setTimeout(r, holdMs));
      await input.release();
    },
    stop: () => tool.stop(),
  };
  return input;
}
