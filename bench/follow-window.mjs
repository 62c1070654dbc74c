// How closely the window that follows the pet (as under XWayland) keeps up with it, on a virtual X11
// desktop with the test host asked for that window.
//   node bench/follow-window.mjs [--seconds 10] [--tight]
// (--tight: the areas as tight as under XWayland, where the window's every pixel takes clicks; else as
// on X11, where the input shape decides)
// (run inside tests/e2e/desktop/run-session.sh for a keyring)
// Two phases: the pet walking along the bottom edge, and a scripted drag of the pet across the
// screen and back. Each sample reads the pet's paint box from the page and the window's rectangle from
// the X server, one right after the other; it prints how far the paint box reached past the window
// (pixels of the pet the window did not hold at that moment) and how wide the band inside the window
// was that the pet's paint box did not cover, and that its hit boxes did not (where a click is the pet's window's without being on
// the pet): medians, 95th percentiles and maxima.
import {
  KEEP_PET_SCRIPT,
  startDesktop,
  startHost,
  sleep,
  waitFor,
  windowGeometry,
} from '../tests/e2e/desktop/harness.mjs';
import { getTodayStr } from '../web/assistant/dates.js';

const i = process.argv.indexOf('--seconds');
const SECONDS = i > 0 ? Number(process.argv[i + 1]) : 10;
const TIGHT_FIT = process.argv.includes('--tight');
const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))];

const desktop = await startDesktop({ width: 1280, height: 800 });
await desktop.x('xdotool', 'mousemove', '3', '3');
const host = await startHost(desktop, { env: { TAFU_TEST_WINDOW_FOLLOWS: '1' } });
await host.addStartScript(KEEP_PET_SCRIPT);
await host.evaluate(`
  localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, fortuneLastDate: '${getTodayStr()}', patrolMode: 'bottom', autoChat: false }));
  location.reload();`);
await sleep(500);
await waitFor(
  () => host.evaluate('return !!window.__pet && !window.__pet.isAirborne && window.__pet.y > 700', 2000),
  'the pet to land',
  30000,
);
await sleep(6000); // the greeting's bubble has gone
const client = await host.windowId();
if (TIGHT_FIT) {
  const { TIGHT } = await import('../web/shell/paint-area.js');
  await host.evaluate(`window.__pet.viewport.setFit(${JSON.stringify(TIGHT)}, true); return null;`);
}

// Standing still, as the pet is most of the day.
const standing = { outside: [], band: [], hitBand: [] };
await host.evaluate('const pet = window.__pet; pet.spontaneousTimer = 1e9; pet.setPatrolMode("stay"); return null;');
await sleep(1500);
for (const end = Date.now() + 3000; Date.now() < end;) await sample(standing);

async function sample(into) {
  const [box, hit] = await host.evaluate(`const p = window.__pet; const b = p.paintBox;
    const { head, body } = p.hitBoxes();
    const on = [head, body].filter((x) => x.on);
    return [b ? [b.left, b.top, b.right, b.bottom] : null, on.length ? [Math.min(...on.map((x) => x.left)),
      Math.min(...on.map((x) => x.top)), Math.max(...on.map((x) => x.right)), Math.max(...on.map((x) => x.bottom))] : null];`);
  const [x, y, w, h] = await windowGeometry(desktop, client);
  if (!box) return;
  const [l, t, r, b] = box;
  into.outside.push(Math.max(0, x - l, y - t, r - (x + w), b - (y + h)));
  // The band on each side: the window's edge to the paint box's.
  into.band.push(Math.max(0, l - x, t - y, x + w - r, y + h - b));
  // And to the pet's hit boxes, where a click is on the pet.
  if (hit) into.hitBand.push(Math.max(0, hit[0] - x, hit[1] - y, x + w - hit[2], y + h - hit[3]));
}

function report(name, s) {
  const f = (xs) =>
    `${quantile(xs, 0.5).toFixed(1)} / ${quantile(xs, 0.95).toFixed(1)} / ${Math.max(...xs).toFixed(1)}`;
  console.log(
    `${name.padEnd(10)} ${String(s.outside.length).padStart(5)} samples   past the window (median / p95 / max px): ${f(s.outside)}   band inside: ${f(s.band)}   beyond the hit boxes: ${f(s.hitBand)}`,
  );
}

report('standing', standing);

// Walking: the pet patrols the bottom edge toward targets far apart. Each new area moves the window,
// which may show the frame before at the new place for a moment: they are counted.
await host.evaluate(`window.__areas = 0; const set = window.tafuDesktop.setPaintArea;
  window.tafuDesktop.setPaintArea = (a) => { window.__areas++; return set(a); }; return null;`);
const walk = { outside: [], band: [], hitBand: [] };
await host.evaluate(
  `const pet = window.__pet; pet.spontaneousTimer = 1e9; pet.walkTargetX = 150; pet.walkTimer = 0; return null;`,
);
for (const end = Date.now() + SECONDS * 1000; Date.now() < end;) {
  await sample(walk);
  const x = await host.evaluate('return window.__pet.x');
  if (x < 200) await host.evaluate('window.__pet.walkTargetX = 1100; window.__pet.walkTimer = 0; return null;');
  if (x > 1050) await host.evaluate('window.__pet.walkTargetX = 150; window.__pet.walkTimer = 0; return null;');
}
report('walking', walk);
const walked = await host.evaluate('return window.__areas');
console.log(`walking: ${walked} areas asked for in ${SECONDS} s, ${(walked / SECONDS).toFixed(1)} a second`);

// A drag: pressed on the body, moved up and across the screen and back in 40 steps a leg.
const drag = { outside: [], band: [], hitBand: [] };
await host.evaluate('window.__pet.walkTargetX = null; window.__pet.setPatrolMode("stay"); return null;');
await sleep(1500);
const { body } = await host.evaluate('return window.__pet.hitBoxes()');
const [sx, sy] = [Math.round((body.left + body.right) / 2), Math.round((body.top + body.bottom) / 2)];
await desktop.x('xdotool', 'mousemove', String(sx), String(sy));
await sleep(300);
await desktop.x('xdotool', 'mousedown', '1');
let [px, py] = [sx, sy];
for (const [tx, ty] of [
  [300, 300],
  [1000, 300],
  [sx, sy],
]) {
  for (let k = 1; k <= 40; k++) {
    const x = Math.round(px + ((tx - px) * k) / 40);
    const y = Math.round(py + ((ty - py) * k) / 40);
    await desktop.x('xdotool', 'mousemove', String(x), String(y));
    await sample(drag);
  }
  [px, py] = [tx, ty];
}
await desktop.x('xdotool', 'mouseup', '1');
report('dragged', drag);

await host.stop();
await desktop.stop();
