// Handling the pet with the real mouse in Chromium: drags, throws, drops, stretches, pokes, pats,
// hover and the context menu. The pet stands at (640, 790) at scale 1: head centre (640, 652),
// body around (640, 760).
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { openEnginePage, read, drag, line } from './engine-page.mjs';

const HEAD = [640, 652];
const BODY = [640, 760];

let session;
let page;
before(async () => {
  session = await openEnginePage();
  page = session.page;
});
after(() => session.close());
beforeEach(() => session.reload());

const calls = (name) => page.evaluate((n) => window.t.calls(n), name);
const evaluate = (fn, arg) => page.evaluate(fn, arg);

test('a press on empty canvas starts no drag and goes on to the page', async () => {
  await page.mouse.move(100, 100);
  await page.mouse.down();
  assert.equal((await read(page, 'isDragging')).isDragging, false);
  await page.mouse.up();
  assert.deepEqual(await calls('pointerdown'), [['pointerdown', false]], 'not prevented');
  assert.deepEqual(await calls('onClickPet'), []);
});

test('a fling of about 1000 px/s throws the pet and makes it dizzy; it lands and is caught by a press', async () => {
  await drag(page, BODY, line(BODY, -16, -16, 8));
  const thrown = await read(page, 'isAirborne', 'vx', 'vy', 'dizzyTimer', 'isDragging');
  assert.equal(thrown.isAirborne, true);
  assert.equal(thrown.isDragging, false);
  assert.ok(
    Math.abs(thrown.vx + 700) < 1 && Math.abs(thrown.vy + 700) < 1,
    `0.7 × 1000 px/s: (${thrown.vx}, ${thrown.vy})`,
  );
  assert.equal(thrown.dizzyTimer, 1.9);
  assert.deepEqual(await calls('onFling'), [['onFling']]);
  assert.equal(await evaluate(() => window.t.stepUntil((p) => !p.isAirborne)), true, 'lands');
  assert.equal((await read(page, 'y')).y, 790);

  // Throw again and catch it in mid-air.
  const { x, y } = await read(page, 'x', 'y');
  await drag(page, [x, y - 40], line([x, y - 40], 20, -20, 8));
  await evaluate(() => window.t.step(0.1));
  const flying = await read(page, 'x', 'y', 'isAirborne');
  assert.equal(flying.isAirborne, true);
  await page.mouse.move(flying.x, flying.y - 40);
  await page.mouse.down();
  assert.deepEqual(Object.values(await read(page, 'isAirborne', 'isDragging')), [false, true], 'caught');
  await page.mouse.up();
});

test('a slow drag of about 200 px/s drops the pet where it was let go', async () => {
  await evaluate(() => window.t.pet.setPatrolMode('bottom'));
  await drag(page, BODY, line(BODY, -4, -4, 30), { gapMs: 20 });
  const dropped = await read(page, 'isAirborne', 'x', 'y', 'walkTimer', 'dizzyTimer');
  assert.equal(dropped.isAirborne, false);
  assert.deepEqual([dropped.x, dropped.y], [520, 790 - 120]);
  assert.equal(dropped.walkTimer, 1.4, 'walks back after a short wait');
  assert.equal(dropped.dizzyTimer, 0);
  assert.deepEqual(await calls('onFling'), []);
});

test('the throw threshold: 441 px/s throws, 440 px/s drops', async () => {
  // Six samples 25 ms apart moving 11.025 or 11 px each (441 and 440 px/s) after a slow start.
  for (const [step, thrown] of [
    [11.025, true],
    [11, false],
  ]) {
    await session.reload();
    const start = line(BODY, -1, 0, 6);
    const last = start.at(-1);
    await drag(page, BODY, [...start, ...line(last, -step, 0, 6)], { gapMs: 25 });
    assert.equal((await read(page, 'isAirborne')).isAirborne, thrown, `${step * 40} px/s`);
  }
});

test('a fast drag held still for 150 ms before the release puts the pet down instead of throwing it', async () => {
  await drag(page, BODY, line(BODY, -16, -16, 8), { release: false });
  await page.clock.runFor(150);
  await page.mouse.up();
  const state = await read(page, 'isAirborne', 'vx', 'vy', 'x', 'y', 'dizzyTimer');
  assert.deepEqual(state, { isAirborne: false, vx: 0, vy: 0, x: 512, y: 662, dizzyTimer: 0 });
  assert.deepEqual(await calls('onFling'), []);
});

test('a pinned pet is never thrown and never clings', async () => {
  await evaluate(() => window.t.pet.togglePin());
  await drag(page, BODY, line(BODY, -40, 0, 14));
  const state = await read(page, 'isAirborne', 'clingSide', 'isPinned', 'x');
  assert.deepEqual([state.isAirborne, state.clingSide, state.isPinned], [false, null, true]);
  assert.equal(state.x, 80);
  await drag(page, [80, 760], line([80, 760], -10, 0, 6), { gapMs: 200 });
  assert.deepEqual(Object.values(await read(page, 'clingSide', 'x')), [null, 24]);
});

test('a drop at x = 72 clings to the left edge; at 73 the pet stays free where it is', async () => {
  for (const [x, clings] of [
    [72, true],
    [73, false],
  ]) {
    await session.reload();
    await drag(page, BODY, [...line(BODY, -20, 0, 28), [x, 760]], { gapMs: 200 });
    const state = await read(page, 'clingSide', 'mode', 'x', 'clingWaveTimer');
    if (clings) {
      assert.deepEqual(state, { clingSide: 'left', mode: 'cling', x: 34, clingWaveTimer: 2.6 });
      assert.deepEqual(await calls('onClingEdge'), [['onClingEdge', 'left']]);
    } else {
      assert.deepEqual([state.clingSide, state.mode, state.x], [null, 'walk', 73]);
      assert.deepEqual(await calls('onClingEdge'), []);
    }
  }
  await session.reload();
  await drag(page, BODY, [...line(BODY, 20, 0, 28), [1208, 760]], { gapMs: 200 });
  assert.deepEqual(Object.values(await read(page, 'clingSide', 'x')), ['right', 1246]);
});

test('dragging a clinging pet more than 105 px from its edge frees it', async () => {
  await evaluate(() => Object.assign(window.t.pet, { clingSide: 'left', mode: 'cling', x: 34, y: 600 }));
  // Grab the tucked body at (34, 590): the grab offset is (0, −10).
  await drag(page, [34, 590], [...line([34, 590], 10, 0, 7), [105, 590]], { gapMs: 200, release: false });
  assert.deepEqual(Object.values(await read(page, 'clingSide', 'x')), ['left', 105], 'at 105 it still clings');
  await page.clock.runFor(200);
  await page.mouse.move(106, 590);
  assert.deepEqual(Object.values(await read(page, 'clingSide', 'mode')), [null, 'walk'], 'at 106 it lets go');
  await page.mouse.up();
});

test('a clinging pet thrown off its edge lets go: nothing of it stays at the edge', async () => {
  await evaluate(() => Object.assign(window.t.pet, { clingSide: 'left', mode: 'cling', x: 34, y: 600 }));
  // Out and up at 500 px/s, less than 105 px from the edge.
  await drag(page, [34, 590], line([34, 590], 8, -8, 8));
  assert.deepEqual(Object.values(await read(page, 'isAirborne', 'clingSide', 'mode')), [true, null, 'walk']);
  assert.equal(await evaluate(() => window.t.stepUntil((p) => !p.isAirborne)), true, 'lands');
  assert.equal(await evaluate(() => window.t.pet.hitTest(32, 536)), null, 'no head box left at the edge');
  await page.mouse.move(32, 536);
  assert.equal(await evaluate(() => window.t.pet.isHovered), false, 'the edge takes no hover');
});

test("a drop near the foreground window's top edge perches the pet there", async () => {
  await evaluate(() =>
    Object.assign(window.t.pet, {
      windowPerch: true,
      perchBounds: { x: 300, y: 400, width: 600, height: 300, appName: 'Editor' },
    }),
  );
  // Ground point to (500, 440): 40 px below the window's top edge.
  await drag(page, BODY, line(BODY, -10, -25, 14), { gapMs: 200 });
  const state = await read(page, 'perchAttached', 'perchSide', 'perchRatio', 'perchWaveTimer', 'x', 'y');
  assert.deepEqual([state.x, state.y], [500, 440]);
  assert.equal(state.perchAttached, true);
  assert.equal(state.perchSide, 'top');
  assert.ok(Math.abs(state.perchRatio - 200 / 600) < 1e-9);
  assert.equal(state.perchWaveTimer, 2.2);
  assert.equal(await evaluate(() => window.t.pet.isWindowPeeking()), true);
});

test('ten clicks less than 1.8 s apart: nine onClickPet, then one ink splash', async () => {
  for (let i = 0; i < 10; i++) {
    await page.mouse.click(BODY[0] - 10, BODY[1]);
    await page.clock.runFor(1700);
  }
  assert.equal((await calls('onClickPet')).length, 9);
  assert.equal((await calls('inkSplash')).length, 1);
  assert.equal((await calls('onInkSplash')).length, 1, 'the app hears of the splash');
  assert.equal((await read(page, 'inkBlots')).inkBlots.length, 8);
  await page.clock.runFor(1900);
  await page.mouse.click(...BODY);
  assert.equal((await calls('onClickPet')).length, 10, 'after a pause the count starts again');
});

test('a poke hops and pushes the head away from the pointer', async () => {
  await evaluate(() => window.t.pet.setPatrolMode('stay'));
  await page.mouse.click(BODY[0] - 20, BODY[1]);
  const poked = await read(page, 'jumpVel', 'headVx');
  assert.equal(poked.jumpVel, -360);
  assert.ok(poked.headVx > 100, `head pushed right, away from a poke on the left (${poked.headVx})`);
});

test('a pressed sleeping pet wakes up; a box is left by dragging', async () => {
  await evaluate(() => window.t.pet.setMode('sleep'));
  await page.mouse.move(...BODY);
  await page.mouse.down();
  assert.deepEqual(Object.values(await read(page, 'mode', 'poseAutoReturnTimer')), ['walk', 0]);
  assert.deepEqual(await calls('onWakeUp'), [['onWakeUp']]);
  await page.mouse.up();

  await evaluate(() => {
    window.t.pet.setMode('box');
    window.t.step(1);
  });
  assert.equal((await read(page, 'boxBlend')).boxBlend, 1);
  await drag(page, BODY, [[BODY[0] + 3, BODY[1]]], { release: false });
  assert.equal((await read(page, 'mode')).mode, 'box', '3 px is not a drag yet');
  await page.mouse.move(BODY[0] + 5, BODY[1]);
  assert.deepEqual(Object.values(await read(page, 'mode', 'boxBlend', 'poseAutoReturnTimer')), ['walk', 0, 0]);
  await page.mouse.up();
});

test('stretching a pinned head: limits, one far warning, snap-back in centimetres', async () => {
  await evaluate(() => window.t.pet.togglePin());
  await page.mouse.move(...HEAD);
  await page.mouse.down();
  assert.equal((await read(page, 'dragType')).dragType, 'stretch');
  assert.equal(await evaluate(() => window.t.pet.canvas.style.cursor), 'grabbing');

  const cases = [
    { to: [640, 760], want: [0, -36], name: 'below the hip: 36 units above it' },
    {
      to: [1000, 718],
      name: 'far aside: on the 60° line at the pointer distance',
      want: [Math.sin(1.05) * Math.hypot(360, 36), -Math.cos(1.05) * Math.hypot(360, 36)],
    },
    { to: [640, 300], want: [0, -418], name: 'straight up without limit' },
  ];
  for (const c of cases) {
    await page.clock.runFor(16);
    await page.mouse.move(...c.to);
    const { headOffX, headOffY } = await read(page, 'headOffX', 'headOffY');
    assert.ok(
      Math.abs(headOffX - c.want[0]) < 1e-6 && Math.abs(headOffY - c.want[1]) < 1e-6,
      `${c.name}: (${headOffX}, ${headOffY})`,
    );
  }
  await page.mouse.move(640, 250);
  const far = await calls('onStretchFar');
  assert.equal(far.length, 1, 'warned once per drag');
  assert.ok(far[0][1] > 160);
  await page.mouse.up();
  assert.deepEqual(await calls('onSnapBack'), [['onSnapBack', Math.round((468 - 66) * 0.45)]]);
  assert.equal((await read(page, 'isPinned')).isPinned, true);

  // The head springs back by itself.
  await evaluate(() => window.t.step(1.5));
  const { headOffY } = await read(page, 'headOffY');
  assert.ok(Math.abs(headOffY + 66) < 4, `back at rest (${headOffY})`);
});

test('the fourth snap-back within 25 s sprays ink instead', async () => {
  await evaluate(() => window.t.pet.togglePin());
  for (let i = 0; i < 4; i++) {
    await evaluate(() => window.t.step(1.5));
    const { x, y } = await evaluate(() => window.t.pet.getHeadWorldPos());
    await drag(page, [x, y], line([x, y], 0, -40, 5));
    await page.clock.runFor(5000);
  }
  assert.equal((await calls('onSnapBack')).length, 3);
  assert.equal((await calls('inkSplash')).length, 1);
});

test('the fifth throw within 22 s sprays ink instead of onFling', async () => {
  for (let i = 0; i < 5; i++) {
    const { x, y } = await read(page, 'x', 'y');
    await drag(page, [x, y - 40], line([x, y - 40], i % 2 ? 20 : -20, -10, 8));
    await evaluate(() => window.t.stepUntil((p) => !p.isAirborne));
    await page.clock.runFor(3000);
  }
  assert.equal((await calls('onFling')).length, 4);
  assert.equal((await calls('inkSplash')).length, 1);
});

test('shaking the pet for 3 s sprays ink', async () => {
  const points = [];
  for (let i = 0; i < 29; i++) points.push([BODY[0] + (i % 2 ? 30 : -30), BODY[1]]);
  await drag(page, BODY, points, { gapMs: 100, release: false });
  assert.equal((await calls('inkSplash')).length, 0, '2.9 s of shaking is not enough');
  await page.clock.runFor(100);
  await page.mouse.move(BODY[0] + 30, BODY[1]);
  await page.clock.runFor(100);
  await page.mouse.move(BODY[0] - 30, BODY[1]);
  assert.equal((await calls('inkSplash')).length, 1);
  await page.mouse.up();
});

test('hover and the cursor: pointer over the pet, grab over a pinned head, default elsewhere', async () => {
  const cursor = () => evaluate(() => window.t.pet.canvas.style.cursor);
  await page.mouse.move(...BODY);
  assert.deepEqual(await calls('onHoverChange'), [['onHoverChange', true]]);
  assert.equal(await cursor(), 'pointer');
  assert.deepEqual(Object.values(await read(page, 'mouseX', 'mouseY')), BODY, 'the gaze follows');
  await page.mouse.move(100, 100);
  assert.deepEqual((await calls('onHoverChange')).at(-1), ['onHoverChange', false]);
  assert.equal(await cursor(), 'default');
  await evaluate(() => window.t.pet.togglePin());
  await page.mouse.move(...HEAD);
  assert.equal(await cursor(), 'grab');
});

test('rubbing the head with the mouse completes a pat', async () => {
  await evaluate(() => window.t.pet.setPatrolMode('stay'));
  for (let i = 0; i < 5; i++) {
    await page.mouse.move(HEAD[0] + (i % 2 ? 25 : -25), HEAD[1]);
    await evaluate(() => window.t.step(1 / 60));
  }
  assert.deepEqual(await calls('onHeadPat'), [['onHeadPat']], 'four 50 px strokes make a pat');
  assert.ok((await read(page, 'patHearts')).patHearts.length === 4, 'four hearts rise');
});

test('right-click on the pet opens the app menu and suppresses the browser menu; elsewhere nothing', async () => {
  await page.mouse.click(...HEAD, { button: 'right' });
  assert.deepEqual(await calls('onContextMenu'), [['onContextMenu', ...HEAD]]);
  await page.mouse.click(100, 100, { button: 'right' });
  assert.equal((await calls('onContextMenu')).length, 1);
  assert.deepEqual(await calls('contextmenu'), [
    ['contextmenu', true],
    ['contextmenu', false],
  ]);
  assert.equal((await read(page, 'isDragging')).isDragging, false, 'the right button drags nothing');
});

test('during the jump-rope game presses never drag', async () => {
  await evaluate(() => window.t.pet.enterJumpRope());
  const { x, y } = await read(page, 'x', 'y');
  await page.mouse.move(x, y - 30);
  await page.mouse.down();
  assert.equal((await read(page, 'isDragging')).isDragging, false);
  await page.mouse.up();
  assert.deepEqual(await calls('onClickPet'), []);
});

test('no page errors', () => {
  assert.deepEqual(session.errors, []);
});
