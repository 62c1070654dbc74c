// The overlay paints only what changes: on the real host the moving pet leaves no trace on the
// transparent window, and the window keeps showing the desktop wherever the pet was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { getTodayStr } from '../../../web/assistant/dates.js';
import {
  KEEP_PET_SCRIPT,
  STAGE_RECT_SCRIPT,
  WINDOW_FOLLOWS,
  STAGE_SIZE_SCRIPT,
  clickElement,
  sleep,
  startDesktop,
  startHost,
  waitFor,
} from './harness.mjs';

let desktop;
let host;

before(async () => {
  desktop = await startDesktop();
  await desktop.x('xdotool', 'mousemove', '3', '3');
  host = await startHost(desktop);
  await host.addStartScript(KEEP_PET_SCRIPT);
  await host.evaluate(`
    localStorage.setItem('tafu_pet_state_v3', JSON.stringify({ hasUnboxed: true, fortuneLastDate: '${getTodayStr()}', patrolMode: 'stay', autoChat: false }));
    location.reload();`);
  await sleep(500);
  await waitFor(
    () => host.evaluate('return !!window.__pet && !window.__pet.isAirborne && window.__pet.y > 600', 2000),
    'the pet to land',
    30000,
  );
});

after(async () => {
  await host?.stop();
  await desktop?.stop();
});

/** The composited screen's pixels in a rectangle, as [r, g, b] triples. */
async function screenRect(x, y, w, h) {
  const out = await desktop.x('import', '-window', 'root', '-crop', `${w}x${h}+${x}+${y}`, '-depth', '8', 'rgb:-');
  const pixels = [];
  for (let i = 0; i + 2 < out.length; i += 3) pixels.push([out[i], out[i + 1], out[i + 2]]);
  return pixels;
}
const same = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 2);

test('a pet moved across the window leaves nothing behind, and shows where it is', async () => {
  await sleep(6000); // the greeting's bubble has gone
  // What the desktop shows where nothing is drawn (the compositor may paint the root its own way).
  const [background] = await screenRect(2, 2, 1, 1);
  // Slide the pet in small steps, one per frame, from x 300 to 900, as a drag would.
  await host.evaluate(`
    const pet = window.__pet;
    pet.spontaneousTimer = 1e9;
    for (let x = 300; x <= 900; x += 12) {
      pet.x = x;
      pet.headOffX = 0;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    }`);
  await sleep(300);
  const { x, y, s, place } = await host.evaluate(
    'const p = window.__pet; return { x: p.x, y: p.y, s: p.SCALE, place: p.canvasPlace };',
  );
  assert.ok(place && place.width < 640, 'the canvas covers the pet, not the window');
  // The band the pet slid through, from its head to its feet, left of where it stands now.
  const top = Math.round(y - 170 * s);
  const band = await screenRect(200, top, Math.round(x - 110 * s) - 200, Math.round(y + 10 * s) - top);
  const left = band.filter((p) => !same(p, background)).length;
  assert.equal(left, 0, `${left} pixels of the path still show something other than the desktop`);
  const here = await screenRect(
    Math.round(x - 40 * s),
    Math.round(y - 150 * s),
    Math.round(80 * s),
    Math.round(140 * s),
  );
  const orange = here.filter(([r, g, b]) => r > 200 && g > 70 && g < 110 && b < 70).length;
  assert.ok(orange > 100, `the pet shows where it stands (${orange} orange pixels)`);
});

/** Pixels of the page rectangle `r` (a DOMRect as JSON) on the screen that differ from the desktop. */
async function drawnIn(r, background) {
  const pixels = await screenRect(Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height));
  return pixels.filter((p) => !same(p, background)).length;
}
const rectOf = (selector) =>
  host.evaluate(`${STAGE_RECT_SCRIPT} return stageRect(document.querySelector('${selector}'));`);

// Changes beside the pet, made while the pet itself stands still: the web view composites only what
// changed in a frame, and the pet's canvas changes in every one of them; what the page shows beside
// it must neither be missed nor vanish at the pet's next frame.
test('what the page shows beside the pet reaches the screen, and goes again', async () => {
  const [background] = await screenRect(2, 2, 1, 1);
  await host.evaluate('window.__pet.spontaneousTimer = 1e9; window.__pet.x = 900; return null;');
  await sleep(1000);

  // A line set from a timer, as the pet's speech is: no event, only a change of the document.
  await host.evaluate(`setTimeout(() => {
      document.getElementById('speech-text').textContent = '测试：这一行要出现在屏幕上';
      document.getElementById('speech-bubble').classList.remove('hidden');
    }, 50); return null;`);
  await sleep(800);
  const bubble = await rectOf('#speech-bubble');
  const shown = await drawnIn(bubble, background);
  assert.ok(shown > 0.5 * bubble.width * bubble.height, `the bubble shows (${shown} pixels)`);
  await host.evaluate(`setTimeout(() => document.getElementById('speech-text').textContent = '短', 50); return null;`);
  await sleep(800);
  const shorter = await drawnIn(bubble, background);
  assert.ok(shorter < shown, `a shorter line shows a smaller bubble (${shorter} < ${shown} pixels)`);
  await host.evaluate(
    `setTimeout(() => document.getElementById('speech-bubble').classList.add('hidden'), 50); return null;`,
  );
  await sleep(800);
  assert.equal(await drawnIn(bubble, background), 0, 'the hidden bubble leaves nothing behind');

  // The context menu, opened and closed by real clicks.
  const head = await host.evaluate('const p = window.__pet.getHeadWorldPos(); return { x: p.x, y: p.y };');
  await desktop.x('xdotool', 'mousemove', String(Math.round(head.x)), String(Math.round(head.y)), 'click', '3');
  await waitFor(
    () => host.evaluate("return !document.getElementById('context-menu').classList.contains('hidden')"),
    'the menu to open',
  );
  await sleep(800);
  // Its upper part: the lower one lies over the pet and the dock.
  const full = await rectOf('#context-menu');
  const menu = { ...full, height: Math.round(full.height * 0.4) };
  const menuShown = await drawnIn(menu, background);
  assert.ok(menuShown > 0.5 * menu.width * menu.height, `the menu shows (${menuShown} pixels)`);
  await desktop.x('xdotool', 'mousemove', '60', '60', 'click', '1');
  await waitFor(
    () => host.evaluate("return document.getElementById('context-menu').classList.contains('hidden')"),
    'the menu to close',
  );
  await desktop.x('xdotool', 'mousemove', '3', '3');
  await sleep(800);
  assert.equal(await drawnIn(menu, background), 0, 'the closed menu leaves nothing behind');

  // The dock, shown by hovering the head, and a panel opened from it by a real click: both stay on
  // screen while the pet goes on breathing beside them, and the closed panel leaves nothing behind.
  await desktop.x('xdotool', 'mousemove', String(Math.round(head.x)), String(Math.round(head.y)));
  await waitFor(
    () => host.evaluate("return document.getElementById('dock-bar').classList.contains('visible')"),
    'the dock',
  );
  await sleep(800);
  const dock = await rectOf('#dock-bar');
  const dockShown = await drawnIn(dock, background);
  assert.ok(dockShown > 0.3 * dock.width * dock.height, `the dock shows (${dockShown} pixels)`);
  await clickElement(desktop, host, 'btn-settings');
  await waitFor(
    () => host.evaluate("return !document.getElementById('panel-settings').classList.contains('hidden')"),
    'the panel to open',
  );
  await desktop.x('xdotool', 'mousemove', '3', '3');
  await sleep(1200);
  const panel = await rectOf('#panel-settings');
  const panelShown = await drawnIn(panel, background);
  assert.ok(panelShown > 0.8 * panel.width * panel.height, `the panel shows (${panelShown} pixels)`);
  await host.evaluate("document.querySelector('#panel-settings .panel-close').click(); return null;");
  await sleep(800);
  assert.equal(await drawnIn(panel, background), 0, 'the closed panel leaves nothing behind');

  // Ink sent far from the pet: its canvas grows over the window and shrinks back.
  await host.evaluate(`const pet = window.__pet; pet.triggerInkSplash();
    const far = pet.inkBlots[pet.inkBlots.length - 1]; far.tx = 120; far.ty = 120; return null;`);
  await sleep(1000);
  const corner = { left: 60, top: 60, width: 120, height: 120 };
  assert.ok((await drawnIn(corner, background)) > 100, 'the ink shows far from the pet');
  await waitFor(() => host.evaluate('return window.__pet.inkBlots.length === 0'), 'the ink to go', 20000);
  await sleep(800);
  assert.equal(await drawnIn(corner, background), 0, 'the ink leaves nothing behind');
});

// While only the pet shows, the web view covers just the pet, and its area moves and changes size
// under it; the frames on their way meanwhile were laid out for the former area. The pet, standing
// still, must never show anywhere else, however often the area changes.
// Where the window itself follows the pet, the X server moves it at once while the frame on its way was
// laid out for the place before: the compositor shows that frame for a moment at the new place.
test(
  'a standing pet stays put on the screen while the area around it keeps changing',
  { todo: WINDOW_FOLLOWS && 'a moved window shows the frame laid out for its place before for a moment' },
  async () => {
    await host.evaluate('window.__pet.spontaneousTimer = 1e9; return null;');
    await waitFor(() => host.evaluate('return innerWidth < 640'), 'the web view to cover only the pet');
    const place = await host.evaluate('return window.__pet.canvasPlace');
    // Areas ever more to the left or right of the pet, still holding it, every 37 ms; the page asks for
    // its own again at its next frame.
    await host.evaluate(`const pet = window.__pet;
    window.__flip = setInterval(() => {
      const p = pet.canvasPlace;
      pet.viewport.update({ ...p, left: p.left + (Math.random() < 0.5 ? -40 : 40), top: p.top - 30 }, true);
    }, 37);
    return null;`);
    const crop = { x: Math.round(place.left) - 100, y: Math.round(place.top) - 100 };
    const lefts = [];
    const tops = [];
    for (let i = 0; i < 80; i++) {
      const pixels = await screenRect(crop.x, crop.y, Math.round(place.width) + 200, Math.round(place.height) + 100);
      const w = Math.round(place.width) + 200;
      let left = Infinity;
      let top = Infinity;
      pixels.forEach(([r, g, b], n) => {
        if (r > 200 && g > 70 && g < 110 && b < 70) {
          left = Math.min(left, n % w);
          top = Math.min(top, Math.floor(n / w));
        }
      });
      lefts.push(left);
      tops.push(top);
    }
    await host.evaluate('clearInterval(window.__flip); return null;');
    const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
    const [ml, mt] = [median(lefts), median(tops)];
    // The pet sways and breathes by a few pixels; a frame drawn for another area is 40 px or more off.
    const off = lefts.map((l, i) => [l, tops[i]]).filter(([l, t]) => Math.abs(l - ml) > 6 || Math.abs(t - mt) > 12);
    assert.deepEqual(off, [], `the pet's top left corner (median ${ml}, ${mt}) elsewhere in these captures`);
  },
);

// The web view may cover only part of the window: the page then lays out in that area, shows at its
// place on the screen, and nothing of it shows elsewhere; given the whole window back, it shows there.
// The page's own choice of areas is switched off: the test sets them.
test('a paint area shows the page at its place and nothing elsewhere, then the whole window again', async () => {
  const [background] = await screenRect(700, 2, 1, 1);
  await host.evaluate(`window.tafuDesktop.setPaintArea = () => {};
    const mark = document.createElement('div');
    mark.style.cssText = 'position:absolute;left:10px;top:10px;width:40px;height:40px;background:#0000ff;z-index:99';
    document.getElementById('desktop-stage').appendChild(mark); return null;`);
  const blue = async (x, y) => {
    const pixels = await screenRect(x, y, 40, 40);
    return pixels.filter(([r, g, b]) => r < 30 && g < 30 && b > 220).length;
  };
  const viewSize = (w, h) => host.evaluate(`return innerWidth === ${w} && innerHeight === ${h}`);

  assert.deepEqual(await host.invoke('set_paint_area', { area: [400, 200, 480, 360] }), { ok: true, value: null });
  await waitFor(() => viewSize(480, 360), 'the page to lay out in the area');
  await sleep(800);
  assert.equal(await blue(410, 210), 1600, "the mark shows at the area's corner");
  const outside = [
    { left: 0, top: 0, width: 1280, height: 190 },
    { left: 0, top: 570, width: 1280, height: 230 },
    { left: 0, top: 190, width: 390, height: 380 },
    { left: 890, top: 190, width: 390, height: 380 },
  ];
  for (const band of outside)
    assert.equal(await drawnIn(band, background), 0, `nothing shows in ${JSON.stringify(band)}`);

  const refused = await host.invoke('set_paint_area', { area: [0, 0, 0, 10] });
  assert.equal(refused.ok, false, 'an area with no width is refused');
  assert.ok(await viewSize(480, 360), 'and changes nothing');

  assert.deepEqual(await host.invoke('set_paint_area', { area: null }), { ok: true, value: null });
  await waitFor(() => viewSize(1280, 800), 'the page to lay out in the whole window');
  await sleep(800);
  assert.equal(await blue(10, 10), 1600, 'the mark shows in the window corner again');
  assert.equal(await blue(410, 210), 0, 'and no longer at the former corner');

  // A page loaded anew lays out in the whole window, whatever area the one before had.
  await host.invoke('set_paint_area', { area: [400, 200, 480, 360] });
  await waitFor(() => viewSize(480, 360), 'the page to lay out in the area');
  await host.evaluate('location.reload(); return null;');
  await sleep(1500);
  await waitFor(
    async () => JSON.stringify(await host.evaluate(STAGE_SIZE_SCRIPT)) === '[1280,800]',
    "the reloaded page's stage to span the window",
  );
});
