// What a new user met where floating things landed on what they needed, in Chromium: the box under
// the dock on first launch, the pet under the panel its recall was chosen in, panels reopening
// scrolled with their header out of view, a disabled button that looked active, the browser's own
// focus ring, and the pet walking away from the birthday card.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

const H = 800;
const apart = (a, b) => a.right <= b.left || a.left >= b.right || a.bottom <= b.top || a.top >= b.bottom;
// A layout box in the stage: no pop-in transform.
const layoutBox = (s, id) =>
  s.page.evaluate((i) => {
    const el = document.getElementById(i);
    return {
      left: el.offsetLeft,
      top: el.offsetTop,
      right: el.offsetLeft + el.offsetWidth,
      bottom: el.offsetTop + el.offsetHeight,
    };
  }, id);

test('first launch: with the dock showing, a click anywhere on the box opens it', async () => {
  const s = await openShell({ stored: null, realEngine: true });
  try {
    await s.run(600);
    assert.equal(await s.pet('pet.mode'), 'box');
    const { head, body } = await s.pet('pet.hitBoxes()');
    await s.page.mouse.move((head.left + head.right) / 2, (head.top + head.bottom) / 2);
    await s.run(100);
    assert.equal(await s.page.evaluate(() => document.getElementById('dock-bar').classList.contains('visible')), true);
    const x = (body.left + body.right) / 2;
    const points = [0.25, 0.5, 0.75, 0.9].map((f) => [x, body.top + f * (body.bottom - body.top)]);
    const hits = await s.page.evaluate(
      (ps) => ps.map(([px, py]) => document.elementFromPoint(px, Math.min(py, innerHeight - 1))?.id || ''),
      points,
    );
    assert.deepEqual(hits, ['tafu-canvas', 'tafu-canvas', 'tafu-canvas', 'tafu-canvas'], 'the box, not the dock');
    const [, low] = points[2];
    await s.page.mouse.click(x, low);
    assert.equal(await s.pet('pet.mode'), 'walk', 'the click on the lower half of the box opened it');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('"召回底边中央" in the settings panel does not leave the pet under that panel', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false, patrolMode: 'stay' }, realEngine: true });
  try {
    await s.run(7000);
    // The panel opens on the pet's right, over the middle of the bottom edge where the recall lands.
    await s.pet(`(pet.x = 400, pet.y = ${H - 10})`);
    await s.run(100);
    await s.emit('tafu:tray-action', 'open-settings');
    await s.run(100);
    const before = await layoutBox(s, 'panel-settings');
    assert.ok(before.left < 640 && before.right > 640, `the panel spans the middle: ${JSON.stringify(before)}`);
    await s.page.evaluate(() => document.getElementById('btn-reset-pos').click());
    await s.run(300);
    const panel = await layoutBox(s, 'panel-settings');
    const { head, body } = await s.pet('pet.hitBoxes()');
    assert.equal(await s.pet('pet.x'), 640, 'recalled to the middle');
    assert.ok(apart(panel, head) && apart(panel, body), `the panel ${JSON.stringify(panel)} clears the pet`);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('a panel keeps its header in view while its body scrolls, and reopens scrolled to the top', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false } });
  try {
    await s.run(7000);
    await s.emit('tafu:tray-action', 'open-assistant');
    await s.run(50);
    // Every section open: far more than the panel's height.
    const scrolled = await s.page.evaluate(() => {
      const panel = document.getElementById('panel-assistant');
      for (const d of panel.querySelectorAll('details')) d.open = true;
      for (const el of [panel, panel.querySelector('.panel-body')]) el.scrollTop = 400;
      return panel.scrollTop + panel.querySelector('.panel-body').scrollTop;
    });
    assert.ok(scrolled > 0, 'the panel scrolls');
    const headerShows = () =>
      s.page.evaluate(() => {
        const close = document.querySelector('#panel-assistant .panel-close');
        const r = close.getBoundingClientRect();
        return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === close;
      });
    await s.settle(async () => false, 300); // the pop-in ends on the browser's own time
    assert.equal(await headerShows(), true, 'the close button stays in view while the body is scrolled');
    await s.emit('tafu:tray-action', 'open-assistant'); // closes it
    await s.emit('tafu:tray-action', 'open-assistant'); // and opens it again
    await s.settle(async () => false, 300);
    const top = await s.page.evaluate(() => {
      const panel = document.getElementById('panel-assistant');
      return panel.scrollTop + panel.querySelector('.panel-body').scrollTop;
    });
    assert.equal(top, 0, 'reopened at the top');
    assert.equal(await headerShows(), true);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('a disabled button looks disabled, and focus shows in the house colour, not the browser blue', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false } });
  try {
    await s.run(7000);
    const look = (id) =>
      s.page.evaluate((i) => {
        const st = getComputedStyle(document.getElementById(i));
        return { background: st.backgroundColor, outline: st.outlineStyle, shadow: st.boxShadow };
      }, id);
    const confirm = await s.page.evaluate(() => document.getElementById('btn-tarot-confirm').disabled);
    assert.equal(confirm, true, 'the tarot confirm button starts disabled');
    const enabledPrimary = await look('btn-pomo-start');
    assert.notEqual((await look('btn-tarot-confirm')).background, enabledPrimary.background, 'not the active orange');

    await s.emit('tafu:tray-action', 'open-assistant');
    await s.run(50);
    await s.page.evaluate(() => {
      for (const d of document.querySelectorAll('#panel-assistant details')) d.open = true;
    });
    await s.page.focus('#pomo-minutes-input');
    await s.page.keyboard.press('Tab');
    assert.equal(await s.page.evaluate(() => document.activeElement.id), 'btn-pomo-plus');
    const ring = await look('btn-pomo-plus');
    assert.equal(ring.outline, 'none', 'no browser focus ring');
    assert.match(ring.shadow, /rgba\(226, 90, 43/, 'an orange ring instead');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('the pet stays beside the birthday card while it shows', async () => {
  const s = await openShell({
    stored: { hasUnboxed: true, autoChat: false, lastBirthdayEggDate: '2026-12-02' },
    clockStart: new Date('2026-12-02T10:00:00').getTime(),
  });
  try {
    await s.run(7000);
    await s.page.evaluate(() => document.getElementById('btn-dock-birthday').click());
    await s.run(100);
    assert.equal(await s.page.isVisible('#birthday-hud'), true);
    assert.equal(await s.pet('pet.uiPaused'), true, 'no roaming while the card shows');
    await s.page.click('#btn-bday-stop');
    await s.run(100);
    assert.equal(await s.pet('pet.uiPaused'), false, 'roaming again once it is closed');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('the breathing card stays 16 px inside the work area at the bottom, once its text is in', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false, patrolMode: 'stay' }, realEngine: true });
  try {
    await s.run(7000);
    await s.pet(`(pet.x = 640, pet.y = ${H - 10})`);
    await s.run(100);
    await s.page.evaluate(() => document.getElementById('btn-dock-relax').click());
    const inside = async () => (await layoutBox(s, 'breath-hud')).bottom <= H - 16;
    assert.ok(await s.settle(inside), `the card: ${JSON.stringify(await layoutBox(s, 'breath-hud'))}`);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});
