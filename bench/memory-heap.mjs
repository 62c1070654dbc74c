// What the page's JavaScript heap keeps, in browser preview: Chromium's heap profiler (CDP) takes a
// snapshot after a full collection at a few points of a pet left alone or of the scripted day, and
// this prints the heap's size, the classes whose live count or size grew most between the first
// and the last snapshot, with what holds a few of them, and the detached DOM nodes.
//   node bench/memory-heap.mjs [--minutes 6] [--at 1,3,6] [--day] [--speed 10] [--top 15]
import { openPage } from '../tests/e2e/page/harness.mjs';
import { KEEP_PET_SCRIPT, sleep, waitFor } from '../tests/e2e/desktop/harness.mjs';
import { getTodayStr } from '../web/assistant/dates.js';
import { COUNT_SCRIPT, fastClockScript } from './memory-soak-page.mjs';
import { startDay } from './memory-soak-day.mjs';

const option = (name) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : undefined;
};
const MINUTES = Number(option('minutes') ?? 6);
const AT = (option('at') ?? `1,${Math.round(MINUTES / 2)},${MINUTES}`).split(',').map(Number);
const DAY = process.argv.includes('--day');
const SPEED = DAY ? Number(option('speed') ?? 10) : 1;
const TOP = Number(option('top') ?? 15);

// The snapshot's nodes as records, with the edges that point at each.
function parseSnapshot(json) {
  const { snapshot, nodes, edges, strings } = json;
  const nf = snapshot.meta.node_fields;
  const ef = snapshot.meta.edge_fields;
  const nodeTypes = snapshot.meta.node_types[0];
  const edgeTypes = snapshot.meta.edge_types[0];
  const N = nf.length;
  const E = ef.length;
  const [iType, iName, iId, iSize, iEdges] = ['type', 'name', 'id', 'self_size', 'edge_count'].map((f) =>
    nf.indexOf(f),
  );
  const [eType, eName, eTo] = ['type', 'name_or_index', 'to_node'].map((f) => ef.indexOf(f));
  const count = nodes.length / N;
  const out = new Array(count);
  const retainers = Array.from({ length: count }, () => []);
  let edge = 0;
  for (let i = 0; i < count; i++) {
    const base = i * N;
    out[i] = {
      type: nodeTypes[nodes[base + iType]],
      name: strings[nodes[base + iName]],
      id: nodes[base + iId],
      size: nodes[base + iSize],
    };
    for (let k = 0; k < nodes[base + iEdges]; k++, edge += E) {
      const kind = edgeTypes[edges[edge + eType]];
      if (kind === 'weak') continue;
      const to = edges[edge + eTo] / N;
      const label = kind === 'element' || kind === 'hidden' ? `[${edges[edge + eName]}]` : strings[edges[edge + eName]];
      retainers[to].push({ from: i, label });
    }
  }
  return { nodes: out, retainers };
}

const classOf = (n) => `${n.type}:${n.name.length > 60 ? n.name.slice(0, 57) + '...' : n.name}`;
function byClass({ nodes }) {
  const out = new Map();
  for (const n of nodes) {
    if (n.type === 'hidden' || n.type === 'synthetic') continue;
    const k = classOf(n);
    const c = out.get(k) || { count: 0, size: 0 };
    c.count++;
    c.size += n.size;
    out.set(k, c);
  }
  return out;
}
// One retainer path of node i up to a named holder, a few steps long.
function holderPath(snap, i, depth = 6) {
  const steps = [];
  let at = i;
  const seen = new Set([at]);
  for (let d = 0; d < depth; d++) {
    const r = snap.retainers[at].find((e) => !seen.has(e.from) && snap.nodes[e.from].type !== 'synthetic');
    if (!r) break;
    const from = snap.nodes[r.from];
    steps.push(`${r.label} ← ${from.type === 'object' || from.type === 'native' ? from.name : from.type}`);
    seen.add(r.from);
    at = r.from;
  }
  return steps.join(' ← ');
}

async function takeSnapshot(cdp) {
  let chunks = [];
  const onChunk = ({ chunk }) => chunks.push(chunk);
  cdp.on('HeapProfiler.addHeapSnapshotChunk', onChunk);
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false, captureNumericValue: false });
  cdp.off('HeapProfiler.addHeapSnapshotChunk', onChunk);
  const snap = parseSnapshot(JSON.parse(chunks.join('')));
  chunks = null;
  return snap;
}

const day = DAY ? await startDay({ caldav: false }) : null;
const stored = JSON.stringify({
  hasUnboxed: true,
  fortuneLastDate: getTodayStr(),
  patrolMode: 'stay',
  autoChat: true,
  userName: '小林',
  ...(day?.stored ?? {}),
});
const init = [
  KEEP_PET_SCRIPT,
  COUNT_SCRIPT,
  SPEED !== 1 ? fastClockScript(SPEED) : '',
  day ? day.startScript : '',
  `if (!sessionStorage.getItem('seeded')) { sessionStorage.setItem('seeded', '1'); localStorage.setItem('tafu_pet_state_v3', ${JSON.stringify(stored)}); location.reload(); }`,
].join('\n');
const shell = await openPage({ init: { content: init } });
let stopping = false;
try {
  const { page, context } = shell;
  await waitFor(() => page.evaluate(() => !!window.__pet && !window.__pet.isAirborne), 'the pet to land', 30000);
  const cdp = await context.newCDPSession(page);
  await cdp.send('HeapProfiler.enable');
  const t0 = performance.now();
  const minute = () => (performance.now() - t0) / 60000;
  const evaluate = (body) => page.evaluate(`(async () => { ${body} })()`);
  const dayRun = day ? day.run({ evaluate, minute, minutes: MINUTES, speed: SPEED, stopped: () => stopping }) : null;
  // The pointer passes over the pet twice a minute.
  const passes = (async () => {
    while (!stopping) {
      await sleep(30000);
      if (stopping) break;
      const [x, y] = await page.evaluate(() => [window.__pet.x, window.__pet.y - 60]).catch(() => [0, 0]);
      await page.mouse.move(x - 80, y, { steps: 5 }).catch(() => {});
      await page.mouse.move(x, y, { steps: 5 }).catch(() => {});
      await sleep(1000);
      await page.mouse.move(x + 200, 3, { steps: 5 }).catch(() => {});
    }
  })();
  const snaps = [];
  for (const at of AT) {
    while (minute() < at) await sleep(1000);
    const { usedSize } = await cdp.send('Runtime.getHeapUsage');
    const snap = await takeSnapshot(cdp);
    const counts = await page.evaluate(() => window.__tafuCounts());
    const detached = snap.nodes.filter((n) => n.type === 'native' && n.name.startsWith('Detached ')).length;
    console.log(
      `minute ${at}: heap ${(usedSize / 1048576).toFixed(2)} MiB before the collection; ${snap.nodes.length} nodes ` +
        `after; detached DOM ${detached}; page counts ${JSON.stringify(counts)}`,
    );
    snaps.push(snap);
  }
  stopping = true;
  await passes;
  if (dayRun) console.log(`day: ${JSON.stringify(await dayRun)}`);
  const first = byClass(snaps[0]);
  const last = byClass(snaps.at(-1));
  const grown = [...last.entries()]
    .map(([k, v]) => ({ k, dCount: v.count - (first.get(k)?.count ?? 0), dSize: v.size - (first.get(k)?.size ?? 0) }))
    .filter((g) => g.dCount > 0 || g.dSize > 0);
  const show = (list, title) => {
    console.log(title);
    for (const g of list.slice(0, TOP))
      console.log(`  ${String(g.dCount).padStart(7)} ${String(g.dSize).padStart(10)} B  ${g.k}`);
  };
  show(
    [...grown].sort((a, b) => b.dCount - a.dCount),
    `grown most in count, minute ${AT[0]} → ${AT.at(-1)} (count, bytes, class)`,
  );
  show(
    [...grown].sort((a, b) => b.dSize - a.dSize),
    'grown most in size',
  );
  // What holds the newest few of the classes grown most in count.
  const lastSnap = snaps.at(-1);
  const firstIds = new Set(snaps[0].nodes.map((n) => n.id));
  console.log('who holds a new one of each:');
  for (const g of [...grown].sort((a, b) => b.dCount - a.dCount).slice(0, 8)) {
    const i = lastSnap.nodes.findLastIndex((n) => classOf(n) === g.k && !firstIds.has(n.id));
    if (i >= 0) console.log(`  ${g.k}: ${holderPath(lastSnap, i)}`);
  }
} finally {
  stopping = true;
  await shell.close();
  await day?.stop();
}
