// The page's half of the desktop: click-through, hooks, host events, secrets at start and the
// browser-preview fallbacks. In Chromium with a fake bridge that records commands and a fake clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

async function session(options = {}) {
  const s = await openShell({
    ...options,
    stored: { hasUnboxed: true, autoChat: false, userName: '小林', ...options.stored },
  });
  await s.run(7000); // past the greeting
  return s;
}

// The host's cursor watcher: evaluates the hook for each point, as its script text does.
const cursorAt = (s, x, y) =>
  s.page.evaluate(([px, py]) => window.__tafuWinHitTest && window.__tafuWinHitTest(px, py), [x, y]);
// Every input region the page sent, oldest first; and the one in force.
const regions = async (s) => (await s.commands()).filter(([c]) => c === 'set_input_region').map(([, a]) => a.rects);
const region = async (s) => (await regions(s)).at(-1);
const covers = (rects, x, y) => rects.some(([rx, ry, w, h]) => x >= rx && x < rx + w && y >= ry && y < ry + h);
const WHOLE = [[0, 0, 1280, 800]];
const centre = (s, selector) =>
  s.page.evaluate((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, selector);

test('input region: the pet hit boxes, grown a little, sent only when they change', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false, userName: '小林' } });
  try {
    await s.run(7000);
    const boxes = await s.pet('pet.hitBoxes()');
    const grown = [boxes.head, boxes.body].map(({ left, top, right, bottom }) => {
      const [l, t] = [Math.floor(left - 2), Math.floor(top - 2)];
      return [l, t, Math.ceil(right + 2) - l, Math.ceil(bottom + 2) - t];
    });
    assert.deepEqual(await region(s), grown, 'the head box, then the body box');

    const before = (await regions(s)).length;
    await s.run(500);
    for (let x = 10; x < 1200; x += 37) await cursorAt(s, x, 100 + x / 3);
    assert.equal((await regions(s)).length, before, 'a still pet and a moving cursor send nothing');
    assert.equal((await s.commands()).filter(([c]) => c === 'set_ignore_mouse').length, 0, 'nor click-through');
    assert.deepEqual(await s.pet('[pet.mouseX, pet.mouseY]'), [1194, 498], 'the desktop cursor reaches the engine');

    const head = await s.pet('pet.getHeadWorldPos()');
    await cursorAt(s, head.x, head.y);
    assert.equal(await s.pet('pet.isHovered'), true, 'hovering the head');
    await cursorAt(s, 40, 300);
    assert.equal(await s.pet('pet.isHovered'), false, 'the hover ends off the pet');

    await s.pet('(pet.x += 100, pet.headOffY = -90)');
    await s.run(100); // the next frame of a pet standing still
    const moved = await regions(s);
    assert.ok(moved.length > before, 'a moved pet sends its new boxes');
    const now = moved.at(-1);
    const head2 = await s.pet('pet.getHeadWorldPos()');
    assert.ok(covers(now, head2.x, head2.y) && !covers(now, head.x - 60, head.y), 'the head box follows the head');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('the showing bubble stays out of the region; the dock, an open panel and the open menu are in it', async () => {
  const s = await session();
  try {
    await s.pet('pet.callbacks.onHeadPat()');
    await s.run(50);
    const bubble = await centre(s, '#speech-bubble');
    assert.equal(covers(await region(s), bubble.x, bubble.y), false, 'the bubble never takes input');

    const head = await s.pet('pet.getHeadWorldPos()');
    await cursorAt(s, head.x, head.y); // hover shows the dock
    await s.run(50);
    const button = await centre(s, '#btn-settings');
    assert.ok(covers(await region(s), button.x, button.y), 'the visible dock takes input');

    await s.page.mouse.click(button.x, button.y);
    assert.equal(await s.page.isVisible('#panel-settings'), true);
    await cursorAt(s, 20, 20);
    await s.run(50);
    const panel = await centre(s, '#panel-settings');
    assert.ok(covers(await region(s), panel.x, panel.y), 'the open panel takes input');
    assert.equal(covers(await region(s), 20, 20), false, 'the empty desktop does not');
    await s.page.click('#panel-settings .panel-close');
    await s.run(50);
    assert.equal(covers(await region(s), panel.x, panel.y), false, 'a closed panel gives its place back');

    // The engine's right-click callback, as a press on the pet raises it.
    await s.pet(`pet.callbacks.onContextMenu(${head.x}, ${head.y})`);
    assert.deepEqual(await region(s), WHOLE, 'opening the menu makes the whole window take input at once');
    await s.run(50);
    assert.deepEqual(await region(s), WHOLE, 'and it stays so while the menu is open');
    const clicks = await s.pet("pet.calls.filter(([c]) => c === 'processHoverPoint').length");
    await s.page.mouse.click(20, 20);
    assert.equal(await s.page.isVisible('#context-menu'), false, 'the first press outside closes it');
    assert.equal(await s.page.isVisible('#panel-settings'), false, 'and does nothing else');
    assert.ok((await s.pet("pet.calls.filter(([c]) => c === 'processHoverPoint').length")) > clicks, 'fed again');
    await s.run(50);
    assert.equal(covers(await region(s), 20, 20), false, 'then clicks there pass through again');
  } finally {
    await s.close();
  }
});

test('a dragged pet, the jump-rope game and files dragged over the window take the whole window', async () => {
  const s = await session();
  try {
    const cases = [
      ['dragged', 'pet.isDragging = true', 'pet.isDragging = false'],
      ['jump-rope game', "(pet.jr.active = true, pet.jr.state = 'ready')", '(pet.jr.active = false)'],
      ['file drag', 'window.__tafuOnFileDragHover(true)', 'window.__tafuOnFileDragHover(false)'],
    ];
    for (const [name, on, off] of cases) {
      await s.pet(on);
      await s.run(50);
      assert.deepEqual(await region(s), WHOLE, name);
      await s.pet(off);
      await s.run(100); // the next frame of a pet standing still, drawn 15 times a second
      assert.equal(covers(await region(s), 30, 30), false, `${name}: given back afterwards`);
    }
  } finally {
    await s.close();
  }
});

test('tray: the page sends its region again after the host made the window take input', async () => {
  const s = await session();
  try {
    // The host makes the whole window take input before it emits the item.
    const first = (await regions(s)).length;
    await s.emit('tafu:tray-action', 'reset-pos');
    assert.equal((await regions(s)).length, first + 1, 'the region replaces the whole window at once');
    assert.equal(covers(await region(s), 40, 40), false, 'empty desktop after a tray recall lets clicks through again');
    await s.emit('tafu:tray-action', 'open-assistant');
    assert.equal(await s.page.isVisible('#panel-assistant'), true);
    const panel = await centre(s, '#panel-assistant');
    assert.ok(covers(await region(s), panel.x, panel.y), 'an opened panel can be used at once');
    await s.emit('tafu:tray-action', 'open-assistant');
    assert.equal(await s.page.isVisible('#panel-assistant'), false, 'choosing an open panel closes it');
    assert.equal(covers(await region(s), panel.x, panel.y), false, 'and its place is given back');
    const sent = (await regions(s)).length;
    await s.emit('tafu:tray-action', 'single-screen');
    await s.emit('tafu:tray-action', 'toggle');
    assert.equal((await regions(s)).length, sent, 'items that leave the window alone send nothing');
  } finally {
    await s.close();
  }
});

test('tray: a recall from the left edge brings the pet to the middle of the bottom edge', async () => {
  const s = await session();
  try {
    await s.pet(
      "(pet.clingSide = 'left', pet.mode = 'cling', pet.x = 40, pet.y = 300, pet.headOffX = 12, pet.headOffY = -90)",
    );
    await s.emit('tafu:tray-action', 'reset-pos');
    assert.deepEqual(await s.pet('[pet.clingSide, pet.x, pet.y, pet.headOffX, pet.headOffY, pet.mode]'), [
      null,
      640,
      790,
      0,
      -66,
      'cling',
    ]);
    assert.equal(await s.bubble(), '回到屏幕底边啦，小林。');
    await s.emit('tafu:tray-action', 'single-screen');
    assert.equal(
      await s.bubble(),
      '当前只检测到一块显示屏哦，连上外接屏后直接把我拖过去或者点这里就能跨屏！',
      'forced',
    );
    await s.emit('tafu:tray-action', 'open-settings');
    await s.emit('tafu:tray-action', 'open-settings');
    assert.equal(await s.page.isVisible('#panel-settings'), false, 'open-settings while it is open closes it');
    await s.emit('tafu:tray-action', 'something-else');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('files eaten: counted, saved and celebrated with the right label', async () => {
  const s = await session({ stored: { eatenCount: 4 } });
  try {
    const cases = [
      [
        { count: 3, firstName: 'a.txt' },
        '啊呜真香！帮小林吃掉了 「a.txt」 等 3 个文件（已安全移入废纸篓），心情直接 +100！',
        7,
      ],
      [
        { count: 1, firstName: '旧报告.docx' },
        '啊呜真香！帮小林吃掉了 「旧报告.docx」（已安全移入废纸篓），心情直接 +100！',
        8,
      ],
      [{ count: 3, firstName: '' }, '啊呜真香！帮小林吃掉了 3 个无用文件（已安全移入废纸篓），心情直接 +100！', 11],
      [{ count: 'x' }, '啊呜真香！帮小林吃掉了 1 个无用文件（已安全移入废纸篓），心情直接 +100！', 12],
      // A file name is the user's text, never a template.
      [
        { count: 1, firstName: '{name}主人.txt' },
        '啊呜真香！帮小林吃掉了 「{name}主人.txt」（已安全移入废纸篓），心情直接 +100！',
        13,
      ],
    ];
    for (const [payload, line, total] of cases) {
      await s.emit('tafu:files-eaten', payload);
      assert.equal(await s.bubble(), line, JSON.stringify(payload));
      assert.equal(JSON.parse(await s.storedState()).eatenCount, total, 'saved at once');
    }
    assert.equal(await s.pet("pet.calls.filter(([c]) => c === 'triggerEatReaction').length"), 5);
    await s.emit('tafu:files-eaten', null);
    assert.equal(JSON.parse(await s.storedState()).eatenCount, 13, 'an empty event is ignored');
  } finally {
    await s.close();
  }
});

test('moving to another screen re-places the pet 40 ms later', async () => {
  const s = await session();
  try {
    await s.pet("(pet.clingSide = 'right', pet.x = 1250)");
    await s.page.evaluate(() => window.__tafuMovedToScreen(-1, -1));
    await s.run(30);
    assert.equal(await s.pet('pet.x'), 1250, 'not yet');
    await s.run(15);
    assert.deepEqual(await s.pet('[pet.clingSide, pet.x, pet.y]'), [null, 640, 790]);
    assert.ok(await s.pet("pet.calls.some(([c]) => c === 'resize')"));
    assert.equal(await s.bubble(), '换个屏幕继续陪你干活～');
    await s.page.evaluate(() => window.__tafuMovedToScreen(5, 2000));
    await s.run(45);
    assert.deepEqual(await s.pet('[pet.x, pet.y]'), [60, 784], 'a given point is kept inside the window');
  } finally {
    await s.close();
  }
});

test('files dragged over the window open the mouth and say so', async () => {
  const s = await session();
  try {
    await s.page.evaluate(() => window.__tafuOnFileDragHover(true));
    assert.equal(await s.pet('pet.fileDragHover'), true);
    assert.equal(await s.bubble(), '啊——张大嘴等着啦，松手我就帮你嚼碎送进废纸篓！');
    await s.page.evaluate(() => window.__tafuOnFileDragHover(false));
    assert.equal(await s.pet('pet.fileDragHover'), false);
  } finally {
    await s.close();
  }
});

test('secrets: a save while they are still being read writes none of them', async () => {
  const s = await openShell({
    stored: { hasUnboxed: true },
    secrets: { aiApiKey: 'sk-stored', feishuCaldavPass: 'pw-stored' },
    holdSecretReads: true,
  });
  try {
    await s.page.evaluate(() => window.__tafuOnFilesEaten(1, 'a.txt')); // saves the record
    await s.page.evaluate(() => window.__releaseSecretReads());
    await s.run(100);
    await s.page.evaluate(() => window.__tafuOnFilesEaten(1, 'b.txt'));
    const writes = (await s.commands()).filter(([c]) => c === 'write_secret');
    assert.deepEqual(writes, [], 'the stored secrets are neither rewritten nor deleted');
    assert.deepEqual(await s.page.evaluate(() => window.__storedSecrets), {
      aiApiKey: 'sk-stored',
      feishuCaldavPass: 'pw-stored',
    });
    const text = await s.storedState();
    assert.ok(!text.includes('sk-stored') && !text.includes('pw-stored'), 'the stored record never holds a secret');
  } finally {
    await s.close();
  }
});

test('browser preview: no click-through hooks, quitting only explains, the picker moves nothing and says so', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false, eatenCount: 2 }, bridge: false });
  try {
    await s.run(7000);
    const hooks = await s.page.evaluate(() =>
      [
        '__tafuWinHitTest',
        '__tafuHitTest',
        '__tafuSetIgnore',
        '__tafuMovedToScreen',
        '__tafuOnGlobalKey',
        '__tafuOnFilesEaten',
        '__tafuOnFileDragHover',
      ].map((h) => typeof window[h]),
    );
    assert.deepEqual(hooks, ['undefined', 'undefined', 'undefined', 'undefined', 'function', 'function', 'function']);
    assert.equal(await s.page.evaluate(() => typeof window.tafuDesktop), 'undefined');

    const head = await s.pet('pet.getHeadWorldPos()');
    await s.page.mouse.click(head.x, head.y, { button: 'right' });
    await s.page.click('#context-menu [data-action="quit-app"]');
    assert.equal(await s.bubble(), '浏览器预览直接关掉标签页就行，桌面安装包里点这里就会退出哦。');

    await s.page.setInputFiles('#feed-file-fallback', [
      { name: '草稿.txt', mimeType: 'text/plain', buffer: Buffer.from('a') },
      { name: 'b.txt', mimeType: 'text/plain', buffer: Buffer.from('b') },
    ]);
    const line = await s.bubble();
    assert.ok(line.includes('「草稿.txt」 等 2 个文件'), line);
    assert.ok(!line.includes('已安全移入废纸篓'), `the preview must not claim the files were trashed: ${line}`);
    assert.ok(line.includes('没有移进废纸篓'), line);
    assert.equal(JSON.parse(await s.storedState()).eatenCount, 4, 'the preview picker still counts');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('with a bridge, quitting asks the host', async () => {
  const s = await session();
  try {
    const head = await s.pet('pet.getHeadWorldPos()');
    await s.page.mouse.click(head.x, head.y, { button: 'right' });
    await s.page.click('#context-menu [data-action="quit-app"]');
    assert.deepEqual(
      (await s.commands()).filter(([c]) => c === 'quit_app'),
      [['quit_app', {}]],
    );
  } finally {
    await s.close();
  }
});
