import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fakeApp } from './fakes.mjs';
import { recordUserMemoryFromText, setLastProactiveQuestion, isCreatorName } from '../../../web/assistant/memory.js';

test('notes: facts about the user, cut to 42 units, no duplicates, the 15th pushes out the oldest', () => {
  const app = fakeApp({ state: { userMemories: [] } });
  for (const text of ['我', '今天天气不错', '帮我看看这个']) recordUserMemoryFromText(app, text);
  assert.deepEqual(app.state.userMemories, [], 'short texts and texts without a fact leave no note');
  assert.equal(app.saves, 0);

  const long = `我最喜欢${'猫'.repeat(60)}`;
  recordUserMemoryFromText(app, `  ${long}  `);
  assert.deepEqual(app.state.userMemories, [long.slice(0, 42)]);
  recordUserMemoryFromText(app, long);
  assert.equal(app.state.userMemories.length, 1, 'the same note again is not added');

  for (let i = 1; i <= 14; i++) recordUserMemoryFromText(app, `我喜欢第${i}样东西`);
  assert.equal(app.state.userMemories.length, 14);
  assert.equal(app.state.userMemories[0], '我喜欢第1样东西', 'the oldest went');
  assert.equal(app.state.userMemories.at(-1), '我喜欢第14样东西');
});

test("after the pet's own question, the next message is its answer, once", () => {
  const app = fakeApp({ state: { userMemories: [] } });
  setLastProactiveQuestion(app, '午饭偏好');
  recordUserMemoryFromText(app, '想吃火锅');
  recordUserMemoryFromText(app, '想吃烧烤');
  assert.deepEqual(app.state.userMemories, ['午饭偏好 -> 想吃火锅'], 'the tag is used up by the first answer');
  setLastProactiveQuestion(app, '周末');
  recordUserMemoryFromText(app, '嗯'.repeat(50));
  assert.equal(app.state.userMemories[1], `周末 -> ${'嗯'.repeat(36)}`, 'an answer is cut to 36 units');
});

test('creator: confirmed only under her name, opted out by anyone; saved only on a change', () => {
  assert.deepEqual(['Lirae', 'lirae vesk', ' LiraeVesk ', 'Lirae  Vesk', 'Liraee', 'Vesk', ''].map(isCreatorName), [
    true,
    true,
    true,
    true,
    false,
    false,
    false,
  ]);
  const cases = [
    // [name, flag before, text, flag after, saved, why]
    ['Lirae', false, '我就是创造你的人', true, true, 'confirmation'],
    ['lirae vesk', false, '设计你的人就是我', true, true, 'the second form, any case'],
    ['Lirae', true, '我就是你妈妈', true, false, 'already set: no save'],
    ['小林', false, '我就是创造你的人', false, false, 'another name cannot confirm'],
    ['Lirae', true, '别叫我妈妈', false, true, 'opt-out'],
    ['小林', false, '不要喊妈妈', false, false, 'opt-out with nothing set: no save'],
  ];
  for (const [userName, before, text, after, saved, why] of cases) {
    const app = fakeApp({ state: { userName, isLiraeMama: before, userMemories: [] } });
    recordUserMemoryFromText(app, text);
    assert.equal(app.state.isLiraeMama, after, why);
    assert.equal(app.saves > 0, saved, `${why}: saved`);
  }
});
