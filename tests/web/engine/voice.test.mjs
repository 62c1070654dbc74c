import { test } from 'node:test';
import assert from 'node:assert/strict';
import { planVoice } from '../../../web/engine/voice.js';
import { setRandomSource, seededRandom } from '../../../web/engine/random.js';

const gaps = (plan) => plan.syllables.slice(1).map((s, k) => s.delayMs - plan.syllables[k].delayMs);

test('a cheeky laugh: five syllables from 25 ms, 98 to 131 ms apart, the third a bubble-pop', () => {
  setRandomSource(seededRandom(1));
  const plan = planVoice('哈哈哈哈哈哈');
  assert.equal(plan.cheeky, true);
  assert.equal(plan.gentle, false);
  assert.deepEqual(
    plan.syllables.map((s) => s.i),
    [0, 1, 2, 3, 4],
  );
  assert.equal(plan.syllables[0].delayMs, 25);
  for (const gap of gaps(plan)) assert.ok(gap >= 98 && gap <= 131 && Number.isInteger(gap), `gap ${gap}`);
  assert.deepEqual(
    plan.syllables.map((s) => s.bubblePop),
    [false, false, true, false, false],
  );
});

test('a gentle line is slower: 116 to 143 ms between syllables, bubble-pops on every fourth slot', () => {
  setRandomSource(seededRandom(2));
  const plan = planVoice('今天辛苦啦早点休息吧');
  assert.equal(plan.gentle, true);
  for (const gap of gaps(plan)) assert.ok(gap >= 116 && gap <= 143, `gap ${gap}`);
  assert.deepEqual(
    plan.syllables.filter((s) => s.bubblePop).map((s) => s.i),
    plan.syllables.map((s) => s.i).filter((i) => i % 4 === 3),
  );
});

test('slots: n = ceil(0.68 × length) within [4, 18], over the first 32 characters without white space', () => {
  const cases = [
    { name: 'one character', text: '嗯', slots: 4, syllables: 4 },
    { name: 'white space removed', text: ' 哈 哈\n哈\t', slots: 4, syllables: 4 },
    { name: 'ten characters', text: '一二三四五六七八九十', slots: 7, syllables: 7 },
    { name: 'sixty characters', text: 'a'.repeat(32) + 'b'.repeat(28), slots: 18, syllables: 18 },
  ];
  for (const c of cases) {
    const plan = planVoice(c.text);
    assert.equal(plan.syllables.length, c.syllables, c.name);
    assert.ok(
      plan.syllables.every((s) => s.i < c.slots),
      `${c.name}: slot indices below ${c.slots}`,
    );
  }
  assert.ok(
    planVoice('a'.repeat(32) + 'b'.repeat(28)).syllables.every((s) => s.char === 'a'),
    'only the first 32',
  );
});

test('pauses take 105 ms and make no syllable; a line of only punctuation makes none at all', () => {
  setRandomSource(() => 0);
  const plan = planVoice('好，好');
  // 3 characters → 4 slots reading characters 0, 0, 1 and 2: 好, 好, the pause, 好.
  assert.deepEqual(
    plan.syllables.map((s) => [s.i, s.delayMs]),
    [
      [0, 25],
      [1, 25 + 98],
      [3, 25 + 98 + 98 + 105],
    ],
  );
  const silent = planVoice('！？。…～');
  assert.deepEqual(silent.syllables, []);
  assert.equal(planVoice(' \n\t　'), null, 'only white space: nothing');
  assert.equal(planVoice(''), null);
  assert.equal(planVoice(undefined), null);
});

test('a question bends only the last slot, and only when it is a syllable', () => {
  const asked = planVoice('今天过得怎么样呀？');
  assert.deepEqual(
    asked.syllables.filter((s) => s.question).map((s) => s.i),
    [6],
  );
  assert.equal(asked.syllables.at(-1).char, '呀');
  assert.deepEqual(
    planVoice('今天过得怎么样呀').syllables.filter((s) => s.question),
    [],
    'no question mark',
  );
  assert.deepEqual(
    planVoice('好吗?').syllables.filter((s) => s.question),
    [],
    'the last slot is the pause itself',
  );
});
