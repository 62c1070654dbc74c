// The pet's drawing, expressions and effects, installed on TafuPet.prototype.
//
// Step contract (the simulation calls these at its stages):
//   stage 5  updatePatHearts(dt)
//   stage 7  updateCrossEye(dt)
//   stage 8  updateTalkingBubbles(dt), then updateParticles(dt)
//   stage 15 updateExpressions(dt)
//   stage 23 updateInkAndSparks(dt)
// updateEffects(dt) runs stages 5, 7, 8 and 23 in one call for a step that prefers a single
// call; use one form or the other, never both. Timers the step owns (expressionTimer, dizzyTimer,
// happyPatTimer, eatAnimTimer) are counted down by the step, not here.
import { bodyMethods } from './body.js';
import { expressionMethods } from './expressions.js';
import { effectMethods } from './effects.js';
import { postureMethods } from './postures.js';

export { createExpr } from './expressions.js';
export { COLORS, INK } from './palette.js';

export const rendererMethods = {
  ...bodyMethods,
  ...postureMethods,
  ...expressionMethods,
  ...effectMethods,
};
