// The bundled tafu-engine.js in the built page: its globals and one pet over the page's canvas.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness.mjs';

let session;
before(async () => {
  session = await openPage({ viewport: { width: 1000, height: 700 } });
});
after(() => session.close());

test('tafu-engine.js defines TafuPet, TafuSound and lerp at global scope', async () => {
  const kinds = await session.page.evaluate(() => [typeof window.TafuPet, typeof window.TafuSound, typeof window.lerp]);
  assert.deepEqual(kinds, ['function', 'function', 'function']);
  assert.equal(await session.page.evaluate(() => window.lerp(2, 4, 0.25)), 2.5);
});

test('a pet over the page canvas owns a TafuSound, stands on the bottom edge and steps and draws', async () => {
  const state = await session.page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.style.cssText = 'position:fixed;inset:0;width:100vw;height:100vh';
    document.body.append(canvas);
    const pet = new window.TafuPet(canvas);
    pet.setScale(0.68);
    for (let i = 0; i < 120; i++) pet.update(1 / 60);
    pet.render();
    return {
      sound: pet.sound instanceof window.TafuSound,
      ground: [pet.x, pet.y],
      size: [pet.width, pet.height],
      backing: [canvas.width, canvas.height],
    };
  });
  assert.deepEqual(state, { sound: true, ground: [500, 690], size: [1000, 700], backing: [1000, 700] });
  assert.deepEqual(session.errors, []);
});
