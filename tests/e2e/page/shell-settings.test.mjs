// The settings panel and the end of the first launch, in Chromium with a fake clock and a recording pet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

async function openSettings(s) {
  await s.page.evaluate(() => document.getElementById('btn-settings').click());
  await s.page.click('#panel-settings summary:has-text("行为与交互")');
}

const stored = async (s) => JSON.parse(await s.storedState());
const checked = (s, id) => s.page.evaluate((i) => document.getElementById(i).checked, id);

test('first launch: the panel opens with "朋友" selected; Enter while composing waits, a plain Enter saves', async () => {
  const s = await openShell({ stored: null });
  try {
    await s.run(500);
    const head = await s.pet('pet.getHeadWorldPos()');
    await s.page.mouse.click(head.x, head.y);
    await s.run(460);
    assert.equal(await s.page.isVisible('#panel-settings'), true);
    const focus = await s.page.evaluate(() => {
      const f = document.activeElement;
      return [f.id, f.value.slice(f.selectionStart, f.selectionEnd)];
    });
    assert.deepEqual(focus, ['user-name-input', '朋友'], 'the name field has the focus, its text selected');

    await s.page.keyboard.type('阿岚');
    await s.page.evaluate(() => {
      const field = document.getElementById('user-name-input');
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true }));
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', keyCode: 229, bubbles: true }));
    });
    assert.equal((await stored(s)).userName, '朋友', 'Enter during composition does not save');
    await s.page.keyboard.press('Enter');
    assert.equal((await stored(s)).userName, '阿岚');
    assert.equal(await s.bubble(), '记住啦，以后我就叫你 阿岚，请多关照。');
    assert.equal(await s.page.textContent('#save-name-btn'), '已保存');
    await s.run(1500);
    assert.equal(await s.page.textContent('#save-name-btn'), '保存');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('controls: filled from the record, each change acts and is saved at once', async () => {
  const s = await openShell({
    stored: {
      hasUnboxed: true,
      autoChat: false,
      scale: 0.8,
      patrolMode: 'edges',
      hoverMenu: false,
      soundEnabled: true,
    },
  });
  try {
    await s.run(7000);
    await openSettings(s);
    assert.equal(await s.page.inputValue('#user-name-input'), '朋友');
    assert.equal(await s.page.textContent('#scale-val'), '80%');
    const lit = () =>
      s.page.evaluate(() => [...document.querySelectorAll('#patrol-segmented .lit')].map((b) => b.dataset.patrol));
    assert.deepEqual(await lit(), ['edges']);
    const switches = ['chk-window-perch', 'chk-hover-menu', 'chk-auto-chat', 'chk-typing-react', 'chk-sound'];
    const states = async () => Promise.all(switches.map((id) => checked(s, id)));
    assert.deepEqual(await states(), [false, false, false, true, true]);

    await s.page.click('[data-patrol="stay"]');
    assert.deepEqual(await lit(), ['stay']);
    assert.equal((await stored(s)).patrolMode, 'stay');
    assert.equal(await s.pet('pet.patrolMode'), 'stay');
    assert.equal(await s.bubble(), '已切换：原地漂浮不乱跑。');

    // Each step of the slider resizes the pet and saves.
    await s.page.focus('#pet-scale-slider');
    await s.page.keyboard.press('ArrowRight');
    assert.equal((await stored(s)).scale, 0.81);
    await s.page.keyboard.press('ArrowRight');
    assert.equal((await stored(s)).scale, 0.82);
    assert.equal(await s.pet('pet.SCALE'), 0.82);
    assert.equal(await s.page.textContent('#scale-val'), '82%');

    await s.page.click('#chk-hover-menu');
    await s.page.click('#chk-sound');
    await s.page.click('#chk-typing-react');
    const after = await stored(s);
    assert.deepEqual([after.hoverMenu, after.soundEnabled, after.typingReact], [true, false, false]);
    assert.deepEqual(await s.pet('[pet.sound.enabled, pet.typingReact]'), [false, false]);

    await s.pet("(pet.mode = 'sleep', pet.clingSide = 'left', pet.x = 90, pet.headOffY = -200)");
    await s.page.click('#btn-reset-pos');
    assert.deepEqual(await s.pet('[pet.mode, pet.clingSide, pet.x, pet.headOffX, pet.headOffY]'), [
      'walk',
      null,
      640,
      0,
      -66,
    ]);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('the window perch: told to the host, off drops the pet to the bottom edge, off again after a restart', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false } });
  try {
    await s.run(7000);
    await openSettings(s);
    const before = await s.storedState();
    await s.page.click('#chk-window-perch');
    assert.deepEqual(await s.pet('[pet.windowPerch, pet.perchAttached]'), [true, true]);
    assert.match(await s.bubble(), /^开启窗口贴贴！/);
    await s.pet('(pet.perchBounds = { x: 100, y: 200, width: 600, height: 400 }, pet.y = 200, 0)');
    await s.page.click('#chk-window-perch');
    assert.deepEqual(await s.pet('[pet.windowPerch, pet.perchBounds, pet.y]'), [false, null, 790]);
    assert.equal(await s.bubble(), '已回到屏幕底边巡游。');
    const perchCommands = (await s.commands()).filter(([c]) => c === 'set_window_perch');
    assert.deepEqual(perchCommands, [
      ['set_window_perch', { enabled: true }],
      ['set_window_perch', { enabled: false }],
    ]);
    assert.equal(await s.storedState(), before, 'the perch is never saved');

    await s.page.click('#chk-window-perch');
    await s.page.reload();
    assert.equal(await checked(s, 'chk-window-perch'), false, 'off after a restart');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('the autostart switch is off and disabled in browser preview', async () => {
  const s = await openShell({ stored: { hasUnboxed: true }, bridge: false });
  try {
    assert.deepEqual(
      await s.page.evaluate(() => {
        const box = document.getElementById('chk-autostart');
        return [box.checked, box.disabled];
      }),
      [false, true],
    );
    assert.equal(await s.page.isHidden('#behaviour-platform-note'), true);
  } finally {
    await s.close();
  }
});
