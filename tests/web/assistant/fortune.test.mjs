import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  parseFortuneReply,
  fortuneCardView,
  revealDailyFortune,
  fortuneUserMessage,
} from '../../../web/assistant/fortune-daily.js';
import {
  newDivinationCooldown,
  checkDivinationCooldown,
  COOLDOWN_LINES,
} from '../../../web/assistant/fortune-cooldown.js';
import { ORACLE_ANSWERS, oracleAnswerIndex, oraclePageNumber } from '../../../web/assistant/oracle.js';
import { TAROT_DECK } from '../../../web/assistant/tarot-cards.js';
import { drawTarotSpread, tarotUserMessage } from '../../../web/assistant/tarot.js';
import { startFortunePanel } from '../../../web/assistant/fortune-panel.js';
import { fakeApp, fakeElements } from './fakes.mjs';

const MARCH_2_10AM = new Date(2026, 2, 2, 10, 0).getTime();

test('a fortune reply: JSON amid text, cut fields, no comment, not JSON at all', () => {
  const cases = [
    [
      'JSON amid text',
      '好的～ {"level":"今日上吉","color":"薄荷绿","item":"冰美式","text":" 适合开新坑。 "} 祝你顺利',
      { level: '今日上吉', zodiac: '双鱼座', color: '薄荷绿', item: '冰美式', text: '适合开新坑。' },
    ],
    [
      'long fields cut to 12, 14 and 16 characters',
      JSON.stringify({ level: '一'.repeat(20), color: '二'.repeat(20), item: '三'.repeat(20), text: 't' }),
      { level: '一'.repeat(12), zodiac: '双鱼座', color: '二'.repeat(14), item: '三'.repeat(16), text: 't' },
    ],
    ['parsed but no comment', '{"level":"小吉"}', null],
    [
      'not JSON: shown whole as plain text',
      '今天适合<b>摸鱼</b>，{别}慌',
      { level: '今日运势', zodiac: '双鱼座', color: '', item: '', text: '今天适合<b>摸鱼</b>，{别}慌' },
    ],
  ];
  for (const [name, reply, expected] of cases) assert.deepEqual(parseFortuneReply(reply, '双鱼座'), expected, name);
});

test('the card shows pills only with a colour or an item, "-" for the missing one', () => {
  const birthday = { month: 3, day: 1 };
  const cases = [
    [{ color: '', item: '', zodiac: '双鱼座' }, null, '3月1日 · 双鱼座'],
    [{ color: '红', item: '', zodiac: '' }, { color: '红', item: '-' }, '3月1日'],
    [{ color: '', item: '伞', zodiac: '双鱼座' }, { color: '-', item: '伞' }, '3月1日 · 双鱼座'],
  ];
  for (const [fortune, pills, badge] of cases) {
    const view = fortuneCardView({ level: '小吉', text: 'x', ...fortune }, birthday);
    assert.deepEqual(view.pills, pills, JSON.stringify(fortune));
    assert.equal(view.badge, badge);
  }
});

test('the request names the date, the weather and the birthday with its sign', () => {
  const text = fortuneUserMessage(new Date(MARCH_2_10AM), 3, 1, { summary: '上海 · 小雨 12°C' });
  const lines = text.split('\n');
  assert.equal(lines[0], '今天是 2026年3月2日 周一，当地天气是「上海 · 小雨 12°C」。');
  assert.equal(lines[1], '用户的生日是 3月1日（双鱼座）。');
  assert.deepEqual(Object.keys(JSON.parse(lines[3])), ['level', 'color', 'item', 'text']);
});

// Collaborators that count the AI requests and answer `reply`.
function fortuneDeps(reply, now = MARCH_2_10AM) {
  const requests = [];
  return {
    requests,
    deps: {
      callAI: async (messages, options) => (requests.push([messages, options]), reply),
      systemPrompt: () => 'persona',
      weather: async () => ({ summary: '晴' }),
      now: () => now,
    },
  };
}

test('one fortune request per day and birthday; a new day or a forced one asks again', async () => {
  const reply = '{"level":"小吉","color":"蓝","item":"伞","text":"出门带伞。"}';
  const app = fakeApp({ now: MARCH_2_10AM, state: { birthMonth: '3', birthDay: '1' } });
  const { requests, deps } = fortuneDeps(reply);
  assert.equal(await revealDailyFortune(app, deps), true);
  assert.equal(await revealDailyFortune(app, deps), true);
  assert.equal(requests.length, 1, 'the second opening shows the cache');
  assert.deepEqual(requests[0][1], { maxTokens: 260, temperature: 0.9 });
  assert.deepEqual(app.state.fortuneCache, {
    date: '2026-03-02',
    bday: '3-1',
    level: '小吉',
    zodiac: '双鱼座',
    color: '蓝',
    item: '伞',
    text: '出门带伞。',
    weatherSummary: '晴',
  });
  assert.equal(app.state.fortuneLastDate, '2026-03-02');

  app.state.birthDay = '2';
  await revealDailyFortune(app, deps);
  assert.equal(requests.length, 2, 'another birthday asks again');
  await revealDailyFortune(app, deps, { forceRegen: true });
  assert.equal(requests.length, 3, 'a forced fortune asks again');
  await revealDailyFortune(app, fortuneDeps(reply, MARCH_2_10AM + 86400000).deps);
  assert.equal(app.state.fortuneCache.date, '2026-03-03', 'the next day asks again');

  app.state.birthMonth = '';
  assert.equal(await revealDailyFortune(app, deps), false, 'no birthday, no fortune');
});

test('no answer: the offline line, or, silently, the panel closes and the box goes', async () => {
  const elements = fakeElements(['fortune-text']);
  const app = fakeApp({ now: MARCH_2_10AM, state: { birthMonth: '3', birthDay: '1' }, elements });
  const closed = [];
  app.panels = { closePanel: (id) => closed.push(id) };
  app.pet.mode = 'fortuneBox';
  app.pet.mysticAura = true;
  assert.equal(await revealDailyFortune(app, fortuneDeps(null).deps), false);
  assert.equal(elements.get('fortune-text').textContent, '暂时没连上网，等网络好了再找塔芙拆运势盒吧～');
  assert.deepEqual(closed, []);
  assert.equal(await revealDailyFortune(app, fortuneDeps(null).deps, { silentOnFail: true }), false);
  assert.deepEqual(closed, ['panel-fortune']);
  assert.deepEqual([app.pet.mode, app.pet.mysticAura], ['walk', false]);
  assert.equal(app.state.fortuneCache, null, 'nothing cached');
});

test('lighting the crystal ball stores the birthday and asks anew the same day; a bad one is refused', async () => {
  const elements = fakeElements(['fortune-month', 'fortune-day', 'fortune-city']);
  const app = fakeApp({ now: MARCH_2_10AM, state: { birthMonth: '3', birthDay: '1' }, elements });
  let synced = 0;
  app.features.syncAiSettingsUI = () => synced++;
  const { requests, deps } = fortuneDeps('{"level":"吉","text":"好"}');
  const panel = startFortunePanel(app, deps);
  await app.features.revealDailyFortune({});
  const cases = [
    ['13', '1', false],
    ['3', '0', false],
    ['', '5', false],
    ['3', '1', true],
    ['12', '31', true],
  ];
  for (const [month, day, asks] of cases) {
    const before = requests.length;
    app.said.length = 0;
    elements.get('fortune-month').value = month;
    elements.get('fortune-day').value = day;
    elements.get('fortune-city').value = ' 杭州 ';
    await panel.lightCrystalBall();
    assert.equal(requests.length - before, asks ? 1 : 0, `${month}/${day}`);
    if (!asks) assert.match(app.said[0].text, /^先告诉我你的生日/, `${month}/${day} is refused`);
  }
  assert.deepEqual([app.state.birthMonth, app.state.birthDay, app.state.city], ['12', '31', '杭州']);
  assert.equal(synced, 2, 'the settings card follows');
});

test('tarot and sticks share one cooldown: two nags, then the give-in, and the cooldown runs from it', () => {
  const app = fakeApp({ now: MARCH_2_10AM });
  const cooldown = newDivinationCooldown();
  const minute = 60000;
  const steps = [
    // [minutes later, label, granted, line said]
    [0, '塔罗', true, null],
    [1, '求签', false, '刚求签完没多久呢，反复抽会不灵的哦～先歇会儿再看吧！'],
    [1, '塔罗', false, COOLDOWN_LINES.second],
    [1, '塔罗', true, COOLDOWN_LINES.giveIn],
    [10.5, '求签', false, '刚求签完没多久呢，反复抽会不灵的哦～先歇会儿再看吧！'],
    [11, '求签', true, null],
    [30, '塔罗', true, null],
  ];
  let at = MARCH_2_10AM;
  for (const [later, label, granted, line] of steps) {
    app.clock.jump(MARCH_2_10AM + later * minute - at);
    at = MARCH_2_10AM + later * minute;
    app.said.length = 0;
    assert.equal(checkDivinationCooldown(app, cooldown, label), granted, `${label} at minute ${later}`);
    const said = app.said[0];
    assert.equal(
      said ? app.said[0].text.replace('{label}', said.values && said.values.label) : null,
      line,
      `${label} at minute ${later}`,
    );
  }
});

test('the book of answers: the page and the minute pick the answer; a missing page is drawn at random', () => {
  assert.equal(ORACLE_ANSWERS.length, 24);
  const minuteStart = 29_000_000 * 60000;
  assert.equal(oracleAnswerIndex(24, minuteStart), oracleAnswerIndex(48, minuteStart + 59000), 'pages 24 and 48');
  assert.equal(oracleAnswerIndex(5, minuteStart + 60000), (oracleAnswerIndex(5, minuteStart) + 1) % 24, 'a minute on');
  const cases = [
    ['', 43, false],
    ['0', 43, false],
    ['101', 43, false],
    ['abc', 43, false],
    ['7', 7, true],
    [' 100 ', 100, true],
  ];
  for (const [raw, n, chosen] of cases)
    assert.deepEqual(
      oraclePageNumber(raw, () => 0.42),
      { n, chosen },
      `"${raw}"`,
    );
});

test('a tarot spread: three different cards, orientations by the 0.65 line, and the request text', () => {
  const values = [0.9, 0.1, 0.5, 0.3, 0.2, 0.7];
  let i = 0;
  const spread = drawTarotSpread(() => values[i++ % values.length]);
  assert.deepEqual(
    spread.map((s) => s.position),
    ['过去', '现在', '未来'],
  );
  assert.equal(new Set(spread.map((s) => s.card.name)).size, 3);
  for (const s of spread) assert.ok(TAROT_DECK.includes(s.card));
  const fixed = [
    { position: '过去', card: TAROT_DECK[0], orientation: '正位', keyword: TAROT_DECK[0].up },
    { position: '现在', card: TAROT_DECK[19], orientation: '逆位', keyword: TAROT_DECK[19].rev },
  ];
  assert.equal(
    tarotUserMessage('换工作？', fixed).split('\n').slice(0, 2).join('\n'),
    '用户在塔罗三牌阵中问的问题是：「换工作？」。\n翻开的三张大阿卡纳牌阵为：过去：「0 · 愚者（正位）」（新起点、直觉、无畏出发）；现在：「XIX · 太阳（逆位）」（好事稍晚、保持乐观）。',
  );
  const upright = drawTarotSpread(() => 0.649).every((s) => s.upright);
  const reversed = drawTarotSpread(() => 0.65).every((s) => !s.upright);
  assert.ok(upright && reversed, 'upright below 0.65, reversed from it');
});
