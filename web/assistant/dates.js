// Date helpers shared by the persona prompt, the once-a-day features and the fortune panel.

const WEEKDAYS = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'];

const pad2 = (n) => String(n).padStart(2, '0');

/** Today's local date as YYYY-MM-DD: the key of everything that happens once a day. */
export function getTodayStr(now = new Date()) {
  return `${now.getFullYear()}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}

/** "2026年12月2日 周三": no leading zeros. */
export function getDateDisplay(now = new Date()) {
  return `${now.getFullYear()}年${now.getMonth() + 1}月${now.getDate()}日 ${WEEKDAYS[now.getDay()]}`;
}

// Each row: the first birthday that no longer has this sign, and the sign of the days before it.
const ZODIAC = [
  [1, 20, '摩羯座'],
  [2, 19, '水瓶座'],
  [3, 21, '双鱼座'],
  [4, 20, '白羊座'],
  [5, 21, '金牛座'],
  [6, 22, '双子座'],
  [7, 23, '巨蟹座'],
  [8, 23, '狮子座'],
  [9, 23, '处女座'],
  [10, 24, '天秤座'],
  [11, 23, '天蝎座'],
  [12, 22, '射手座'],
  [12, 32, '摩羯座'],
];

/** The Western zodiac sign of a birthday in Chinese; "" when month or day is missing or not a number. */
export function getZodiacSign(month, day) {
  const m = parseInt(month, 10);
  const d = parseInt(day, 10);
  if (!m || !d) return '';
  const row = ZODIAC.find(([bm, bd]) => m < bm || (m === bm && d < bd));
  return row ? row[2] : '摩羯座';
}
