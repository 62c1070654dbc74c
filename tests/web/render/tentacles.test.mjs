import { test } from 'node:test';
import assert from 'node:assert/strict';
import { liftedTentacles } from '../../../web/engine/render/tentacles.js';
import { makePet } from '../engine/helpers.mjs';

// Bit 0: the leftmost tentacle (index 0) is raised by its prop; bit 1: the rightmost (index 5).
test('a pose prop raises the outer tentacles it holds, never while dragged or airborne', () => {
  const cases = [
    { name: 'standing', fields: {}, want: 0 },
    { name: 'typing past 0.35', fields: { typingBlend: 0.36 }, want: 3 },
    { name: 'typing below 0.35', fields: { typingBlend: 0.3, mode: 'typing' }, want: 0 },
    { name: 'skeptical', fields: { mode: 'skeptical' }, want: 3 },
    { name: 'heart', fields: { mode: 'heart' }, want: 3 },
    { name: 'crystal ball', fields: { mode: 'fortuneBox' }, want: 3 },
    { name: 'monk override', fields: { sticksMonkOverride: true }, want: 3 },
    { name: 'jump rope', fields: { jr: { active: true } }, want: 3 },
    { name: 'offwork wave', fields: { mode: 'offwork' }, want: 2 },
    { name: 'thinking', fields: { chatState: 'thinking' }, want: 2 },
    { name: 'cocktail', fields: { mode: 'cocktail' }, want: 1 },
    { name: 'drink can', fields: { mode: 'wangzai' }, want: 1 },
    { name: 'cocktail while dragged keeps all six', fields: { mode: 'cocktail', isDragging: true }, want: 0 },
    { name: 'heart while airborne keeps all six', fields: { mode: 'heart', isAirborne: true }, want: 0 },
  ];
  for (const c of cases) {
    const { pet } = makePet();
    Object.assign(pet, c.fields);
    assert.equal(liftedTentacles(pet), c.want, c.name);
  }
});
