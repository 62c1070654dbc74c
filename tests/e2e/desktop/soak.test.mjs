// Two minutes of random bridge calls in the real host (random-calls.mjs): the host ends alive, every
// call settles by the bridge's contract, no reply is left waiting, its memory stays bounded and it
// still answers at once. bench/host-soak.mjs runs the same for ten minutes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop, startHost } from './harness.mjs';
import { randomCalls, residentMb, startSoakServers } from './random-calls.mjs';

const ROUNDS = Number(process.env.TAFU_SOAK_ROUNDS || 12); // of ten seconds each
const SEED = Number(process.env.TAFU_SOAK_SEED || 20270105);

let desktop, host, servers;

before(async () => {
  servers = await startSoakServers();
  desktop = await startDesktop();
  // Calendar syncs go to the loopback server too, never to the real service.
  host = await startHost(desktop, { env: { TAFU_TEST_CALDAV_BASE: servers.v4 } });
});

after(async () => {
  await host?.stop();
  await desktop?.stop();
  await servers?.close();
});

test(`${ROUNDS * 10} seconds of random calls: the host alive and bounded`, async () => {
  const totals = { calls: 0, resolved: 0, rejected: 0, bad: 0 };
  const badSamples = [];
  let warm;
  const samples = [];
  for (let round = 0; round < ROUNDS; round++) {
    const stats = await randomCalls(host, servers, { ms: 10000, seed: SEED + round });
    for (const k of Object.keys(totals)) totals[k] += stats[k];
    badSamples.push(...stats.badSamples);
    assert.equal(host.child.exitCode, null, `round ${round}: the host is alive: ${host.stderr.slice(-400)}`);
    const { host: hostMb } = residentMb(host.child.pid);
    samples.push(Math.round(hostMb));
    if (round === 1) warm = hostMb;
  }
  const summary = `seed ${SEED}, ${JSON.stringify(totals)}, host MB by round ${samples.join(' ')}`;
  assert.deepEqual(badSamples.slice(0, 5), [], `every rejection is a text (${summary})`);
  assert.ok(totals.resolved > 1000 && totals.rejected > 1000, `calls of both outcomes ran (${summary})`);
  assert.equal(await host.waitingReplies(), 0, `no reply is left waiting (${summary})`);
  const last = samples.at(-1);
  assert.ok(
    last < warm + 150,
    `the host's memory stays bounded: ${Math.round(warm)} MB warm, ${last} MB at the end (${summary})`,
  );
  assert.doesNotMatch(host.stderr, /off the UI thread/);
  const started = performance.now();
  assert.deepEqual(await host.invoke('set_window_perch', { enabled: false }), { ok: true, value: null });
  assert.ok(performance.now() - started < 5000, 'it answers at once afterwards');
  console.log(`# soak: ${summary}`);
});
