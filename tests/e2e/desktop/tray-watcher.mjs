// A StatusNotifier watcher on the test session bus (tray-watcher.py), through which the tests see
// the host's tray item and click its menu, as a desktop panel would.
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { waitFor } from './harness.mjs';

const script = join(dirname(fileURLToPath(import.meta.url)), 'tray-watcher.py');

/** `env` is added to the environment, for example to name another session bus. */
export async function startTrayWatcher({ env = {} } = {}) {
  const child = spawn('/usr/bin/python3', [script], {
    env: { ...process.env, ...env },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  const lines = [];
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  createInterface({ input: child.stdout }).on('line', (line) => lines.push(JSON.parse(line)));
  await waitFor(() => {
    if (child.exitCode !== null) throw new Error(`the tray watcher ended: ${stderr}`);
    return lines.some((l) => l.event === 'ready');
  }, 'the tray watcher to own its name');
  let nextId = 1;
  const watcher = {
    /** Items registered so far: [{service, path}]. */
    registered: () => lines.filter((l) => l.event === 'registered').map((l) => l.item),
    /** Sends a command ("properties", "menu", "click" with `label`) about the newest item. */
    async ask(request) {
      const id = nextId++;
      child.stdin.write(JSON.stringify({ id, ...request }) + '\n');
      const answer = await waitFor(
        () => lines.find((l) => l.id === id),
        `the tray watcher's answer to ${request.command}`,
      );
      if (!answer.ok) throw new Error(answer.error);
      return answer.value;
    },
    click: (label) => watcher.ask({ command: 'click', label }),
    /**
     * Waits for the one item of a host to register; a timeout says what did register, and what the
     * host (if given) wrote, so that a second item or none at all can be told apart.
     */
    async oneItem(host, ms = 10000) {
      try {
        await waitFor(() => watcher.registered().length > 0, 'an item', ms);
      } catch {
        throw new Error(`timed out waiting for the tray item to register; host: ${host?.stderr ?? ''}`);
      }
      const items = watcher.registered();
      if (items.length !== 1) throw new Error(`one tray item should register: ${JSON.stringify(items)}`);
      return items[0];
    },
    async stop() {
      child.stdin.end();
      child.kill('SIGTERM');
    },
  };
  return watcher;
}
