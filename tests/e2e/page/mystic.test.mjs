// The fortune panel, the book of answers and the word-guess game in Chromium (browser preview, the
// page's own fetch) against a scripted Zhipu service on loopback: chat completions and embeddings.
// TAFU_SHOTS_DIR=<folder> keeps screenshots of the tabs and the game there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { openShell } from './shell-harness.mjs';
import { startScriptedServer, chatCompletion } from '../../support/scripted-server.mjs';

const CHAT = '/api/paas/v4/chat/completions';
const EMBEDDINGS = '/api/paas/v4/embeddings';

let server;
// What the scripted service answers: the chat by the request's last message, the vectors by text.
const script = { chat: () => '', vectors: () => [1, 0], secret: null };

before(async () => {
  server = await startScriptedServer([
    {
      method: 'POST',
      path: CHAT,
      body: (req) => ({ body: chatCompletion(script.chat(req.json.messages)) }),
    },
    {
      method: 'POST',
      path: EMBEDDINGS,
      body: (req) => {
        const input = req.json.input;
        // The game asks for its secret alone first: that names the word to the test.
        if (input.length === 1 && script.secret === null) script.secret = input[0];
        return { body: { data: input.map((t, index) => ({ index, embedding: script.vectors(t) })) } };
      },
    },
  ]);
});
after(() => server.close());

const atCos = (cos) => [cos, Math.sqrt(1 - cos * cos)];
const chatRequests = () => server.requests.filter((r) => r.path === CHAT);
const embeddingRequests = () => server.requests.filter((r) => r.path === EMBEDDINGS);

async function session(stored = {}) {
  server.requests.length = 0;
  script.secret = null;
  const s = await openShell({
    bridge: false,
    stored: { hasUnboxed: true, autoChat: false, ...stored },
  });
  await s.page.evaluate((base) => {
    window.__TAFU_TEST_SETTINGS__ = { ZHIPU_API_BASE: base, BUILTIN_ZHIPU_KEY: 'test-key' };
  }, server.base);
  await s.run(7000); // past the greeting
  return s;
}

/** Runs the page's clock in small steps until `check()` holds. */
async function until(s, check, what) {
  for (let i = 0; i < 100; i++) {
    if (await check()) return;
    await s.run(50);
    await new Promise((r) => setTimeout(r, 20));
  }
  assert.fail(`timed out waiting for ${what}`);
}

async function menuChoose(s, action, submenu) {
  const head = await s.pet('pet.getHeadWorldPos()');
  await s.page.mouse.click(head.x, head.y, { button: 'right' });
  if (submenu) await s.page.hover(`#context-menu .has-submenu:has([data-action="${action}"])`);
  await s.page.click(`#context-menu [data-action="${action}"]`);
}

async function shot(s, selector, name) {
  const dir = process.env.TAFU_SHOTS_DIR;
  if (!dir) return;
  // The pet's bubble may stand over the panel's edge; the picture is of the panel alone.
  await s.page.evaluate(() =>
    document.getElementById('speech-bubble').style.setProperty('visibility', 'hidden', 'important'),
  );
  await s.page.locator(selector).screenshot({ path: join(dir, `${name}.png`), animations: 'disabled' });
}

const texts = (s, selector) => s.page.$$eval(selector, (list) => list.map((e) => e.textContent.trim()));
const text = (s, selector) => s.page.textContent(selector).then((t) => t.trim());

test('word guess: a whole game from the first guess to the win, judged by both judges', async () => {
  // The judge answers by the guess; its clues try markup and the answer's own characters.
  const judged = {
    远方: { cos: 0.6, reply: '{"score":20,"clue":"差得远"}' },
    近邻: { cos: 0.85, reply: '好的 {"score":90,"clue":"<b>很近</b>了哦！"} 完毕' },
  };
  script.vectors = (t) => (t === script.secret ? [1, 0] : atCos(judged[t] ? judged[t].cos : 0.5));
  script.chat = (messages) => {
    const guess = /用户猜的是「(.+?)」/.exec(messages[1].content)[1];
    return judged[guess].reply;
  };
  const s = await session();
  try {
    await menuChoose(s, 'open-wordguess', true);
    assert.equal(await s.page.isVisible('#panel-wordguess'), true);
    assert.match(await text(s, '#wg-status'), /^塔芙心里想好了一个日常中文词/);
    await until(s, () => script.secret !== null, 'the secret word asked');
    const secret = script.secret;
    const embeddings = embeddingRequests()[0];
    assert.equal(embeddings.headers.authorization, 'Bearer test-key');
    assert.deepEqual(embeddings.json, { model: 'embedding-3', input: [secret] });

    await s.page.fill('#wg-input', '远方');
    await s.page.press('#wg-input', 'Enter');
    await until(s, async () => (await texts(s, '#wg-list .wg-word')).length === 1, 'the first guess listed');
    // 13 from the embeddings, 20 from the AI: 13 × 0.58 + 20 × 0.42 = 15.94.
    assert.equal(await text(s, '#wg-status'), '「远方」关联度 16%，还差得有点远，结合右侧提示换个方向！');
    const judge = chatRequests()[0].json;
    assert.equal(judge.max_tokens, 70);
    assert.equal(judge.temperature, 0.25);
    assert.match(judge.messages[0].content, /^你是精准的中文语义猜词裁判/);

    await s.page.fill('#wg-input', '近邻');
    await s.page.click('#btn-wg-guess');
    await until(s, async () => (await texts(s, '#wg-list .wg-word')).length === 2, 'the second guess listed');
    // 79 × 0.58 + 90 × 0.42 = 83.62.
    assert.deepEqual(await texts(s, '#wg-list .wg-word'), ['近邻', '远方'], 'closest first');
    assert.deepEqual(await texts(s, '#wg-list .wg-score'), ['84%', '16%']);
    assert.deepEqual(await texts(s, '#wg-list .wg-hint'), ['<b>很近</b>了哦', '差得远']);
    assert.equal(await s.page.$$eval('#wg-list b', (l) => l.length), 0, 'a clue is text, never markup');
    assert.deepEqual(await s.page.$$eval('#wg-list .wg-score', (l) => l.map((e) => e.style.color)), [
      'rgb(22, 163, 74)',
      'rgb(100, 116, 139)',
    ]);

    await s.page.fill('#wg-input', '远方');
    await s.page.press('#wg-input', 'Enter');
    assert.equal(await text(s, '#wg-status'), '「远方」已经猜过啦，换个方向试试！');

    const asked = server.requests.length;
    await s.page.fill('#wg-input', secret);
    await s.page.press('#wg-input', 'Enter');
    assert.equal(await text(s, '#wg-status'), `猜中啦！答案就是「${secret}」，一共用了 3 步！`);
    assert.equal(await s.bubble(), `厉害呀！3 步就猜出「${secret}」了，果然跟本鱼同频！`);
    assert.deepEqual(await texts(s, '#wg-list .wg-score'), ['100%', '84%', '16%']);
    assert.equal(await s.page.isDisabled('#wg-input'), true, 'the field is off after the win');
    await s.run(100);
    assert.equal(server.requests.length, asked, 'the exact word needs no judge');
    await shot(s, '#panel-wordguess', 'wordguess-won');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('tarot: three picks, the spread drawn as pictures, the reading as text, then the cooldown', async () => {
  script.chat = () => '过去的<img src=x onerror="window.__hit=1">积累正在发酵，现在适合稳住节奏，未来会有好消息。';
  const s = await session();
  try {
    await menuChoose(s, 'open-fortune', true);
    await s.page.click('#fortune-tabs [data-tab="tarot"]');
    assert.equal(await s.pet('pet.mysticAura'), true);
    assert.equal(await text(s, '#btn-tarot-confirm'), '请先选择 3 张牌');
    for (const pos of [4, 1, 5]) await s.page.click(`#tarot-backs [data-pos="${pos}"]`);
    await s.page.click('#tarot-backs [data-pos="1"]');
    assert.equal(await text(s, '#tarot-hint'), '凭直觉任选 3 张牌（已选 2/3）');
    assert.equal(await s.page.isDisabled('#btn-tarot-confirm'), true);
    await s.page.click('#tarot-backs [data-pos="0"]');
    assert.deepEqual(await texts(s, '#tarot-backs .tarot-back'), ['3', '✦', '✦', '✦', '1', '2']);
    await shot(s, '#panel-fortune', 'fortune-tarot-pick');
    await s.page.fill('#tarot-question', '要不要换组？');
    await s.page.click('#btn-tarot-confirm');

    assert.deepEqual(await texts(s, '#tarot-spread .tarot-position'), ['过去', '现在', '未来']);
    assert.equal(await s.page.$$eval('#tarot-spread svg', (l) => l.length), 3, 'three card pictures');
    await until(s, async () => /发酵/.test(await text(s, '#tarot-reading')), 'the reading');
    assert.match(await text(s, '#tarot-reading'), /^过去的<img src=x/);
    assert.equal(await s.page.$$eval('#tarot-reading img', (l) => l.length), 0, 'the reading is text');
    const request = chatRequests()[0].json;
    assert.equal(request.max_tokens, 320);
    assert.match(
      request.messages.at(-1).content,
      /^用户在塔罗三牌阵中问的问题是：「要不要换组？」。\n翻开的三张大阿卡纳牌阵为：过去：「/,
    );
    await shot(s, '#panel-fortune', 'fortune-tarot-reading');

    await s.page.click('#btn-tarot-redraw');
    for (const pos of [0, 1, 2]) await s.page.click(`#tarot-backs [data-pos="${pos}"]`);
    await s.page.click('#btn-tarot-confirm');
    assert.equal(await s.bubble(), '刚塔罗完没多久呢，反复抽会不灵的哦～先歇会儿再看吧！');
    assert.equal(await s.page.isVisible('#tarot-pick'), true, 'refused: the backs stay');
    assert.equal(await s.page.evaluate(() => window.__hit), undefined);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('daily fortune: the card from JSON amid text, one request per day and birthday, sticks and its look', async () => {
  script.chat = (messages) =>
    /今日运势/.test(messages.at(-1).content)
      ? '给你～\n{"level":"灵感在线","color":"薄荷绿","item":"冰美式","text":"今天脑子转得快，<i>适合</i>把拖了很久的方案收个尾。"}'
      : '这支签说的是慢慢来，急不得。';
  const s = await session({ birthMonth: '3', birthDay: '1', userName: '小林' });
  try {
    await menuChoose(s, 'open-fortune', true);
    assert.equal(await s.bubble(), '运势盒拿出来啦，让塔芙帮你瞧瞧今天手气怎么样～');
    assert.deepEqual(await s.pet('[pet.mode, pet.mysticAura]'), ['fortuneBox', true]);
    await until(s, async () => (await text(s, '#fortune-level')) === '灵感在线', 'the card');
    assert.equal(await text(s, '#fortune-zodiac'), '3月1日 · 双鱼座');
    assert.deepEqual(await texts(s, '#fortune-pills b'), ['薄荷绿', '冰美式']);
    assert.equal(await s.page.isVisible('#fortune-setup'), false);
    assert.match(await text(s, '#fortune-text'), /<i>适合<\/i>/);
    assert.equal(await s.page.$$eval('#fortune-text i', (l) => l.length), 0, 'the comment is text');
    assert.equal(JSON.parse(await s.storedState()).fortuneCache.level, '灵感在线', 'kept for the day');
    await shot(s, '#panel-fortune', 'fortune-daily');

    await s.page.click('#panel-fortune .panel-close');
    assert.deepEqual(await s.pet('[pet.mode, pet.mysticAura]'), ['walk', false]);
    await menuChoose(s, 'open-fortune', true);
    await s.run(200);
    assert.equal(chatRequests().length, 1, 'the same day and birthday ask once');

    await s.page.click('#btn-fortune-edit');
    await s.page.fill('#fortune-day', '2');
    await s.page.click('#btn-fortune-light');
    await until(s, () => chatRequests().length === 2, 'a new birthday asks again');
    assert.match(chatRequests()[1].json.messages.at(-1).content, /用户的生日是 3月2日（双鱼座）/);

    await s.page.click('#fortune-tabs [data-tab="sticks"]');
    assert.deepEqual(await s.pet('[pet.mysticAura, pet.sticksMonkOverride]'), [false, true], 'the monk robe');
    await s.page.fill('#sticks-question', '本周项目');
    await s.page.click('#btn-sticks-draw');
    await s.run(900);
    assert.match(await text(s, '#sticks-no'), /^第 \d+ 签$/);
    await until(s, async () => (await text(s, '#sticks-reading')) === '这支签说的是慢慢来，急不得。', 'the reading');
    assert.match(chatRequests()[2].json.messages.at(-1).content, /所求之事为：「本周项目」/);
    await shot(s, '#panel-fortune', 'fortune-sticks');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('the book of answers: a random page for an empty field, and "收起" or Escape put it away', async () => {
  const s = await session();
  try {
    await menuChoose(s, 'open-oracle', true);
    assert.equal(await s.pet('pet.uiPaused'), true);
    await s.page.click('#btn-oracle-ask');
    const n = Number(await s.page.inputValue('#oracle-num'));
    assert.ok(n >= 1 && n <= 100, `a random page was written into the field: ${n}`);
    assert.match(await s.bubble(), new RegExp(`^第 ${n} 页写着：「.+」$`));

    await s.page.click('#btn-oracle-close');
    assert.equal(await s.page.isVisible('#oracle-hud'), false);
    assert.deepEqual(await s.pet('[pet.mysticAura, pet.uiPaused]'), [false, false], 'the pet may roam again');
    assert.equal(await s.bubble(), '答案之书收好啦，有纠结随时再找我～');

    await menuChoose(s, 'open-oracle', true);
    await s.page.keyboard.press('Escape');
    assert.equal(await s.page.isVisible('#oracle-hud'), false);
    assert.deepEqual(await s.pet('[pet.mysticAura, pet.uiPaused]'), [false, false]);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});
