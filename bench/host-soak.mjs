// Random bridge calls in the real host for ten minutes (the two-minute soak of the desktop tests,
// longer): tests/e2e/desktop/random-calls.mjs against loopback servers.
//   node bench/host-soak.mjs [minutes] [seed]   (inside tests/e2e/desktop/run-session.sh, after a build)
// Prints, each minute: calls made and how they settled, the resident memory of the host and of its
// web processes, and the longest stall of the host's UI thread (wall clock and its own processor
// time); at the end whether the host is alive, the replies left waiting and the round trip of a
// no-op command. Exits 1 when the host died, a rejection was not a text or a reply was left waiting.
import { startDesktop, startHost } from '../tests/e2e/desktop/harness.mjs';
import { randomCalls, residentMb, startSoakServers } from '../tests/e2e/desktop/random-calls.mjs';

const minutes = Number(process.argv[2] || 10);
const seed = Number(process.argv[3] || 20270105);

const servers = await startSoakServers();
const desktop = await startDesktop();
const host = await startHost(desktop, { env: { TAFU_TEST_CALDAV_BASE: servers.v4 } });
let failed = false;
try {
  console.log(`host soak: ${minutes} min of random bridge calls, seed ${seed}`);
  console.log('minute  calls   resolved  rejected  bad  host MB  web MB  UI stall wall/cpu ms');
  for (let minute = 1; minute <= minutes; minute++) {
    await host.stall('start');
    const stats = await randomCalls(host, servers, { ms: 60000, seed: seed + minute });
    const stall = await host.stall('read');
    const mb = residentMb(host.child.pid);
    console.log(
      [
        String(minute).padStart(6),
        String(stats.calls).padStart(6),
        String(stats.resolved).padStart(10),
        String(stats.rejected).padStart(9),
        String(stats.bad).padStart(4),
        mb.host.toFixed(0).padStart(8),
        mb.descendants.toFixed(0).padStart(7),
        `${Math.round(stall.wall)}/${Math.round(stall.cpu)}`.padStart(21),
      ].join(' '),
    );
    if (stats.bad) console.log('  not a text:', JSON.stringify(stats.badSamples));
    failed ||= stats.bad > 0;
    if (host.child.exitCode !== null || host.child.signalCode !== null) break;
  }
  const alive = host.child.exitCode === null && host.child.signalCode === null;
  console.log(`alive: ${alive ? 'yes' : 'no: ' + host.stderr.slice(-400)}`);
  if (alive) {
    const waiting = await host.waitingReplies();
    const started = performance.now();
    await host.invoke('set_window_perch', { enabled: false });
    console.log(
      `replies left waiting: ${waiting}; a no-op command afterwards: ${Math.round(performance.now() - started)} ms`,
    );
    failed ||= waiting !== 0;
  }
  failed ||= !alive;
} finally {
  await host.stop();
  await desktop.stop();
  await servers.close();
}
process.exit(failed ? 1 : 0);
