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

    // The host's cursor feed over the real hit test: one command in, one out.
    await s.clearCommands();
    const head = await s.pet('pet.getHeadWorldPos()');
    for (const [x, y] of [
      [100, 100],
      [300, 200],
      [head.x, head.y],
      [head.x + 3, head.y + 2],
      [100, 100],
      [90, 90],
    ]) {
      await s.page.evaluate(([px, py]) => window.__tafuWinHitTest(px, py), [x, y]);
    }
    const sent = (await s.commands()).filter(([c]) => c === 'set_ignore_mouse').map(([, a]) => a.ignore);
    assert.deepEqual(sent, [false, true]);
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
