// Start-up, first launch and frame pacing of the shell, in Chromium with a fake clock and a recording pet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

const BOX_LINE = '咦？有人来了… 我是塔芙，点我一下打开盒子认识我吧！';

test('first launch: the box after 450 ms, a click unboxes, the settings panel opens 450 ms later', async () => {
  const s = await openShell({ stored: null });
  try {
    await s.run(440);
    assert.notEqual(await s.pet('pet.mode'), 'box', 'not boxed before 450 ms');
    await s.run(20);
    assert.equal(await s.pet('pet.mode'), 'box');
    assert.equal(await s.pet('pet.poseAutoReturnTimer'), 0, 'the box does not time out');
    assert.equal(await s.bubble(), BOX_LINE);
    assert.deepEqual(
      await s.pet("pet.calls.filter(([c]) => c === 'triggerSkyDrop')"),
      [],
      'no sky drop on a first launch',
    );

    const head = await s.pet('pet.getHeadWorldPos()');
    await s.page.mouse.click(head.x, head.y);
    assert.equal(await s.pet('pet.mode'), 'walk');
    assert.equal(JSON.parse(await s.storedState()).hasUnboxed, true, 'the unboxing is saved at once');
    assert.match(await s.bubble(), /^当当当！我是 Harbor Nine 的塔芙，.+～ 快告诉我怎么称呼你吧！$/);
    assert.deepEqual(await s.pet('pet.sound.played'), [['boing', 0.9]]);
    assert.ok(await s.pet("pet.calls.some(([c]) => c === 'triggerJump')"));
    await s.run(440);
    assert.equal(await s.page.isVisible('#panel-settings'), false);
    await s.run(20);
    assert.equal(await s.page.isVisible('#panel-settings'), true, 'the settings panel opens 450 ms after the unboxing');
    assert.equal(
      await s.page.evaluate(() => document.getElementById('btn-settings').classList.contains('active')),
      true,
    );

    await s.run(6000);
    await s.page.mouse.click(head.x, head.y);
    assert.equal(await s.pet('pet.mode'), 'walk');
    assert.notEqual(await s.bubble(), null, 'a later click says a click line');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('a second start after unboxing drops from the sky and greets; without unboxing the box comes back', async () => {
  const unboxed = await openShell({ stored: { hasUnboxed: true, userName: '小林' } });
  try {
    assert.ok(await unboxed.pet("pet.calls.some(([c]) => c === 'triggerSkyDrop')"), 'the sky drop starts at once');
    await unboxed.run(940);
    assert.equal(await unboxed.bubble(), null);
    await unboxed.run(20);
    const greeting = await unboxed.bubble();
    const lines = await unboxed.page.evaluate(() =>
      window.TAFU_DIALOGUES.greeting.map((l) => l.split('{name}').join('小林')),
    );
    assert.ok(lines.includes(greeting), `a greeting line with the name: ${greeting}`);
    await unboxed.run(600);
    assert.notEqual(await unboxed.pet('pet.mode'), 'box');
  } finally {
    await unboxed.close();
  }
  const boxed = await openShell({ stored: { hasUnboxed: false, userName: '小林' } });
  try {
    await boxed.run(500);
    assert.equal(await boxed.pet('pet.mode'), 'box');
    assert.equal(await boxed.bubble(), BOX_LINE);
  } finally {
    await boxed.close();
  }
});

test("stored settings reach the engine, and the next save keeps the record's order without unknown fields", async () => {
  const s = await openShell({
    stored:
      '{"scale":0,"pomoMinutes":0,"userName":"","ambientVolume":0,"hoverMenu":false,"dockIcons":[],"todos":[],"foo":1,"hasUnboxed":true,"patrolMode":"stay","soundEnabled":false,"typingReact":false,"accessories":{"scarf":true,"partyHat":true}}',
  });
  try {
    assert.deepEqual(await s.pet("pet.calls.filter(([c]) => c === 'setScale' || c === 'setPatrolMode')"), [
      ['setScale', 0.68],
      ['setPatrolMode', 'stay'],
    ]);
    assert.equal(await s.pet('pet.sound.enabled'), false);
    assert.equal(await s.pet('pet.typingReact'), false);
    assert.equal(await s.pet('pet.accessories.scarf'), true, 'stored accessories are merged in');
    assert.equal(await s.pet('pet.accessories.partyHat'), true, 'keys the engine does not know are added');
    const visibleDock = await s.page.evaluate(() =>
      [...document.querySelectorAll('#dock-bar .dock-btn:not(.hidden)')].map((b) => b.dataset.dock),
    );
    assert.deepEqual(
      visibleDock,
      ['pin', 'chat', 'voice', 'wardrobe', 'assistant', 'settings'],
      'six default icons in dock order',
    );

    // A save (files eaten) writes the whole record.
    await s.page.evaluate(() => window.__tafuOnFilesEaten(1, 'a.txt'));
    const stored = JSON.parse(await s.storedState());
    assert.equal('foo' in stored, false);
    assert.equal(stored.scale, 0.68);
    assert.equal(stored.pomoMinutes, 30);
    assert.equal(stored.userName, '朋友');
    assert.equal(stored.ambientVolume, 0);
    assert.equal(stored.hoverMenu, false);
    assert.deepEqual(stored.todos, []);
    assert.equal(stored.accessories.partyHat, true, 'an unknown accessory is written back');
    assert.equal(Object.keys(stored)[0], 'userName');
    assert.equal(Object.keys(stored).at(-1), 'todos');
  } finally {
    await s.close();
  }
});

test('pacing: about 15 frames a second standing, 30 lying, 10 asleep, 60 while hovered; the steps keep time', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false } });
  try {
    await s.run(7000); // the greeting has come and gone
    const framesIn = async (ms) => {
      const [renders, steps] = await s.pet('[pet.renders, pet.dts.length]');
      await s.run(ms);
      const [renders2, steps2, dts] = await s.pet('[pet.renders, pet.dts.length, pet.dts.slice(-100)]');
      const time = dts.slice(dts.length - (steps2 - steps)).reduce((a, b) => a + b, 0);
      return { frames: renders2 - renders, time };
    };
    const near = async (want, what) => {
      const { frames, time } = await framesIn(1000);
      assert.ok(Math.abs(frames - want) <= 2, `${what}: ${frames} frames in a second, about ${want}`);
      assert.ok(Math.abs(time - 1) < 0.1, `${what}: the steps make up ${time} s in a second`);
    };
    await near(15.6, 'standing');
    await s.pet("(pet.mode = 'lie')");
    await near(31, 'lying');
    await s.pet("(pet.mode = 'sleep')");
    await near(10.4, 'asleep');
    const head = await s.pet('pet.getHeadWorldPos()');
    await s.page.mouse.move(head.x, head.y);
    assert.equal(await s.pet('pet.isHovered'), true);
    await near(62.5, 'hovered');
    await s.page.mouse.move(5, 5);
    await s.pet("(pet.mode = 'walk')");

    await s.page.clock.fastForward(5000);
    await s.run(100);
    const dts = await s.pet('pet.dts.slice(-3)');
    assert.ok(dts.includes(0.05), `the step after a 5 s gap is 0.05 s: ${dts}`);
  } finally {
    await s.close();
  }
});

test('a foreground-window report holds full rate for 0.4 s', async () => {
  const s = await openShell({ stored: { hasUnboxed: true, autoChat: false } });
  try {
    await s.run(7000);
    const before = await s.pet('pet.dts.length');
    for (let i = 0; i < 5; i++) {
      await s.emit('tafu:active-window', { appName: 'win-7', x: 100 + i, y: 100, width: 800, height: 600 });
      await s.run(200);
    }
    const during = (await s.pet('pet.dts.length')) - before;
    assert.ok(during >= 60, `every frame is processed while reports keep coming (${during} in 1 s)`);
    assert.deepEqual(await s.pet('pet.perchBounds'), { appName: 'win-7', x: 104, y: 100, width: 800, height: 600 });
    await s.run(400);
    const mid = await s.pet('pet.dts.length');
    await s.run(1000);
    const after = (await s.pet('pet.dts.length')) - mid;
    assert.ok(after <= 33, `the pace drops again after the last report (${after} in 1 s)`);
  } finally {
    await s.close();
  }
});
