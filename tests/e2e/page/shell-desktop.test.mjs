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
  await s.clearCommands();
  return s;
}

// The host's cursor watcher: evaluates the hook for each point, as its script text does.
const cursorAt = (s, x, y) =>
  s.page.evaluate(([px, py]) => window.__tafuWinHitTest && window.__tafuWinHitTest(px, py), [x, y]);
const ignoreCommands = async (s) =>
  (await s.commands()).filter(([c]) => c === 'set_ignore_mouse').map(([, a]) => a.ignore);

test('click-through: nothing over empty desktop; one command entering the pet and one leaving', async () => {
  const s = await session();
  try {
    for (let x = 10; x < 400; x += 13) await cursorAt(s, x, 100 + x / 3);
    assert.deepEqual(await ignoreCommands(s), [], 'moving over empty desktop sends nothing');
    const head = await s.pet('pet.getHeadWorldPos()');
    assert.deepEqual(await s.pet('[pet.mouseX, pet.mouseY]'), [387, 229], 'the desktop cursor reaches the engine');
    for (let dx = -20; dx <= 20; dx += 5) await cursorAt(s, head.x + dx, head.y);
    assert.deepEqual(await ignoreCommands(s), [false], 'entering the head sends exactly one ignore:false');
    assert.equal(await s.pet('pet.isHovered'), true);
    for (let x = 100; x > 10; x -= 30) await cursorAt(s, x, 300);
    assert.deepEqual(await ignoreCommands(s), [false, true], 'leaving sends one ignore:true');
    assert.equal(await s.pet('pet.isHovered'), false, 'the hover ends with it');
  } finally {
    await s.close();
  }
});

test('the showing bubble lets input through; the dock, an open panel and the open menu take it', async () => {
  const s = await session();
  try {
    await s.pet('pet.callbacks.onHeadPat()');
    await s.run(50);
    const bubble = await s.page.evaluate(() =>
      document.getElementById('speech-bubble').getBoundingClientRect().toJSON(),
    );
    await cursorAt(s, bubble.left + bubble.width / 2, bubble.top + bubble.height / 2);
    assert.deepEqual(await ignoreCommands(s), [], 'the bubble never takes input');

    const head = await s.pet('pet.getHeadWorldPos()');
    await cursorAt(s, head.x, head.y); // hover shows the dock
    await s.run(50);
    const button = await s.page.evaluate(() =>
      document.getElementById('btn-settings').getBoundingClientRect().toJSON(),
    );
    await cursorAt(s, button.left + 5, button.top + 5);
    assert.deepEqual(await ignoreCommands(s), [false], 'over the visible dock the window keeps input');

    await s.page.mouse.click(button.left + 5, button.top + 5);
    assert.equal(await s.page.isVisible('#panel-settings'), true);
    await s.run(50);
    const panel = await s.page.evaluate(() =>
      document.getElementById('panel-settings').getBoundingClientRect().toJSON(),
    );
    await cursorAt(s, panel.left + 30, panel.top + 20);
    await cursorAt(s, 20, 20);
    assert.deepEqual(await ignoreCommands(s), [false, true], 'over the panel input stays; off it, it passes');
    await s.page.click('#panel-settings .panel-close');
    await cursorAt(s, 20, 20);
    await s.clearCommands();

    // The engine's right-click callback, as a press on the pet raises it.
    await s.pet(`pet.callbacks.onContextMenu(${head.x}, ${head.y})`);
    assert.deepEqual(await ignoreCommands(s), [false], 'opening the menu makes the window take input at once');
    await cursorAt(s, 20, 20);
    await cursorAt(s, 1200, 100);
    assert.deepEqual(await ignoreCommands(s), [false], 'while the menu is open the whole window takes input');
    await s.page.mouse.click(20, 20);
    assert.equal(await s.page.isVisible('#context-menu'), false, 'the first press outside closes it');
    assert.deepEqual(await ignoreCommands(s), [false, true], 'and is tested again at its point');
  } finally {
    await s.close();
  }
});

test('during the jump-rope game the whole window takes input', async () => {
  const s = await session();
  try {
    await s.pet("(pet.jr.active = true, pet.jr.state = 'ready')");
    await cursorAt(s, 30, 30);
    assert.deepEqual(await ignoreCommands(s), [false]);
  } finally {
    await s.close();
  }
});

test('tray: after recalling the pet the next hit test gives the input back (mended stale state)', async () => {
  const s = await session();
  try {
    // The host makes the window take input before it emits the item.
    await s.emit('tafu:tray-action', 'reset-pos');
    await cursorAt(s, 40, 40);
    assert.deepEqual(await ignoreCommands(s), [true], 'empty desktop after a tray recall lets clicks through again');
    await s.emit('tafu:tray-action', 'open-assistant');
    assert.equal(await s.page.isVisible('#panel-assistant'), true);
    await s.emit('tafu:tray-action', 'open-assistant');
    assert.equal(await s.page.isVisible('#panel-assistant'), false, 'choosing an open panel closes it');
    await cursorAt(s, 40, 40);
    assert.deepEqual(await ignoreCommands(s), [true, true], 'after the panel closed, the input is given back as well');
    await s.emit('tafu:tray-action', 'single-screen');
    await s.emit('tafu:tray-action', 'toggle');
    await cursorAt(s, 40, 40);
    assert.deepEqual(await ignoreCommands(s), [true, true], 'items that leave click-through alone change nothing');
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
