// The one cooldown of tarot and fortune sticks: a draw within ten minutes of the last one is refused
// twice with a nag, and the third try is let through.
import { jiggle, expression, sayForced } from './mystic-pet.js';

export const DIVINATION_COOLDOWN_MS = 10 * 60 * 1000;

export const COOLDOWN_LINES = {
  second: '真的别老刷结果啦，再抽下去签和牌都要被你晃晕了，确定还要再来一次吗？',
  giveIn: '行吧行吧，实在拗不过你，本鱼破例再帮你看一次～',
};

/** The shared cooldown record: the last granted draw and how often the user was nagged since. */
export function newDivinationCooldown() {
  return { lastGranted: -Infinity, nags: 0 };
}

/** Whether a draw of `kindLabel` ("塔罗" or "求签") may go ahead now; nags when it may not. */
export function checkDivinationCooldown(app, cooldown, kindLabel) {
  const now = app.clock.now();
  if (now - cooldown.lastGranted < DIVINATION_COOLDOWN_MS) {
    if (cooldown.nags === 0) {
      cooldown.nags = 1;
      jiggle(app, 0.14);
      sayForced(app, '刚{label}完没多久呢，反复抽会不灵的哦～先歇会儿再看吧！', 4200, { label: kindLabel });
      return false;
    }
    if (cooldown.nags === 1) {
      cooldown.nags = 2;
      expression(app, 'smug', 2.2);
      sayForced(app, COOLDOWN_LINES.second, 4500);
      return false;
    }
    cooldown.nags = 0;
    cooldown.lastGranted = now;
    sayForced(app, COOLDOWN_LINES.giveIn, 3400);
    return true;
  }
  cooldown.nags = 0;
  cooldown.lastGranted = now;
  return true;
}
