// Dock, context menu and panels, in Chromium with a fake clock and a recording pet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

const W = 1280;
const H = 800;

async function session(stored = {}) {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false, ...stored } });
  await s.run(7000); // past the greeting
  return s;
}

// Layout boxes (panels pop in with a short scale animation that a client rect would include).
const rect = (s, sel) =>
  s.page.evaluate((q) => {
    const el = document.querySelector(q);
    let left = 0;
    let top = 0;
    for (let e = el; e; e = e.offsetParent) {
      left += e.offsetLeft;
      top += e.offsetTop;
    }
    const width = el.offsetWidth;
    const height = el.offsetHeight;
    return { left, top, right: left + width, bottom: top + height, width, height };
  }, sel);
const hasClass = (s, id, cls) =>
  s.page.evaluate(([i, c]) => document.getElementById(i).classList.contains(c), [id, cls]);
const openPanels = (s) =>
  s.page.evaluate(() => [...document.querySelectorAll('.floating-panel:not(.hidden)')].map((p) => p.id));

async function rightClickPet(s) {
  const head = await s.pet('pet.getHeadWorldPos()');
  await s.page.mouse.click(head.x, head.y, { button: 'right' });
}

async function menuChoose(s, action, submenu) {
  await rightClickPet(s);
  if (submenu) await s.page.hover(`#context-menu .has-submenu:has([data-action="${action}"])`);
  await s.page.click(`#context-menu [data-action="${action}"]`);
}

test('dock: shows on hover, opens one panel at a time, lights its button, hides 360 ms after the pointer leaves', async () => {
  const s = await session();
  try {
    const head = await s.pet('pet.getHeadWorldPos()');
    assert.equal(await hasClass(s, 'dock-bar', 'visible'), false);
    await s.page.mouse.move(head.x, head.y);
    assert.equal(await hasClass(s, 'dock-bar', 'visible'), true, 'hovering the pet shows the dock');
    await s.run(50);
    const dock = await s.page.evaluate(() => document.getElementById('dock-bar').getBoundingClientRect().toJSON());
    const { x, y, boxes } = await s.pet('({ x: pet.x, y: pet.y, boxes: pet.hitBoxes() })');
    const clear = (b) => dock.right <= b.left || dock.left >= b.right || dock.bottom <= b.top || dock.top >= b.bottom;
    assert.ok(
      clear(boxes.head) && clear(boxes.body) && dock.left > x && dock.bottom <= H - 16 && dock.bottom >= y - 40,
      `a row beside the feet of a pet on the bottom edge, clear of it: ${JSON.stringify(dock)}`,
    );

    await s.page.click('#btn-wardrobe');
    assert.deepEqual(await openPanels(s), ['panel-wardrobe']);
    assert.equal(await hasClass(s, 'btn-wardrobe', 'active'), true);
    await s.page.click('#btn-settings'); // the panel beside the pet leaves the dock's buttons free
    assert.deepEqual(await openPanels(s), ['panel-settings'], 'opening settings closes the wardrobe');
    assert.equal(await hasClass(s, 'btn-wardrobe', 'active'), false, 'and unlights its button');
    assert.equal(await hasClass(s, 'btn-settings', 'active'), true);
    assert.equal(await s.pet('pet.uiPaused'), true, 'an open panel pauses roaming');
    await menuChoose(s, 'toggle-settings');
    assert.deepEqual(await openPanels(s), [], 'choosing an open panel closes it');
    assert.equal(await s.pet('pet.uiPaused'), false);

    await s.page.mouse.move(5, 5);
    await s.pet('pet.processHoverPoint(5, 5)');
    await s.run(350);
    assert.equal(await hasClass(s, 'dock-bar', 'visible'), true, 'still there before 360 ms');
    await s.run(20);
    assert.equal(await hasClass(s, 'dock-bar', 'visible'), false);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('dock stays visible while a panel is open, even with the hover dock off', async () => {
  const s = await session({ hoverMenu: false });
  try {
    const head = await s.pet('pet.getHeadWorldPos()');
    await s.page.mouse.move(head.x, head.y);
    await s.run(400);
    assert.equal(await hasClass(s, 'dock-bar', 'visible'), false, 'hover does not show it with the setting off');
    await menuChoose(s, 'toggle-assistant');
    await s.run(50); // a frame anchors the dock below the pet
    await s.page.mouse.move(5, 5);
    await s.run(1000);
    assert.equal(await hasClass(s, 'dock-bar', 'visible'), true);
    await s.page.click('#panel-assistant .panel-close');
    assert.deepEqual(await openPanels(s), []);
    await s.run(400);
    assert.equal(await hasClass(s, 'dock-bar', 'visible'), false);
  } finally {
    await s.close();
  }
});

test('context menu near the bottom-right corner stays 16 px inside and its pose flyout opens to the left', async () => {
  const s = await session();
  try {
    await s.pet(`(pet.x = ${W - 30}, pet.y = ${H - 10})`);
    await rightClickPet(s);
    assert.equal(await s.page.isVisible('#context-menu'), true);
    const menu = await rect(s, '#context-menu');
    assert.ok(menu.right <= W - 16 && menu.bottom <= H - 16 && menu.left >= 16 && menu.top >= 16, JSON.stringify(menu));
    assert.equal(await hasClass(s, 'ctx-pose-submenu', 'flip-left'), true);
    await s.page.hover('#ctx-pose-wrap');
    await s.run(200);
    const flyout = await rect(s, '#ctx-pose-submenu');
    assert.ok(flyout.right <= menu.left, "the flyout is on the menu's left");
    assert.ok(
      flyout.bottom <= H - 16 + 0.5 && flyout.top >= 16 - 0.5,
      `the flyout is inside vertically: ${JSON.stringify(flyout)}`,
    );
    assert.equal(await s.pet('pet.uiPaused'), true, 'the open menu pauses roaming');
    assert.equal(await s.page.isVisible('#ctx-zen-btn'), false, '喝茶开悟 only with the monk robe');

    await s.page.click('#ctx-pose-wrap > .menu-label');
    assert.equal(await s.page.isVisible('#context-menu'), false, 'clicking 姿态动作 itself closes the menu');
    assert.equal(await s.pet('pet.uiPaused'), false);

    await s.pet('(pet.accessories.monkRobe = true, pet.x = 300, pet.y = 790)');
    await rightClickPet(s);
    assert.equal(await s.page.isVisible('#ctx-zen-btn'), true);
    assert.equal(await hasClass(s, 'ctx-pose-submenu', 'flip-left'), false, 'room on the right');
    await s.page.keyboard.press('Escape');
    assert.equal(await s.page.isVisible('#context-menu'), false, 'Escape closes it');
  } finally {
    await s.close();
  }
});

test('a press outside the open menu only closes it', async () => {
  const s = await session();
  try {
    const head = await s.pet('pet.getHeadWorldPos()');
    await rightClickPet(s);
    // The menu opens with its corner at the press; a point on the pet left of it is outside the menu.
    const outside = { x: head.x - 20, y: head.y };
    await s.page.mouse.click(outside.x, outside.y);
    assert.equal(await s.page.isVisible('#context-menu'), false);
    assert.equal(await s.bubble(), null, 'the press did not reach the pet as a click');
    await s.page.mouse.click(outside.x, outside.y);
    assert.notEqual(await s.bubble(), null, 'the next click does');
  } finally {
    await s.close();
  }
});

test('poses: each sets its mode and speaks its line; 边缘巡游 while pinned unpins first', async () => {
  const s = await session({ userName: '小林' });
  try {
    await menuChoose(s, 'pose-dance', true);
    assert.equal(await s.pet('pet.mode'), 'dance');
    assert.equal(await s.bubble(), '扭起来！小林看我六条脚的魔性舞步。');
    await s.run(4000);

    await menuChoose(s, 'toggle-pin');
    assert.equal(await s.pet('pet.isPinned'), true);
    assert.equal(await s.bubble(), '双脚已钉住。拖我的头可以无限拉长，拖我的脚还能挪位置。');
    assert.equal(await hasClass(s, 'btn-pin', 'active'), true);
    assert.equal(await s.page.getAttribute('#btn-pin', 'title'), '已固定（点击取消）');
    await rightClickPet(s);
    assert.equal(await s.page.textContent('#ctx-pin-btn .menu-label'), '取消固定');
    await s.page.keyboard.press('Escape');
    await s.run(4300);

    await menuChoose(s, 'pose-walk', true);
    assert.equal(await s.pet('pet.isPinned'), false, 'unpinned first');
    assert.equal(await s.pet('pet.mode'), 'walk');
    assert.equal(
      await s.bubble(),
      '双脚解放啦，继续沿边漂浮。',
      'the unpin line holds the bubble; the pose line is dropped',
    );
    assert.equal(await s.page.getAttribute('#btn-pin', 'title'), '固定双脚（可无限拉长）');
  } finally {
    await s.close();
  }
});

test('跳绳挑战 shows in the games flyout and enters the game', async () => {
  const s = await session({ jrBest: 12 });
  try {
    await rightClickPet(s);
    await s.page.hover('#context-menu .has-submenu:has([data-action="start-jumprope"])');
    assert.equal(await s.page.isVisible('#context-menu [data-action="start-jumprope"]'), true, 'the 跳绳挑战 row');
    await s.page.click('#context-menu [data-action="start-jumprope"]');
    assert.equal(await s.pet('pet.jr.active'), true);
    assert.match(await s.bubble(), /当前最高纪录 12 下/);
  } finally {
    await s.close();
  }
});

test('opening a panel stops the jump-rope game and puts the book of answers away', async () => {
  const s = await session({ jrBest: 12 });
  try {
    await s.pet("(pet.jr.active = true, pet.jr.state = 'ready')");
    await s.emit('tafu:tray-action', 'open-settings');
    assert.equal(await s.pet('pet.jr.active'), false);
    assert.deepEqual(await openPanels(s), ['panel-settings']);
    await s.page.click('#panel-settings .panel-close');

    await menuChoose(s, 'open-oracle', true);
    assert.equal(await s.page.isVisible('#oracle-hud'), true);
    assert.equal(await s.pet('pet.mysticAura'), true);
    assert.equal(await s.pet('pet.uiPaused'), true);
    assert.equal(await s.page.evaluate(() => document.activeElement.id), 'oracle-num');
    assert.match(await s.bubble(), /^心里默念一个问题/);
    await menuChoose(s, 'toggle-wardrobe');
    assert.equal(await s.page.isVisible('#oracle-hud'), false);
    assert.equal(await s.pet('pet.mysticAura'), false);

    await menuChoose(s, 'open-fortune', true);
    assert.deepEqual(
      await openPanels(s),
      ['panel-fortune'],
      'without its feature, the fortune entry opens the empty panel',
    );
    await s.pet("(pet.mode = 'fortuneBox', pet.mysticAura = true, pet.sticksMonkOverride = true)");
    await s.page.click('#panel-fortune .panel-close');
    assert.deepEqual(
      await s.pet('[pet.mode, pet.mysticAura, pet.sticksMonkOverride]'),
      ['walk', false, false],
      'close effects',
    );
    await menuChoose(s, 'open-chat');
    await s.pet("(pet.chatState = 'thinking')");
    await menuChoose(s, 'toggle-wardrobe');
    assert.equal(await s.pet('pet.chatState'), 'none', 'closing the chat panel ends its state');
  } finally {
    await s.close();
  }
});

test('panels: placed beside the pet, dragged by the header within the window, pulled back in when they grow', async () => {
  const s = await session();
  try {
    await s.pet('(pet.x = 400, pet.y = 790)');
    await menuChoose(s, 'toggle-settings');
    const placed = await rect(s, '#panel-settings');
    const S = await s.pet('pet.SCALE');
    assert.equal(placed.left, Math.round(400 + 72 * S + 18), "on the pet's right");

    const header = await rect(s, '#panel-settings .panel-header');
    await s.page.mouse.move(header.left + 40, header.top + 10);
    await s.page.mouse.down();
    await s.page.mouse.move(header.left - 2000, header.top - 2000, { steps: 3 });
    await s.page.mouse.up();
    const dragged = await rect(s, '#panel-settings');
    assert.deepEqual([dragged.left, dragged.top], [8, 8], 'dragging stops 8 px inside');

    await s.page.mouse.move(header.left + 40 - (placed.left - 8), header.top + 10 - (placed.top - 8));
    await s.page.mouse.down();
    await s.page.mouse.move(600, 640, { steps: 3 });
    await s.page.mouse.up();
    await s.page.evaluate(() => {
      const filler = document.createElement('div');
      filler.style.height = '600px';
      document.querySelector('#panel-settings .panel-body').appendChild(filler);
    });
    // The panel learns of its new size from a resize observer, in the browser's next real frame.
    const grownInside = async () => Math.abs((await rect(s, '#panel-settings')).bottom - (H - 16)) <= 1;
    assert.ok(
      await s.settle(grownInside),
      `a grown panel moves up to stay 16 px inside: ${JSON.stringify(await rect(s, '#panel-settings'))}`,
    );
  } finally {
    await s.close();
  }
});

test('dock icons: the picker adds and removes, but never the last one', async () => {
  const s = await session({ dockIcons: ['settings'] });
  try {
    const shownDock = () =>
      s.page.evaluate(() => [...document.querySelectorAll('#dock-bar .dock-btn:not(.hidden)')].map((b) => b.id));
    assert.deepEqual(await shownDock(), ['btn-settings']);
    await menuChoose(s, 'toggle-settings');
    // The picker sits in its accordion of the settings panel.
    await s.page.click('#panel-settings summary:has-text("快捷图标（悬浮栏）")');
    assert.deepEqual(
      await s.page.evaluate(() => [...document.querySelectorAll('#dock-icon-picker .chip')].map((c) => c.textContent)),
      ['聊天', '语音', '固定', '衣橱', '助手', '占卜', '放松', '音乐', '设置'],
    );
    const before = await s.storedState();
    await s.page.click('[data-pick-dock="settings"]');
    assert.equal(await s.bubble(), '至少保留 1 个快捷图标哦～');
    assert.deepEqual(await shownDock(), ['btn-settings'], 'nothing changes');
    assert.equal(await s.storedState(), before, 'nothing is saved');

    await s.page.click('[data-pick-dock="noise"]');
    assert.deepEqual(await shownDock(), ['btn-dock-noise', 'btn-settings'], 'shown in dock order');
    assert.deepEqual(JSON.parse(await s.storedState()).dockIcons, ['settings', 'noise']);
    assert.equal(await hasClass(s, 'btn-dock-noise', 'hidden'), false);
    assert.equal(
      await s.page.evaluate(() => document.querySelector('[data-pick-dock="noise"]').classList.contains('active')),
      true,
    );
    await s.page.click('[data-pick-dock="settings"]');
    assert.deepEqual(await shownDock(), ['btn-dock-noise']);
  } finally {
    await s.close();
  }
});

// Boxes as the user sees them (transforms included).
const box = (s, sel) => s.page.evaluate((q) => document.querySelector(q).getBoundingClientRect().toJSON(), sel);
const inside = (r, pad = 0) =>
  r.left >= pad - 0.5 && r.top >= pad - 0.5 && r.right <= W - pad + 0.5 && r.bottom <= H - pad + 0.5;
const apart = (a, b) => a.right <= b.left || a.left >= b.right || a.bottom <= b.top || a.top >= b.bottom;

test('panels beside the pet leave every dock button free to click', async () => {
  const s = await session({
    dockIcons: ['chat', 'voice', 'pin', 'wardrobe', 'assistant', 'fortune', 'relax', 'noise', 'settings'],
  });
  try {
    for (const x of [400, 640, 1150]) {
      await s.pet(`(pet.x = ${x}, pet.y = 790)`);
      await menuChoose(s, 'toggle-assistant');
      await s.run(50);
      const covered = await s.page.evaluate(() =>
        [...document.querySelectorAll('#dock-bar .dock-btn:not(.hidden)')]
          .filter((b) => {
            const r = b.getBoundingClientRect();
            return !b.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
          })
          .map((b) => b.id),
      );
      assert.deepEqual(covered, [], `pet at x ${x}: dock buttons under the panel`);
      await menuChoose(s, 'toggle-assistant');
    }
  } finally {
    await s.close();
  }
});

test('the dock stays inside the window near the side edges, and the bubble keeps clear of its column', async () => {
  const s = await session({
    dockIcons: ['chat', 'voice', 'pin', 'wardrobe', 'assistant', 'fortune', 'relax', 'noise', 'settings'],
  });
  try {
    for (const x of [10, W - 10]) {
      await s.pet(`(pet.x = ${x}, pet.y = 790, pet.isHovered = true)`);
      await s.pet('pet.callbacks.onHoverChange(true)');
      await s.run(50);
      const dock = await box(s, '#dock-bar');
      assert.ok(inside(dock), `pet at x ${x}: the dock row ${JSON.stringify(dock)} leaves the window`);
    }
    for (const side of ['left', 'right']) {
      await s.pet(`(pet.clingSide = '${side}', pet.x = ${side === 'left' ? 20 : W - 20}, pet.y = 500)`);
      await s.pet('pet.callbacks.onHeadPat()');
      await s.run(50);
      assert.equal(await hasClass(s, 'dock-bar', 'vertical'), true, 'a column beside the clinging pet');
      const dock = await box(s, '#dock-bar');
      const bubble = await box(s, '#speech-bubble');
      assert.ok(
        inside(dock) && inside(bubble),
        `${side}: dock ${JSON.stringify(dock)}, bubble ${JSON.stringify(bubble)}`,
      );
      assert.ok(
        apart(dock, bubble),
        `${side}: the bubble ${JSON.stringify(bubble)} covers the dock ${JSON.stringify(dock)}`,
      );
      await s.run(4000);
    }
  } finally {
    await s.close();
  }
});

test('near the right edge every flyout opens to the left, inside the window', async () => {
  const s = await session();
  try {
    await s.pet(`(pet.x = ${W - 30}, pet.y = ${H - 10})`);
    await rightClickPet(s);
    for (const action of ['pose-dance', 'open-wordguess', 'start-breath']) {
      const row = `#context-menu .has-submenu:has([data-action="${action}"])`;
      await s.page.hover(row);
      await s.run(200); // the flyout fades in
      const flyout = await box(s, `${row} > .submenu`);
      assert.ok(inside(flyout, 12), `the flyout of ${action} leaves the window: ${JSON.stringify(flyout)}`);
    }
  } finally {
    await s.close();
  }
});

test('an open panel and a card come back inside when the window shrinks', async () => {
  const s = await session();
  try {
    await s.pet('(pet.x = 1000, pet.y = 790)');
    await menuChoose(s, 'toggle-settings');
    await s.page.evaluate(() => {
      const card = document.getElementById('update-hud');
      card.classList.remove('hidden');
      card.style.left = '1000px';
      card.style.top = '640px';
    });
    await s.run(50);
    await s.page.setViewportSize({ width: 600, height: 480 });
    const smallW = 600;
    const smallH = 480;
    const inside = async (sel) => {
      const r = await rect(s, sel);
      return r.left >= 16 && r.top >= 16 && r.right <= smallW - 16 && r.bottom <= smallH - 16;
    };
    // The resize event comes in the browser's next real frame.
    for (const sel of ['#panel-settings', '#update-hud']) {
      assert.ok(
        await s.settle(() => inside(sel)),
        `${sel} stays out of the smaller window: ${JSON.stringify(await rect(s, sel))}`,
      );
    }
  } finally {
    await s.close();
  }
});

test("the lit pin row stands out in the menu's accent colour", async () => {
  const s = await session();
  try {
    await menuChoose(s, 'toggle-pin');
    await s.run(4300);
    await rightClickPet(s);
    await s.page.mouse.move(5, 5); // no row under the pointer
    const look = (sel) =>
      s.page.evaluate((q) => {
        const st = getComputedStyle(document.querySelector(q));
        return { color: st.color, background: st.backgroundColor, shadow: st.boxShadow };
      }, sel);
    const lit = await look('#ctx-pin-btn');
    const plain = await look('#context-menu [data-action="open-chat"]');
    const accent = await s.page.evaluate(() => {
      const probe = document.createElement('div');
      probe.style.color = 'var(--tafu-orange)';
      document.body.appendChild(probe);
      const c = getComputedStyle(probe).color;
      probe.remove();
      return c;
    });
    assert.notEqual(lit.color, plain.color, "the lit row's text differs from a plain row's");
    assert.notEqual(lit.background, plain.background, 'and so does its background');
    assert.ok(lit.shadow.includes(accent), `it carries the accent ${accent}: ${lit.shadow}`);
    if (process.env.TAFU_SCREENSHOTS)
      await s.page.locator('#context-menu').screenshot({ path: `${process.env.TAFU_SCREENSHOTS}/lit-pin-row.png` });
  } finally {
    await s.close();
  }
});
