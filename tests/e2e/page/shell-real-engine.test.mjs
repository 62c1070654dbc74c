// The shell with the real engine: the page as the host serves it, driven by real pointer input, a
// fake clock and a fake bridge.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

test('first launch with the real engine: boxed, a real click unboxes, then the settings panel', async () => {
  const s = await openShell({ stored: null, realEngine: true });
  try {
    await s.run(500);
    assert.equal(await s.pet('pet.mode'), 'box');
    await s.run(3000);
    assert.equal(await s.pet('pet.mode'), 'box', 'the pet stays in its box');
    const head = await s.pet('pet.getHeadWorldPos()');
    assert.equal(await s.pet(`pet.hitTest(${head.x}, ${head.y})`), 'head');
    await s.page.mouse.click(head.x, head.y);
    assert.equal(await s.pet('pet.mode'), 'walk');
    assert.equal(JSON.parse(await s.storedState()).hasUnboxed, true);
    await s.run(500);
    assert.equal(await s.page.isVisible('#panel-settings'), true);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('later launch with the real engine: the pet drops in, lands on the floor and greets', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, patrolMode: 'stay', autoChat: false }, realEngine: true });
  try {
    assert.equal(await s.pet('pet.isAirborne'), true, 'falling from above');
    await s.run(1000);
    assert.notEqual(await s.bubble(), null, 'a greeting');
    await s.run(5000);
    assert.deepEqual(await s.pet('[pet.isAirborne, pet.y]'), [false, 790], 'landed on the bottom edge');

    // The host's cursor feed over the real hit test sends nothing; the region around the real hit
    // boxes takes the clicks: on the head and a pixel inside its edge, but not a few pixels beyond.
    await s.clearCommands();
    const head = await s.pet('pet.getHeadWorldPos()');
    const box = await s.pet('pet.hitBoxes().head');
    for (const [x, y] of [
      [100, 100],
      [head.x, head.y],
      [90, 90],
    ]) {
      await s.page.evaluate(([px, py]) => window.__tafuWinHitTest(px, py), [x, y]);
    }
    assert.deepEqual(await s.commands(), [], 'the cursor feed sends no command');
    await s.pet('(pet.x += 40)');
    await s.run(50);
    const rects = (await s.commands()).filter(([c]) => c === 'set_input_region').at(-1)[1].rects;
    const covered = (x, y) => rects.some(([rx, ry, w, h]) => x >= rx && x < rx + w && y >= ry && y < ry + h);
    const moved = await s.pet('pet.hitBoxes().head');
    assert.ok(moved.left > box.left, 'the boxes followed the pet');
    assert.deepEqual(
      [
        covered((moved.left + moved.right) / 2, (moved.top + moved.bottom) / 2),
        covered(moved.left + 1, moved.top + 1),
        covered(moved.left - 6, moved.top + 10),
        covered(moved.right + 6, moved.top + 10),
        covered(moved.left + 10, moved.top - 6),
      ],
      [true, true, false, false, false],
    );
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('no head pats while the context menu is open over the head', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, patrolMode: 'stay', autoChat: false }, realEngine: true });
  try {
    await s.run(7000); // landed, greeting over
    const head = await s.pet('pet.getHeadWorldPos()');
    // Strokes across the head: the host's cursor feed and real pointer moves over the canvas.
    const stroke = async () => {
      for (let i = 0; i < 6; i++) {
        for (const dx of [-24, -12, 0, 12, 24, 12, 0, -12]) {
          await s.page.evaluate(([x, y]) => window.__tafuWinHitTest(x, y), [head.x + dx, head.y]);
          await s.page.mouse.move(head.x + dx, head.y + 2);
        }
      }
    };
    await s.page.mouse.click(head.x, head.y, { button: 'right' });
    assert.equal(await s.page.isVisible('#context-menu'), true);
    await stroke();
    assert.equal(await s.pet('pet.happyPatTimer'), 0, 'no pat registered while the menu is open');
    assert.doesNotMatch((await s.bubble()) || '', /摸两下头/);

    await s.page.keyboard.press('Escape');
    await stroke();
    assert.ok((await s.pet('pet.happyPatTimer')) > 0, 'with the menu closed the same strokes pat the head');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});
