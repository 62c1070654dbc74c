// Scenes for the renderer tests: a pet rendered once over a fresh canvas in the page, pixel reads
// from it, and the comparison with a reference image. The page must have the render fixture.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, existsSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const refDir = join(dirname(fileURLToPath(import.meta.url)), 'render-refs');
export const updateRefs = process.env.UPDATE_RENDER_REFS === '1';

/** Share of differing pixels a scene may show against its reference. */
export const TOLERANCE = 0.003;

/**
 * Builds a pet over a fresh canvas in the page, sets `fields`, puts on the accessories `wear`,
 * makes the method `calls` ([name, ...args]), steps it `steps` times at 60 Hz, sets `after` and
 * renders. Returns the pet's key points and keeps the canvas as window.sceneCanvas for sampling.
 */
export async function renderScene(
  page,
  { width = 400, height = 360, scale = 1, fields = {}, wear = [], calls = [], steps = 60, after = {} },
) {
  await page.setViewportSize({ width, height });
  return page.evaluate(
    async ({ height, scale, fields, wear, calls, steps, after }) => {
      const canvas = document.createElement('canvas');
      const pet = await window.makeRenderPet(canvas, { SCALE: scale, y: height - 40, ...fields });
      for (const key of wear) pet.accessories[key] = true;
      for (const [name, ...args] of calls) pet[name](...args);
      for (let i = 0; i < steps; i++) pet.update(1 / 60);
      Object.assign(pet, after);
      pet.render();
      window.sceneCanvas = canvas;
      window.scenePet = pet;
      const s = pet.SCALE;
      const hipY = pet.y - 72 * s + pet.jumpOffset + pet.hoverFloat;
      return {
        s,
        x: pet.x,
        y: pet.y,
        hipY,
        headX: pet.x + pet.headOffX * s,
        headY: hipY + pet.headOffY * s,
        headAngle: pet.headAngle,
        headScaleX: pet.squash * pet.breathScale,
        headScaleY: (1 / Math.max(0.72, pet.squash)) * (0.98 + (pet.breathScale - 1) * 0.85),
        lift: pet.jumpOffset + pet.hoverFloat,
        time: pet.time,
        size: [canvas.width, canvas.height],
      };
    },
    { width, height, scale, fields, wear, calls, steps, after },
  );
}

/** RGBA of the scene canvas at CSS pixel (x, y). */
export function pixel(page, x, y) {
  return page.evaluate(
    ([x, y]) => Array.from(window.sceneCanvas.getContext('2d').getImageData(Math.round(x), Math.round(y), 1, 1).data),
    [x, y],
  );
}

/** Page point of the head-frame point (hx, hy) in design units, for the scene's pose. */
export function headPoint(p, hx, hy) {
  const s = p.s ?? 1;
  const x = hx * s * p.headScaleX;
  const y = hy * s * p.headScaleY;
  const c = Math.cos(p.headAngle);
  const n = Math.sin(p.headAngle);
  return [p.headX + x * c - y * n, p.headY + x * n + y * c];
}

export function assertColor(actual, expected, tolerance, what) {
  const ok = actual.every((v, i) => Math.abs(v - expected[i]) <= tolerance);
  assert.ok(ok, `${what}: got rgba(${actual}), want rgba(${expected}) within ${tolerance}`);
}

/** Share of pixels of the scene canvas that differ visibly from the reference image `name`. */
export async function differenceFromReference(page, name) {
  const ref = `data:image/png;base64,${readFileSync(join(refDir, `${name}.png`)).toString('base64')}`;
  const diff = await page.evaluate(async (ref) => {
    const c = window.sceneCanvas;
    const img = new Image();
    img.src = ref;
    await img.decode();
    if (img.width !== c.width || img.height !== c.height) return { size: [img.width, img.height] };
    const other = document.createElement('canvas');
    other.width = c.width;
    other.height = c.height;
    const octx = other.getContext('2d');
    octx.drawImage(img, 0, 0);
    const a = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const b = octx.getImageData(0, 0, c.width, c.height).data;
    let differing = 0;
    for (let i = 0; i < a.length; i += 4) {
      // Compare premultiplied values so faint edges do not count as big colour changes.
      let worst = Math.abs(a[i + 3] - b[i + 3]);
      for (let k = 0; k < 3; k++) worst = Math.max(worst, Math.abs((a[i + k] * a[i + 3] - b[i + k] * b[i + 3]) / 255));
      if (worst > 24) differing++;
    }
    return { differing, total: a.length / 4 };
  }, ref);
  assert.ok(!diff.size, `reference size ${diff.size} differs from the scene`);
  return diff.differing / diff.total;
}

/**
 * Compares the scene canvas with the reference `name`; with UPDATE_RENDER_REFS=1 (or no reference
 * yet, which fails) it writes the reference instead.
 */
export async function matchReference(page, name) {
  const file = join(refDir, `${name}.png`);
  if (updateRefs || !existsSync(file)) {
    assert.ok(updateRefs, `reference ${name}.png is missing; run with UPDATE_RENDER_REFS=1 and check it by eye`);
    const url = await page.evaluate(() => window.sceneCanvas.toDataURL('image/png'));
    mkdirSync(refDir, { recursive: true });
    writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
    return;
  }
  const share = await differenceFromReference(page, name);
  assert.ok(share <= TOLERANCE, `${name}: ${(share * 100).toFixed(2)} % of the pixels differ from the reference`);
}

/** Renders `scene` and compares it with the reference `name` (see `matchReference`). */
export async function checkReference(page, name, scene) {
  await renderScene(page, scene);
  await matchReference(page, name);
}
