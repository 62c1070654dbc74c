import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePet } from '../engine/helpers.mjs';

const petWith = (fields = {}) => Object.assign(makePet().pet, fields);

const near = (a, b, eps, what) => assert.ok(Math.abs(a - b) <= eps, `${what}: ${a} is not within ${eps} of ${b}`);

test('at rest the spine runs straight from hip to head at the full torso width', () => {
  const pet = petWith();
  const s = 0.68;
  const spine = pet.computeElasticSpine(100, 500, 100, 500 - 66 * s, s);
  assert.equal(spine.samples.length, 21, 'the spine has 21 samples');
  near(spine.halfBase, 28 * s, 1e-9, 'half base at squash 1');
  for (const p of spine.samples) {
    near(p.x, 100, 1e-9, `sample ${p.t} stays on the vertical`);
    near(p.w, 28 * s, 1e-9, `sample ${p.t} keeps the base half width at rest`);
    near(p.nx, 1, 1e-9, 'normal is horizontal');
    near(p.angle, 0, 1e-9, 'an upright torso has angle 0');
  }
  near(spine.samples[0].y, 500, 1e-9, 'first sample at the hip');
  near(spine.samples[20].y, 500 - 66 * s, 1e-9, 'last sample at the head');
});

test('a head pulled 400 units up thins the waist far more than the neck', () => {
  const pet = petWith();
  const spine = pet.computeElasticSpine(0, 0, 0, -400, 1);
  const k = 400 / 66;
  const mid = spine.samples[10].w;
  near(mid, 28 * Math.max(0.42, Math.pow(k, -0.32)), 1e-9, 'middle half width');
  near(mid / spine.halfBase, 0.56, 0.01, 'middle is about 0.56 of the base');
  assert.ok(spine.samples[19].w >= 0.74 * spine.halfBase - 1e-9, 'the top stays at least 0.74 of the base');
});

test('squash narrows the base; a head below the hip still leaves the hip vertically', () => {
  const pet = petWith({ squash: 0.7 });
  const spine = pet.computeElasticSpine(0, 0, 40, 30, 1);
  near(spine.halfBase, 28 * (0.82 + 0.18 * 0.7), 1e-9, 'squashed half base');
  near(spine.samples[0].nx, 1, 1e-9, 'the normal at the hip is horizontal');
  near(spine.samples[0].ny, 0, 1e-9, 'the normal at the hip is horizontal');
  assert.ok(spine.samples[1].y < 0, 'the torso first rises from the hip even with the head below it');
});

test('the neck enters a tilted head along its own down direction', () => {
  const pet = petWith({ headAngle: 0.5 });
  const spine = pet.computeElasticSpine(0, 0, 0, -120, 1);
  near(spine.samples[20].angle, 0.5, 1e-6, 'the last sample is turned like the head');
});

test('coinciding hip and head give a finite spine', () => {
  const pet = petWith();
  const spine = pet.computeElasticSpine(10, 10, 10, 10, 1);
  for (const p of spine.samples) assert.ok(Number.isFinite(p.x + p.y + p.nx + p.ny + p.w), 'every sample is finite');
});
