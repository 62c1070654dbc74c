// The pet coming forward by itself, in Chromium, in browser preview, on the fake clock: the morning
// greeting that opens the daily fortune, and the question asked while the user is at the desk,
// answered in the quick-reply bar and replied to by the scripted AI service.
import { test } from 'node:test';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';
import { startScriptedServer, chatCompletion } from '../../support/scripted-server.mjs';

const COMPLETIONS = /\/chat\/completions/;
const QUARTER_HOUR = 15 * 60000;

test('the question comes by itself in the day, the answer is remembered and answered by the AI as text', async () => {
  const server = await startScriptedServer([
    { method: 'POST', path: COMPLETIONS, body: chatCompletion('<img src=x onerror="window.__pwned=1">记下啦～') },
  ]);
  const s = await openShell({
    bridge: false,
    settings: { ZHIPU_API_BASE: server.base, WEATHER_SERVICE_BASE: server.base, BUILTIN_ZHIPU_KEY: 'test-key' },
    // Monday 2 March 2026 10:00: the day's fortune already seen, no question asked yet.
    stored: { hasUnboxed: true, autoChat: false, userName: '小林', fortuneLastDate: '2026-03-02' },
  });
  try {
    await s.run(7000);
    const barOpen = () => s.page.$eval('#quick-reply-hud', (b) => !b.classList.contains('hidden'));
    // The user keeps working; each quarter hour the pet may ask (a 22 % chance each time).
    let checks = 0;
    while (!(await barOpen()) && checks < 40) {
      await s.page.clock.fastForward(QUARTER_HOUR - 5 * 60000);
      await s.page.keyboard.press('Shift');
      await s.page.clock.fastForward(5 * 60000);
      await s.run(50);
      checks++;
    }
    assert.ok(await barOpen(), `asked within ${checks} checks`);
    const question = await s.bubble();
    assert.match(question, /小林|本鱼/, 'the question, with the name filled in');
    assert.equal(await s.pet('pet.chatState'), 'listening');
    assert.equal(await s.page.getAttribute('#quick-reply-input', 'placeholder'), '回塔芙一句...');
    if (process.env.TAFU_SHOTS)
      await s.page.screenshot({ path: join(process.env.TAFU_SHOTS, 'quick-reply-question.png') });

    await s.page.click('#quick-reply-input');
    await s.page.keyboard.type('火锅');
    await s.page.click('#btn-quick-reply-send');
    assert.equal(await barOpen(), false, 'the bar closes on sending');
    await s.page.waitForFunction(() => /记下啦/.test(document.getElementById('speech-text').textContent));

    const requests = server.requests.filter((r) => COMPLETIONS.test(r.path));
    assert.equal(requests.length, 1);
    const { messages, max_tokens: maxTokens } = requests[0].json;
    assert.equal(messages[0].role, 'system');
    assert.deepEqual(messages.slice(1), [
      { role: 'assistant', content: question },
      { role: 'user', content: '火锅' },
    ]);
    assert.equal(maxTokens, 160);

    assert.equal(await s.bubble(), '<img src=x onerror="window.__pwned=1">记下啦～', 'the reply as text');
    assert.equal(await s.page.$$eval('#speech-bubble img', (l) => l.length), 0, 'never markup');
    assert.equal(await s.page.evaluate(() => window.__pwned), undefined);
    const stored = JSON.parse(await s.storedState());
    assert.equal(stored.userMemories.length, 1);
    assert.match(stored.userMemories[0], /^\S+ -> 火锅$/, 'remembered as tag -> text');
    assert.ok(stored.lastProactiveChatTs > 0);
    if (process.env.TAFU_SHOTS)
      await s.page.screenshot({ path: join(process.env.TAFU_SHOTS, 'quick-reply-answer.png') });
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
    await server.close();
  }
});

test('the first start of the day greets by the hour and then opens the daily fortune', async () => {
  const s = await openShell({
    bridge: false,
    stored: { hasUnboxed: true, autoChat: false, userName: '小林', fortuneLastDate: '' },
  });
  try {
    await s.run(4300);
    assert.equal(await s.bubble(), '早上好 小林！新的一天又开始了，来看看今日运势吧～');
    const fortuneOpen = () => s.page.$eval('#panel-fortune', (p) => !p.classList.contains('hidden'));
    assert.equal(await fortuneOpen(), false, 'the panel waits for the greeting');
    await s.run(1100);
    assert.equal(await fortuneOpen(), true);
    assert.equal(JSON.parse(await s.storedState()).fortuneLastDate, '2026-03-02');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});
