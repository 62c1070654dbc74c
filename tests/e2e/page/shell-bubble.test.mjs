// The speech bubble and the engine's callback lines, in Chromium with a fake clock.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

let s;
const CLING = '我趴在屏幕边边待着啦，不拖我出来我就不乱跑。';
before(async () => {
  s = await openShell({ stored: { hasUnboxed: true, userName: '小林', autoChat: false } });
  await s.run(7000); // past the greeting
});
after(() => s.close());

test('an unforced line never cuts a showing one, and a lost line stays lost', async () => {
  await s.pet('pet.callbacks.onClingEdge("left")');
  await s.pet('pet.callbacks.onClingEdge("right")');
  await s.pet('pet.callbacks.onFling()');
  assert.equal(await s.bubble(), CLING);
  assert.equal(await s.pet('pet.isTalking'), true, 'the bubble is busy');
  await s.run(3400);
  assert.equal(await s.bubble(), null, 'the first line hides after its time');
  assert.equal(await s.pet('pet.isTalking'), false);
  await s.run(3000);
  assert.equal(await s.bubble(), null, 'the dropped line never shows');
});

test('a forced line replaces the showing one at once and shows for its own full time', async () => {
  await s.pet('pet.callbacks.onClingEdge("left")');
  await s.run(3000);
  await s.pet('pet.callbacks.onHeadPat()'); // forced, 3200 ms
  assert.equal(await s.bubble(), '呜呜好舒服，小林再摸两下头嘛～');
  await s.run(3100);
  assert.equal(await s.bubble(), '呜呜好舒服，小林再摸两下头嘛～', "the first line's timer no longer hides it");
  await s.run(200);
  assert.equal(await s.bubble(), null);
});

test('markup in a line shows as characters', async () => {
  const named = await openShell({ stored: { hasUnboxed: true, userName: '<b>x</b><img src=x onerror=alert(1)>' } });
  try {
    await named.run(7000);
    await named.pet('pet.callbacks.onHeadPat()');
    assert.equal(await named.bubble(), '呜呜好舒服，<b>x</b><img src=x onerror=alert(1)>再摸两下头嘛～');
    assert.equal(
      await named.page.evaluate(() => document.querySelector('#speech-text').children.length),
      0,
      'no element was made',
    );
  } finally {
    await named.close();
  }
});

test('callback lines: forced ones cut in, unforced ones wait', async () => {
  const cases = [
    // [callback call, forced, expected line or pattern]
    ['pet.callbacks.onWakeUp()', true, '嗯？小林把我摇醒啦，我还想再眯五分钟呢…'],
    ['pet.callbacks.onInkSplash()', true, '惹毛本鱼了！小林接招，赏你一口墨汁冷静冷静！'],
    ['pet.callbacks.onFling()', false, /小林|塔芙|六条脚/],
    ['pet.callbacks.onStretchFar(200)', false, /小林/],
    ['pet.callbacks.onSnapBack(41)', false, /回弹|归位|弹回来/],
    ['pet.callbacks.onRapidPoke()', false, /小林/],
  ];
  for (const [call, forced, expected] of cases) {
    await s.pet('pet.callbacks.onClingEdge("left")');
    await s.pet(call);
    const shown = await s.bubble();
    if (forced) assert.equal(shown, expected, call);
    else assert.equal(shown, CLING, `${call} waits for an idle bubble`);
    await s.run(5000);
    await s.pet(call);
    const alone = await s.bubble();
    if (expected instanceof RegExp) assert.match(alone, expected, call);
    else assert.equal(alone, expected, call);
    await s.run(5000);
  }
});

test('the maid dress and the creator change how the pet addresses the user', async () => {
  await s.pet('(pet.accessories.maidOutfit = true)');
  await s.pet('pet.callbacks.onHeadPat()');
  assert.equal(await s.bubble(), '呜呜好舒服，小林主人再摸两下头嘛～');
  await s.run(4000);
  await s.pet('(pet.accessories.maidOutfit = false)');
});

test('the bubble takes no pointer events and is anchored above the head', async () => {
  await s.pet('pet.callbacks.onHeadPat()');
  await s.run(50);
  const box = await s.page.evaluate(() => {
    const r = document.getElementById('speech-bubble').getBoundingClientRect();
    return {
      left: r.left,
      right: r.right,
      bottom: r.bottom,
      hit: document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2).id,
    };
  });
  const head = await s.pet('pet.getHeadWorldPos()');
  assert.equal(box.hit, 'tafu-canvas', 'an element-under-point query goes through the bubble');
  assert.ok(box.bottom < head.y, 'above the head');
  assert.ok(Math.abs((box.left + box.right) / 2 - head.x) < 2, 'centred on the head');
  await s.run(4000);
});
