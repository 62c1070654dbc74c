// The shell's loop, two figures.
// 1. Allocation per frame: the shell's FrameLoop in Node around a pet that costs nothing (the engine's
//    own work is measured by bench/engine-update.mjs), every floating element shown: heap growth over
//    N frames after a collection, in bytes per frame. The loop runs all day, so it should be 0.
// 2. Frame pacing with the real engine in headless Chromium: frames processed per second and the
//    page's main-thread busy time per second, with the pet active (talking), calm and asleep.
// Usage: node bench/shell-loop.mjs [--seconds 60] [--frames 20000] [--alloc-only]
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { FrameLoop } from '../web/shell/FrameLoop.js';
import { createInputRegionSync } from '../web/shell/input-region.js';
import { makeHitBoxes } from '../web/engine/pointer.js';
import { buildPage, serve, launchBrowser } from '../tests/e2e/page/harness.mjs';
import { getTodayStr } from '../web/assistant/dates.js';

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? Number(args[args.indexOf(name) + 1]) : fallback);
const seconds = option('--seconds', 60);
const frames = option('--frames', 20000);

// An element as the loop sees it: a class list, a style and a measured size.
function element(width, height, ...classes) {
  const set = new Set(classes);
  const rect = { left: 0, top: 0, right: width, bottom: height };
  return {
    offsetWidth: width,
    offsetHeight: height,
    // One rectangle, reused: a browser makes a new one each call, which this figure leaves out.
    getBoundingClientRect: () => rect,
    style: { left: '', top: '' },
    classList: {
      contains: (c) => set.has(c),
      add: (c) => void set.add(c),
      toggle: (c, on) => (on ? set.add(c) : set.delete(c), on),
    },
  };
}

// With `region`, the loop also keeps the window's input region; `sends` counts its updates.
function allocationPerFrame(label, setUp, move, region = false) {
  setFlagsFromString('--expose-gc');
  const gc = runInNewContext('gc');
  const pet = {
    x: 640,
    y: 790,
    SCALE: 0.68,
    REST_NECK: 66,
    headOffX: 0,
    headOffY: -66,
    mode: 'walk',
    clingSide: null,
    accessories: { crown: false },
    jr: { active: false },
    isTalking: true,
    poseBlend: 1,
    jumpOffset: 0,
    update() {},
    render() {},
    isWindowPeeking: () => false,
    boxes: makeHitBoxes(),
    hitBoxes() {
      const { head, body } = this.boxes;
      head.on = body.on = true;
      head.left = this.x - 38;
      head.right = this.x + 38;
      head.top = this.y - 143;
      head.bottom = this.y - 97;
      body.left = this.x - 37;
      body.right = this.x + 37;
      body.top = this.y - 109;
      body.bottom = this.y + 10;
      return this.boxes;
    },
    getHeadWorldPos(out) {
      out.x = this.clingSide === 'left' ? 23 : this.clingSide === 'right' ? 1257 : this.x;
      out.y = this.y - 120;
      return out;
    },
  };
  setUp(pet);
  const hud = {
    bubble: element(200, 40),
    jumpRope: element(300, 30, 'hidden'),
    oracle: element(250, 36),
    quickReply: element(276, 36),
    dock: element(244, 34, 'visible'),
  };
  const view = { W: 1280, H: 800 };
  const style = { display: 'block', visibility: 'visible', pointerEvents: 'auto' };
  const parts = {
    pet,
    menuOpen: false,
    W: 1280,
    H: 800,
    controls: [hud.oracle, hud.quickReply, hud.dock].map((el) => ({ el, style })),
  };
  let sends = 0;
  const sync = createInputRegionSync({ read: () => parts, send: () => sends++ });
  const loop = new FrameLoop({
    pet,
    hud,
    raf: () => {},
    now: () => 0,
    viewport: (out) => ((out.W = view.W), (out.H = view.H), out),
    afterFrame: region ? () => sync.update() : null,
  });
  let t = 0;
  const run = (n) => {
    for (let i = 0; i < n; i++) {
      t += 17;
      move(pet, i);
      loop.frame(t);
    }
  };
  run(40000); // optimised, the pixel strings made
  // The least of eight rounds: the process itself now and then allocates a little beside the loop.
  let least = Infinity;
  sends = 0;
  let ns = Infinity;
  for (let round = 0; round < 8; round++) {
    gc();
    const before = process.memoryUsage().heapUsed;
    const t0 = process.hrtime.bigint();
    run(frames);
    ns = Math.min(ns, Number(process.hrtime.bigint() - t0) / frames);
    least = Math.min(least, (process.memoryUsage().heapUsed - before) / frames);
  }
  const extra = region ? `, ${((sends / (8 * frames)) * 100).toFixed(0)} % of frames send a region` : '';
  console.log(
    `${label.padEnd(30)} ${least.toFixed(2).padStart(7)} bytes/frame, ${(ns / 1000).toFixed(2)} µs/frame ` +
      `(least of 8 rounds of ${frames} frames${extra})`,
  );
}

// Before any page script: keep a handle on the one pet the shell builds, and count its steps.
function instrument(today) {
  let Engine;
  Object.defineProperty(window, 'TafuPet', {
    configurable: true,
    get: () => Engine,
    set(Base) {
      Engine = class extends Base {
        constructor(...a) {
          super(...a);
          window.__pet = this;
          window.__steps = 0;
        }
        update(dt) {
          window.__steps++;
          return super.update(dt);
        }
      };
    },
  });
  localStorage.setItem(
    'tafu_pet_state_v3',
    JSON.stringify({ hasUnboxed: true, autoChat: false, patrolMode: 'stay', fortuneLastDate: today }),
  );
}

console.log('shell loop allocation, Node, a pet that costs nothing, bubble, bars and dock shown');
console.log('(the smallest object is 16 bytes: a figure below that is the process, not one object a frame)');
allocationPerFrame(
  'calm pet',
  () => {},
  () => {},
);
allocationPerFrame(
  'walking pet',
  () => {},
  (pet, i) => (pet.x = 300 + (i % 600)),
);
allocationPerFrame(
  'clinging pet, dock a column',
  (pet) => (pet.clingSide = 'left'),
  (pet, i) => (pet.y = 300 + (i % 300)),
);
allocationPerFrame(
  'calm pet, input region',
  () => {},
  () => {},
  true,
);
allocationPerFrame(
  'walking pet, input region',
  () => {},
  (pet, i) => (pet.x = 300 + ((i >> 2) % 600)),
  true,
);
if (args.includes('--alloc-only')) process.exit(0);

const server = await serve(buildPage());
const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  // The day has started already: the morning greeting would open the fortune panel 4.2 s in.
  await context.addInitScript(instrument, getTodayStr());
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.goto(server.url);
  await page.waitForTimeout(8000); // the sky drop and the greeting are over

  const taskSeconds = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const states = {
    active: () => {
      window.__pet.setMode('walk');
      window.__pet.isTalking = true; // a line showing: the mouth moves, every frame counts
    },
    calm: () => {
      window.__pet.isTalking = false;
    },
    asleep: () => {
      window.__pet.setMode('sleep');
      window.__pet.poseAutoReturnTimer = 1e9;
    },
  };

  console.log(`shell loop, real engine, headless Chromium, ${seconds} s per state`);
  for (const [name, enter] of Object.entries(states)) {
    await page.evaluate(`(${enter.toString()})(); window.__pet.spontaneousTimer = 1e9;`);
    await page.waitForTimeout(1500); // blends and fades settle
    const steps0 = await page.evaluate(() => window.__steps);
    const busy0 = await taskSeconds();
    const t0 = performance.now();
    await page.waitForTimeout(seconds * 1000);
    const wall = (performance.now() - t0) / 1000;
    const steps = (await page.evaluate(() => window.__steps)) - steps0;
    const busy = (await taskSeconds()) - busy0;
    console.log(
      `${name.padEnd(7)} ${(steps / wall).toFixed(1).padStart(5)} frames/s   main thread busy ${((busy / wall) * 1000).toFixed(1).padStart(5)} ms/s (${((busy / wall) * 100).toFixed(1)} %)`,
    );
  }
} finally {
  await browser.close();
  await server.close();
}
