// The fortune-sticks tab: the bamboo cup is shaken, one of ten stick poems falls out, and the AI
// explains it for what the user asked.
import { checkDivinationCooldown } from './fortune-cooldown.js';
import { jiggle, jump, boing, pop } from './mystic-pet.js';
import { dropBidiControls } from './outside-text.js';

export const FORTUNE_STICKS = [
  { no: 1, level: '上上签', poem: '云开见日正当时，顺水行舟百事宜。\n但把初心持到底，好风相送不须疑。' },
  { no: 3, level: '上吉签', poem: '春风渐暖破寒冰，自有贵人暗里凭。\n莫问前程多几许，轻舟已过万重陵。' },
  { no: 6, level: '上上签', poem: '玉露金风喜气新，谋为顺遂胜前春。\n若逢机遇休迟疑，一举功成慰苦辛。' },
  { no: 8, level: '中吉签', poem: '山重水复莫惊慌，缓步徐行自有方。\n先理眉间三两事，回眸处处是晴光。' },
  { no: 11, level: '上吉签', poem: '清泉石上自潺潺，心静方知天地宽。\n莫与浮云争短长，福缘多在淡然间。' },
  { no: 14, level: '中平签', poem: '花开尚待一朝风，未到时节莫强攻。\n积蓄元气藏锋刃，静候佳音落掌中。' },
  { no: 18, level: '中吉签', poem: '柳暗花明又一村，旧愁散尽见新痕。\n与人为善常留步，自有同频扣柴门。' },
  { no: 21, level: '小警签', poem: '急行容易绊轻鞋，万事三思再剪裁。\n暂把繁杂放一放，留得青山好重来。' },
  { no: 26, level: '上上签', poem: '明月高悬照锦程，心之所向渐分明。\n今朝莫负好光景，举杯同庆万事成。' },
  { no: 30, level: '中吉签', poem: '细雨润物本无声，点滴耕耘终有成。\n莫嫌今日进展缓，厚积薄发最安心。' },
];

export const STICKS_TEXT = {
  reading: '塔芙正在帮你逐句解签……',
  offline: '当前没连上网，等联网后再点「摇签筒求一签」就能看完整白话解签啦～',
  defaultQuestion: '近期事业、生活与心情',
};

const SHAKE_MS = 880;

/** The reading request's user message. */
export function sticksUserMessage(stick, question) {
  return [
    '用户摇签筒求了一支「第 ' + stick.no + ' 签 · ' + stick.level + '」，所求之事为：「' + question + '」。',
    '签诗内容：\n' + stick.poem,
    '请用清晰通俗、专业又有人情味的白话解签（去性别化，75~120 字）：先解释签诗意思，再结合用户所求给出实在的近期建议，不要用 Markdown 列表。',
  ].join('\n');
}

/** Binds the sticks tab. ctx: {cooldown, deps: {callAI, systemPrompt, weather}}. */
export function startFortuneSticks(app, ctx) {
  const { doc, clock } = app;
  const el = (id) => doc.getElementById(id);
  const random = app.random || Math.random;
  const setText = (id, text) => {
    const e = el(id);
    if (e) e.textContent = dropBidiControls(text);
  };
  let busy = false;

  async function drawStick() {
    if (busy) return;
    if (!checkDivinationCooldown(app, ctx.cooldown, '求签')) return;
    busy = true;
    try {
      const stick = FORTUNE_STICKS[Math.floor(random() * FORTUNE_STICKS.length)] || FORTUNE_STICKS[0];
      const field = el('sticks-question');
      const question = (field && field.value.trim()) || STICKS_TEXT.defaultQuestion;
      const result = el('sticks-result');
      if (result) result.classList.add('hidden');
      const cup = el('sticks-cup');
      if (cup) {
        cup.classList.remove('shaking', 'drawn');
        void cup.offsetWidth; // restart the animation
        cup.classList.add('shaking');
      }
      jiggle(app, 0.32);
      pop(app, 360);
      clock.setTimeout(() => pop(app, 440), 220);
      clock.setTimeout(() => pop(app, 520), 440);
      await new Promise((resolve) => clock.setTimeout(resolve, SHAKE_MS));
      if (cup) {
        cup.classList.remove('shaking');
        cup.classList.add('drawn');
      }
      jump(app);
      boing(app, 0.88);
      setText('sticks-level', stick.level);
      setText('sticks-no', '第 ' + stick.no + ' 签');
      setText('sticks-poem', stick.poem);
      setText('sticks-reading', STICKS_TEXT.reading);
      if (result) result.classList.remove('hidden');
      const weather = await ctx.deps.weather(false);
      const messages = [
        { role: 'system', content: ctx.deps.systemPrompt(weather) },
        { role: 'user', content: sticksUserMessage(stick, question) },
      ];
      const reply = await ctx.deps.callAI(messages, { maxTokens: 260, temperature: 0.85, returnMeta: true });
      setText('sticks-reading', (reply && reply.text) || STICKS_TEXT.offline);
    } finally {
      busy = false;
    }
  }

  const button = el('btn-sticks-draw');
  if (button) button.addEventListener('click', () => drawStick());
  return { drawStick };
}
