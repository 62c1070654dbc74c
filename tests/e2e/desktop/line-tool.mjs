// A helper program driven line by line (the virtual input devices of the Wayland test sessions): it
// says "ready" once started and "ok" to each command once the compositor has it; anything else is a
// refusal, which rejects that command.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

/** Starts `program` with `args`; `what` names it in errors. Answers {send(line), stop()}. */
export async function startLineTool(program, args, what) {
  const child = spawn(program, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = [];
  createInterface({ input: child.stdout }).on('line', (line) => waiting.shift()?.(line));
  const answer = () => new Promise((resolve) => waiting.push(resolve));
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const ready = await Promise.race([answer(), exited.then(() => 'exited')]);
  if (ready !== 'ready') throw new Error(`${what} did not start`);
  return {
    async send(line) {
      const reply = answer();
      child.stdin.write(line + '\n');
      const said = await reply;
      if (said !== 'ok') throw new Error(`${what} refused "${line}": ${said}`);
    },
    stop() {
      child.stdin.end();
      return exited;
    },
  };
}
