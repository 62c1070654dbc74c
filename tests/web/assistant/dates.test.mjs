import { test } from 'node:test';
import assert from 'node:assert/strict';
import { getTodayStr, getDateDisplay, getZodiacSign } from '../../../web/assistant/dates.js';

test('the day key and the shown date', () => {
  const d = new Date(2026, 0, 5, 9, 3);
  assert.equal(getTodayStr(d), '2026-01-05');
  assert.equal(getDateDisplay(d), '2026年1月5日 周一');
  assert.equal(getDateDisplay(new Date(2026, 11, 2)), '2026年12月2日 周三');
});

test('zodiac signs at their boundaries, from numbers or numeric strings', () => {
  const cases = [
    [1, 1, '摩羯座'],
    [1, 19, '摩羯座'],
    [1, 20, '水瓶座'],
    ['2', '19', '双鱼座'],
    [3, 21, '白羊座'],
    [8, 22, '狮子座'],
    [8, 23, '处女座'],
    [12, 21, '射手座'],
    [12, 22, '摩羯座'],
    [12, 31, '摩羯座'],
    [13, 1, '摩羯座'],
    [2, 31, '双鱼座'],
    ['', 5, ''],
    [3, 'x', ''],
    [0, 10, ''],
  ];
  for (const [m, d, sign] of cases) assert.equal(getZodiacSign(m, d), sign, `${m}/${d}`);
});
