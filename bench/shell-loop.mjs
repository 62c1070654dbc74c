// Frame pacing of the shell's loop with the real engine in headless Chromium: frames processed per
// second and the page's main-thread busy time per second, with the pet active (talking), calm and
// asleep. Usage: node bench/shell-loop.mjs [--seconds 60]
import { buildPage, serve, launchBrowser } from '../tests/e2e/page/harness.mjs';

const args = process.argv.slice(2);
const at = args.indexOf('--seconds');
const seconds = at >= 0 ? Number(args[at + 1]) : 60;

// Before any page script: keep a handle on the one pet the shell builds, and count its steps.
function instrument() {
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
  localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, autoChat: false, patrolMode: 'stay' }));
}

const server = await serve(buildPage());
const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript(instrument);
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
