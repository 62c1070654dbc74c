// The typing companion with the real engine in Chromium: host key reports and typing in the page
// make the pet type; not while a chat-like panel shows or a jump-rope game is on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

async function session() {
  const s = await openShell({
    stored: { hasUnboxed: true, autoChat: false, patrolMode: 'stay', typingReact: true },
    realEngine: true,
  });
  await s.run(7000);
  return s;
}

test('a host key report makes the pet type; none while the chat panel shows or a game is on', async () => {
  const s = await session();
  try {
    await s.page.evaluate(() => window.__tafuOnGlobalKey());
    assert.deepEqual(await s.pet('[pet.mode, pet.typingTimer > 2]'), ['typing', true]);
    await s.run(3500);
    assert.equal(await s.pet('pet.mode'), 'walk', 'typing stops on its own');

    await s.page.evaluate(() => document.getElementById('panel-chat').classList.remove('hidden'));
    await s.page.evaluate(() => window.__tafuOnGlobalKey());
    assert.equal(await s.pet('pet.mode'), 'walk', 'chat panel open: no reaction');
    await s.page.evaluate(() => document.getElementById('panel-chat').classList.add('hidden'));

    await s.page.evaluate(() => window.__pet.enterJumpRope());
    await s.page.evaluate(() => window.__tafuOnGlobalKey());
    await s.page.keyboard.press('a');
    assert.equal(await s.pet('pet.mode'), 'jumprope', 'a game on: no reaction');
  } finally {
    await s.close();
  }
});

test('fast typing in the page: the pet types and remarks once', async () => {
  const s = await session();
  try {
    for (let i = 0; i < 10; i++) {
      await s.page.keyboard.press('k');
      await s.run(100);
    }
    assert.equal(await s.pet('pet.mode'), 'typing');
    const lines = await s.page.evaluate(() => window.TAFU_DIALOGUES.turboTyping);
    const said = await s.bubble();
    assert.ok(
      lines.some((l) => said && said.startsWith(l.split('{name}')[0])),
      `a turbo remark: ${said}`,
    );
  } finally {
    await s.close();
  }
});
