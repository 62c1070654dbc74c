// The word-guess game's rules without a page: the secret words, the two judges' scores and their
// blend, the clue check and the judge's prompt.
import { shuffle } from '../shell/templates.js';

export const WG_WORDS = [
  '咖啡', '月亮', '猫咪', '雨伞', '火锅', '吉他', '地铁', '耳机', '夕阳', '奶茶',
  '海浪', '书店', '樱花', '行李箱', '电影院', '冰淇淋', '自行车', '枕头', '台灯', '键盘',
  '露营', '便利店', '啤酒', '西瓜', '雪人', '摩天轮', '香薰', '相机', '面包', '温泉',
  '流星', '沙漏', '地图', '风筝', '蜂蜜', '草莓', '火车', '音乐节', '日出', '泡泡',
  '帆布包', '围巾', '墨镜', '明信片', '笔记本', '闹钟', '沙发', '阳台', '绿植', '烧烤',
]; // prettier-ignore

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
// Whole number, halves up.
const roundHalfUp = (v) => Math.floor(v + 0.5);
// Characters as the user sees them (an astral character is one).
const chars = (s) => Array.from(String(s));

/** The next secret: the end of the bag, refilled with every word in a fresh shuffle when empty. */
export function nextSecretWord(bag, random = Math.random) {
  if (bag.length === 0) bag.push(...shuffle([...WG_WORDS], random));
  return bag.pop();
}

/** Cosine of two vectors; 0 when either is missing, their lengths differ or one has no length. */
export function cosineSimilarity(a, b) {
  if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length || a.length === 0) return 0;
  let dot = 0;
  let na = 0;
  let nb = 0;
  for (let i = 0; i < a.length; i++) {
    dot += a[i] * b[i];
    na += a[i] * a[i];
    nb += b[i] * b[i];
  }
  if (na === 0 || nb === 0) return 0;
  return dot / (Math.sqrt(na) * Math.sqrt(nb));
}

/** The embedding judge's score, 1 to 99: the embeddings alone never call a guess exact. */
export function embeddingCosToScore(cos) {
  const norm = clamp((Number(cos) - 0.54) / 0.38, 0, 1);
  return clamp(roundHalfUp(1 + Math.pow(norm, 1.15) * 98), 1, 99);
}

function fallbackClue(score) {
  if (score >= 100) return '正中靶心！';
  if (score >= 82) return '几乎贴脸了，再微调';
  if (score >= 62) return '方向很对，再聚焦一点';
  if (score >= 38) return '沾了点边，换个角度';
  return '离得有点远，跳出思路';
}

/** The AI's clue made safe to show: no character of the secret, no quotes, at most 12 characters + "…". */
export function sanitizeWordGuessClue(rawClue, target, score) {
  const fallback = fallbackClue(score);
  if (typeof rawClue !== 'string') return fallback;
  const clue = rawClue
    .replace(/[「」『』“”"'`]/g, '')
    .replace(/[。！!？?]+\s*$/, '')
    .trim();
  const list = chars(clue);
  if (list.length < 2) return fallback;
  const secret = chars(target).filter((c) => c.trim() !== '');
  if (secret.some((c) => clue.includes(c))) return fallback;
  return list.length > 13 ? list.slice(0, 12).join('') + '…' : clue;
}

/** The AI judge's reply as {score (1 to 100) or null, clue or null}; a reply that is not JSON gives its first number. */
export function parseJudgeReply(reply) {
  const text = String(reply);
  const from = text.indexOf('{');
  const to = text.lastIndexOf('}');
  const body = from >= 0 && to > from ? text.slice(from, to + 1) : text;
  let parsed;
  try {
    parsed = JSON.parse(body);
  } catch {
    parsed = undefined;
  }
  if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) {
    const n = Number(parsed.score);
    const score =
      typeof parsed.score !== 'boolean' && parsed.score !== null && parsed.score !== '' && Number.isFinite(n);
    return {
      score: score ? clamp(Math.round(n), 1, 100) : null,
      clue: typeof parsed.clue === 'string' ? parsed.clue : null,
    };
  }
  const digits = text.match(/\d+/);
  return { score: digits ? clamp(parseInt(digits[0], 10), 1, 100) : null, clue: null };
}

/**
 * The guess's score from both judges (each a number or null): both sure of a match makes it exact,
 * otherwise a weighted blend; one alone counts alone; a guess contained in the secret (or the other
 * way round) is at least warm.
 */
export function blendWordGuessScore(embeddingScore, aiScore, guess, secret) {
  let score;
  if (embeddingScore != null && aiScore != null) {
    score = aiScore >= 98 && embeddingScore >= 78 ? 100 : roundHalfUp(embeddingScore * 0.58 + aiScore * 0.42);
  } else if (embeddingScore != null) score = embeddingScore;
  else if (aiScore != null) score = aiScore;
  else score = 20;
  if (score < 100 && (secret.includes(guess) || guess.includes(secret))) {
    const apart = Math.abs(chars(secret).length - chars(guess).length);
    score = Math.max(score, apart <= 1 ? 88 : 78);
  }
  return clamp(score, 1, 100);
}

/** The colour of a score in the guess list. */
export function wordGuessColour(score) {
  if (score >= 75) return '#16A34A';
  if (score >= 40) return '#EA580C';
  return '#64748B';
}

/** The guesses, highest score first; equal scores keep their order of entry. */
export function sortedGuesses(guesses) {
  return guesses
    .map((g, i) => [g, i])
    .sort((a, b) => b[0].score - a[0].score || a[1] - b[1])
    .map(([g]) => g);
}

const template = (clue) => `{"score":整数,"clue":"${clue}"}`;

/** The AI judge's two messages for one guess. */
export function wordGuessJudgeMessages(secret, guess) {
  const system = '你是精准的中文语义猜词裁判，只输出合法单行 JSON：' + template('5到10字不剧透的隐晦提示') + '。';
  const user = [
    '我们在玩中文语义猜词游戏。谜底是「' + secret + '」，用户猜的是「' + guess + '」。',
    '请严格只输出一行 JSON：' + template('简短隐晦提示'),
    '评分要求（score 取 1 到 100 的精细整数，禁止总是凑整 15/40/85 等固定档位）：',
    '- 同义词或几乎等价给 96~100；',
    '- 同类核心物品或直接上下位给 72~93；',
    '- 同一场景高频搭档或强联想给 48~71；',
    '- 略有关联或共享宽泛属性给 22~47；',
    '- 基本无关给 1~21。',
    '隐晦提示要求（clue，5~10个中文字）：',
    '- 绝对不能出现谜底中的任何一个字，也不能直接说出答案本身；',
    '- 要基于「猜的词」与「谜底」的共性或差异，给一句俏皮、含蓄、能帮玩家缩小范围的小线索；',
    '- 例：谜底「风筝」猜「纸飞机」→ "都要借风，但它牵着线"；猜「面包」→ "不能吃，晴天户外才玩"。',
    '只输出一行 JSON，不要任何多余文字。',
  ].join('\n');
  return [
    { role: 'system', content: system },
    { role: 'user', content: user },
  ];
}
