// The babbling voice's plan for one line: which slots are syllables, when each sounds and how.
import { randomInt } from './random.js';

const PAUSES = new Set('，,。.！!？?、；;…~～');
const GENTLE_WORDS = ['累', '辛苦', '摸摸', '晚安', '睡', '休息', '慢慢', '别急', '抱抱'];
const CHEEKY_WORDS = ['哈哈', '嘿嘿', '略略', '就这', '酒', '干杯', '厉害', '冲', '耶', '！'];

export const GENTLE_PITCHES = Object.freeze([230, 250, 272, 294, 260, 280]);
export const SPRINGY_PITCHES = Object.freeze([245, 270, 296, 324, 348, 282, 336, 260]);

/**
 * Plans a spoken line: {gentle, cheeky, syllables: [{i, char, code, delayMs, bubblePop, question}]},
 * or null when nothing is to be played. Draws the random rhythm now.
 */
export function planVoice(text) {
  // Characters are UTF-16 units, as the pitch choice reads their codes.
  const clean = String(text ?? '')
    .replace(/\s+/g, '')
    .slice(0, 32);
  if (!clean) return null;
  const length = clean.length;
  const gentle = GENTLE_WORDS.some((w) => clean.includes(w));
  const cheeky = CHEEKY_WORDS.some((w) => clean.includes(w));
  const n = Math.min(18, Math.max(4, Math.ceil(0.68 * length)));
  const endsAsQuestion = clean.endsWith('？') || clean.endsWith('?');
  const syllables = [];
  let delay = 25;
  for (let i = 0; i < n; i++) {
    const char = clean[Math.min(length - 1, Math.floor((i / n) * length))];
    if (PAUSES.has(char)) {
      delay += 105;
      continue;
    }
    syllables.push({
      i,
      char,
      code: char.charCodeAt(0),
      delayMs: delay,
      bubblePop: cheeky ? i % 3 === 2 : i % 4 === 3,
      question: i === n - 1 && endsAsQuestion,
    });
    delay += gentle ? 116 + randomInt(0, 27) : 98 + randomInt(0, 33);
  }
  return { gentle, cheeky, syllables };
}
