// The book of answers: a number from 1 to 100 and the minute of asking turn to one of 24 answers.
import { jump, expression, boing, sayForced } from './mystic-pet.js';

export const ORACLE_ANSWERS = [
  '一笑了之，答案就在你笑出来的那一刻。',
  '答案是：YES，冲就完事了！',
  '先喝口旺仔牛奶冷静一下，答案会自己浮现。',
  '港口的灯一直亮着，想好了就出发。',
  '别纠结了，相信你脑海里的第一个直觉！',
  '再等三天，会有意想不到的好转机。',
  '风浪再大，九号码头总有你的位置，放心去做。',
  '今天运势拉满，大胆说出你的想法！',
  '先放一放，现在不是出手的最佳时机。',
  '绝对可行，而且比你想象的更顺利！',
  '换个角度看，也许根本不用二选一，全都要！',
  '一笑了之吧，这件事过一周看根本不算事。',
  '保持松弛，好运喜欢靠近不紧绷的人。',
  '听从内心的声音，选那个让你嘴角上扬的选项。',
  '先去吃顿好的，吃饱了答案自然来敲门。',
  'I get everything I want，放胆去争取！',
  '答案藏在一次意料之外的碰杯里。',
  '稍微慢半拍，留一点余地会更优雅。',
  '这波必胜，塔芙六条脚为你担保！',
  '也许你需要先删掉桌面上三个无用文件转转运。',
  '别回头看，前面有更有趣的人和事在等你。',
  '此刻最适合：深呼吸，然后干脆利落地决定！',
  '试试看吧，就算结果不同也会收获好故事。',
  '果断说“不”，把精力留给真正重要的人和事。',
];

/** The page asked: the field's whole number when it lies in 1 to 100, else a random one. */
export function oraclePageNumber(raw, random = Math.random) {
  const text = String(raw ?? '').trim();
  const n = parseInt(text, 10);
  if (n >= 1 && n <= 100) return { n, chosen: true };
  return { n: 1 + Math.floor(random() * 100), chosen: false };
}

/** The answer on page `n` in the minute of `nowMs`: the same page a minute later turns one further. */
export function oracleAnswerIndex(n, nowMs) {
  return (n + Math.floor(nowMs / 60000)) % ORACLE_ANSWERS.length;
}

/** "翻开答案": reads the field (writing a random page into it when it held none) and says the answer. */
export function revealOracleAnswer(app) {
  const field = app.doc.getElementById('oracle-num');
  const { n, chosen } = oraclePageNumber(field ? field.value : '', app.random || Math.random);
  if (!chosen && field) field.value = String(n);
  const answer = ORACLE_ANSWERS[oracleAnswerIndex(n, app.clock.now())];
  jump(app);
  expression(app, 'smug', 2.4);
  boing(app, 0.75);
  sayForced(app, '第 {n} 页写着：「{answer}」', 5600, { n, answer });
  return { n, answer };
}

/** Binds the bar: the ask button and Enter ask, "收起" and Escape put the book away. */
export function startOracle(app) {
  const { doc } = app;
  const bar = doc.getElementById('oracle-hud');
  const field = doc.getElementById('oracle-num');
  const ask = doc.getElementById('btn-oracle-ask');
  if (ask) ask.addEventListener('click', () => revealOracleAnswer(app));
  if (field) {
    field.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' || e.isComposing || e.keyCode === 229) return;
      e.preventDefault();
      revealOracleAnswer(app);
    });
  }
  const close = doc.getElementById('btn-oracle-close');
  if (close) close.addEventListener('click', () => app.perform('close-oracle'));
  if (app.win && typeof app.win.addEventListener === 'function') {
    app.win.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && bar && !bar.classList.contains('hidden')) app.perform('close-oracle');
    });
  }
  app.features.revealOracleAnswer = () => revealOracleAnswer(app);
}
