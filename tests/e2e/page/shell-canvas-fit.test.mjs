// The pet's canvas in the real page: it covers only what the pet paints and follows it, while the
// composed page looks as a full-window canvas would, and pointer, hit testing and the bubble keep
// working in page coordinates.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

let s;
before(async () => {
  s = await openShell({ realEngine: true });
  await s.run(3000); // the sky drop has landed
});
after(() => s.close());

/** The canvas's box in the page and the pet's hit boxes. */
function layout() {
  return s.page.evaluate(() => {
    const pet = window.__pet;
    const r = pet.canvas.getBoundingClientRect();
    const { head, body } = pet.hitBoxes({ head: {}, body: {} });
    return {
      canvas: { left: r.left, top: r.top, right: r.right, bottom: r.bottom },
      head: { ...head },
      body: { ...body },
      W: innerWidth,
      H: innerHeight,
    };
  });
}

const contains = (outer, inner) =>
  outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;

/**
 * Screenshots the page with only the canvas showing and compares it with the same frame drawn on a
 * full-window canvas: answers the count of clearly differing pixels (and the share of the window).
 */
async function composedDifference() {
  await s.page.evaluate(() => {
    for (const el of document.getElementById('desktop-stage').children) {
      if (el.id !== 'tafu-canvas') el.style.visibility = 'hidden';
    }
  });
  const shot = await s.page.screenshot({ omitBackground: true });
  const result = await s.page.evaluate(async (png) => {
    const pet = window.__pet;
    // The same frame on a full-window canvas: render() changes nothing in the model.
    const full = document.createElement('canvas');
    const keep = [pet.canvas, pet.ctx, pet.fitCanvas];
    pet.canvas = full;
    pet.ctx = full.getContext('2d');
    pet.fitCanvas = false;
    pet.render();
    [pet.canvas, pet.ctx, pet.fitCanvas] = keep;
    const img = new Image();
    img.src = `data:image/png;base64,${png}`;
    await img.decode();
    const other = document.createElement('canvas');
    other.width = full.width;
    other.height = full.height;
    other.getContext('2d').drawImage(img, 0, 0);
    const a = full.getContext('2d').getImageData(0, 0, full.width, full.height).data;
    const b = other.getContext('2d').getImageData(0, 0, full.width, full.height).data;
    let differing = 0;
    let painted = 0;
    for (let i = 0; i < a.length; i += 4) {
      if (a[i + 3] > 0) painted++;
      let worst = Math.abs(a[i + 3] - b[i + 3]);
      for (let k = 0; k < 3; k++) worst = Math.max(worst, Math.abs((a[i + k] * a[i + 3] - b[i + k] * b[i + 3]) / 255));
      if (worst > 24) differing++;
    }
    for (const el of document.getElementById('desktop-stage').children) el.style.visibility = '';
    return { differing, painted, total: a.length / 4 };
  }, shot.toString('base64'));
  assert.ok(result.painted > 2000, 'the pet is drawn');
  return result;
}

test('the canvas covers the pet, not the window, follows the pet and composes the same picture', async () => {
  const calm = await layout();
  const area = (calm.canvas.right - calm.canvas.left) * (calm.canvas.bottom - calm.canvas.top);
  assert.ok(area < 0.1 * calm.W * calm.H, `the canvas covers ${((100 * area) / (calm.W * calm.H)).toFixed(1)} %`);
  assert.ok(contains(calm.canvas, calm.head) && contains(calm.canvas, calm.body), 'hit boxes inside the canvas');
  // The greeting is showing: the bubble sits above the head.
  assert.notEqual(await s.bubble(), null, 'the greeting shows');
  const placed = await s.page.evaluate(() => {
    const b = document.getElementById('speech-bubble').getBoundingClientRect();
    const h = window.__pet.getHeadWorldPos({ x: 0, y: 0 });
    return { centre: (b.left + b.right) / 2, bottom: b.bottom, head: h };
  });
  assert.ok(Math.abs(placed.centre - placed.head.x) < 2, 'the bubble is centred on the head');
  assert.ok(placed.bottom < placed.head.y, 'the bubble is above the head');
  const still = await composedDifference();
  assert.ok(still.differing <= 0.003 * still.total, `${still.differing} pixels differ`);

  await s.page.evaluate(() => Object.assign(window.__pet, { x: 200, y: 500, isWalking: false }));
  await s.run(100);
  const moved = await layout();
  assert.ok(moved.canvas.left < 200 && moved.canvas.right > 200 && moved.canvas.bottom > 500, 'the canvas followed');
  assert.ok(contains(moved.canvas, moved.head) && contains(moved.canvas, moved.body));
});

test('a dragged pet: a real press and moves drag it, the canvas follows and the picture is the same', async () => {
  const { body } = await layout();
  const x = (body.left + body.right) / 2;
  const y = body.bottom - 30;
  await s.page.mouse.move(x, y);
  await s.page.mouse.down();
  for (let i = 1; i <= 10; i++) {
    await s.page.mouse.move(x + 40 * i, y - 20 * i);
    await s.run(20);
  }
  assert.equal(await s.pet('pet.isDragging'), true, 'the press on the body started a drag');
  const dragged = await layout();
  assert.ok(contains(dragged.canvas, dragged.body), 'the canvas followed the drag');
  const r = await composedDifference();
  assert.ok(r.differing <= 0.003 * r.total, `${r.differing} pixels differ while dragged`);
  await s.page.mouse.up();
  await s.run(3000);
});

test('an ink splash far across the window shows whole; afterwards the canvas shrinks back to the pet', async () => {
  const calm = await layout();
  // Blots fly a random way; the last one is sent to the far corner, so one surely lands off the
  // pet-sized canvas whatever its size after the drag.
  await s.page.evaluate(() => {
    const pet = window.__pet;
    pet.triggerInkSplash();
    const far = pet.inkBlots[pet.inkBlots.length - 1];
    far.tx = pet.x < innerWidth / 2 ? innerWidth - 80 : 80;
    far.ty = 80;
  });
  await s.run(300);
  const wide = await layout();
  assert.deepEqual(wide.canvas, { left: 0, top: 0, right: wide.W, bottom: wide.H }, 'the canvas covers the window');
  const blots = await s.page.evaluate(() => window.__pet.inkBlots.map((b) => [b.tx, b.ty]));
  const outside = ([bx, by]) =>
    bx < calm.canvas.left || bx > calm.canvas.right || by < calm.canvas.top || by > calm.canvas.bottom;
  assert.ok(blots.some(outside), 'a blot lands beyond the pet-sized canvas');
  const r = await composedDifference();
  assert.ok(r.differing <= 0.003 * r.total, `${r.differing} pixels differ with the ink on screen`);
  await s.run(12000);
  assert.equal(await s.pet('pet.inkBlots.length'), 0, 'the ink has gone');
  const after = await layout();
  assert.ok(after.canvas.right - after.canvas.left < after.W / 2, 'the canvas is pet-sized again');
});

test('hit testing and hover work in page coordinates', async () => {
  const { head, canvas, W } = await layout();
  const hx = (head.left + head.right) / 2;
  const hy = (head.top + head.bottom) / 2;
  const hits = await s.page.evaluate(
    ([hx, hy]) => ({
      head: window.__pet.hitTest(hx, hy),
      element: document.elementFromPoint(hx, hy)?.id,
      away: window.__pet.hitTest(hx + 400, hy),
    }),
    [hx, hy],
  );
  assert.deepEqual(hits, { head: 'head', element: 'tafu-canvas', away: null });

  // The pointer over the head hovers the pet; moving off the canvas (onto the bare stage) ends it.
  await s.page.mouse.move(hx, hy);
  await s.run(50);
  assert.equal(await s.pet('pet.isHovered'), true, 'hovered over the head');
  // 200 px beside the canvas, on the side with room inside the window.
  const offX = canvas.right + 200 < W - 10 ? canvas.right + 200 : canvas.left - 200;
  await s.page.mouse.move(offX, hy, { steps: 1 });
  await s.run(50);
  assert.equal(await s.pet('pet.isHovered'), false, 'the hover ends outside the canvas');
  assert.equal(await s.pet('Math.round(pet.mouseX)'), Math.round(offX), 'the eyes follow off the canvas');

  assert.deepEqual(s.errors, []);
});
