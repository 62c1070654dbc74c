import { test } from 'node:test';
import assert from 'node:assert/strict';
import { offworkCard } from '../../../web/shell/day-offwork.js';
import { breathPhase, eyeRestText } from '../../../web/shell/day-relax.js';
import { birthdaysOn, invitation } from '../../../web/shell/day-birthday.js';

// 2026-03-02 is a Monday; 03-06 a Friday; 03-07 a Saturday.
const at = (day, h, m, s = 0) => new Date(2026, 2, day, h, m, s).getTime();

test('the off-work card: minutes rounded up, the hour form, the Friday and weekend texts', () => {
  const cases = [
    // [now, time, main, sub, diff]
    [at(2, 18, 29, 30), '18:30', '距离下班还有 1 分钟', '下班时间 18:30', 1],
    [at(2, 18, 30, 10), '18:30', '已到下班时间，快去撒欢！', '设定下班时间 18:30', 0],
    [at(2, 18, 30, 10), '', '已到下班时间，快去撒欢！', '设定下班时间 18:30', 0],
    [at(6, 18, 31), '18:30', '周五下班啦！周末快乐！', '设定下班时间 18:30', -1],
    [at(2, 16, 25), '18:30', '距离下班还有 2 小时 05 分钟', '下班时间 18:30', 125],
    [at(2, 17, 30), '18:30', '距离下班还有 1 小时 00 分钟', '下班时间 18:30', 60],
    [at(2, 9, 0), '9:x', '已到下班时间，快去撒欢！', '设定下班时间 9:x', 0],
    [at(7, 18, 0), '18:30', '周末愉快！好好放空～', '今天不上班，塔芙陪你一起躺平', 30],
    [at(8, 18, 0), '18:30', '周末愉快！好好放空～', '今天不上班，塔芙陪你一起躺平', 30],
  ];
  for (const [now, time, main, sub, diff] of cases) {
    const card = offworkCard(now, time);
    const why = `${new Date(now).toString()} with ${JSON.stringify(time)}`;
    assert.equal(card.main, main, why);
    assert.equal(card.sub, sub, why);
    assert.equal(card.diff + 0, diff, why);
  }
});

test('the breathing cycle: 4 s in, 2 s held, 6 s out, five times a minute; the eye rest hints by time left', () => {
  const phases = Array.from({ length: 24 }, (_, s) => breathPhase(s).phase[0]).join('');
  assert.equal(phases, 'iiiihheeeeeeiiiihheeeeee');
  assert.deepEqual([breathPhase(0).scale, breathPhase(5).scale, breathPhase(6).scale], [1.13, 1.13, 0.94]);
  const hints = [60, 41, 40, 21, 20, 0].map((rem) => eyeRestText(rem).slice(0, 4));
  assert.deepEqual(hints, ['把视线移', '把视线移', '慢慢眨几', '慢慢眨几', '最后 2', '最后 2']);
});

test("birthdays: the pet's on 2 December, the user's by the numbers typed, and the invitation for each", () => {
  const dec2 = new Date(2026, 11, 2, 9).getTime();
  const cases = [
    // [state, now, days, title]
    [{ birthMonth: '12', birthDay: '2' }, dec2, { pet: true, user: true }, '咱俩的共同生日'],
    [{ birthMonth: '12', birthDay: '02' }, dec2, { pet: true, user: true }, '咱俩的共同生日'],
    [{ birthMonth: '', birthDay: '' }, dec2, { pet: true, user: false }, '塔芙的生日'],
    [{ birthMonth: '3', birthDay: '2' }, at(2, 9, 0), { pet: false, user: true }, '小林的生日'],
    [{ birthMonth: '3', birthDay: '' }, at(2, 9, 0), { pet: false, user: false }, null],
  ];
  for (const [state, now, days, title] of cases) {
    const found = birthdaysOn(now, state);
    assert.deepEqual(found, days, JSON.stringify(state));
    if (title) assert.equal(invitation(found, '小林').title, title);
  }
  assert.equal(
    invitation({ pet: true, user: true }, '').text,
    '今天居然是 朋友 和塔芙共同的生日！我准备了一个小惊喜，要现在看看吗？',
    'no name: 朋友',
  );
});
