// Takes the AppStream screenshots from the real host on a virtual desktop (Xvfb, openbox, xcompmgr):
// the pet standing on the desktop with its dock, and its settings panel. Run it through
// scripts/screenshots, which gives it a private session; it writes the PNGs beside this file.
import { writeFile } from 'node:fs/promises';
import process from 'node:process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  KEEP_PET_SCRIPT,
  clickElement,
  sleep,
  startDesktop,
  startHost,
  waitFor,
} from '../../tests/e2e/desktop/harness.mjs';
import { getTodayStr } from '../../web/assistant/dates.js';

const here = dirname(fileURLToPath(import.meta.url));
const WIDTH = 1280;
const HEIGHT = 800;

const desktop = await startDesktop({ width: WIDTH, height: HEIGHT, background: '#5b7f9e' });
let host;
try {
  host = await startHost(desktop);
  await host.addStartScript(KEEP_PET_SCRIPT);
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, userName: '小林',
      fortuneLastDate: '${getTodayStr()}', patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  await sleep(500);
  await waitFor(
    () => host.evaluate('return !!window.__pet && window.__pet.y > 600 && !window.__pet.isAirborne', 2000),
    'the pet to land',
    30000,
  );
  // Standing a little left of the middle, calm, facing the viewer.
  await host.evaluate('window.__pet.spontaneousTimer = 1e9; window.__pet.x = 560; return null;');
  await sleep(1500);

  const shoot = async (name) => {
    const png = await desktop.x('import', '-window', 'root', 'png:-');
    await writeFile(join(here, `${name}.png`), png);
    process.stdout.write(`screenshots: ${name}.png\n`);
  };

  // Hovering the head shows the dock.
  const head = await host.evaluate('return window.__pet.getHeadWorldPos({ x: 0, y: 0 })');
  await desktop.x('xdotool', 'mousemove', String(Math.round(head.x)), String(Math.round(head.y)));
  await waitFor(
    () => host.evaluate("return document.getElementById('dock-bar').classList.contains('visible')"),
    'the dock',
  );
  await sleep(600);
  await shoot('desktop');

  await clickElement(desktop, host, 'btn-settings');
  await waitFor(
    () => host.evaluate("return !document.getElementById('panel-settings').classList.contains('hidden')"),
    'the settings panel',
  );
  await desktop.x('xdotool', 'mousemove', '40', '40');
  // The welcome line has had its turn: the panel alone, once the bubble has faded.
  await waitFor(
    () => host.evaluate("return document.getElementById('speech-bubble').classList.contains('hidden')"),
    'the speech bubble to go',
    20000,
  );
  await sleep(1000);
  await shoot('settings');
} finally {
  await host?.stop();
  await desktop.stop();
}
