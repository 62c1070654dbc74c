import { test } from 'node:test';
import assert from 'node:assert/strict';
import { collectRegion, createInputRegionSync, makeRegion, regionRects } from '../../../web/shell/input-region.js';

const box = (left, top, right, bottom, on = true) => ({ on, left, top, right, bottom });

function fakePet(fields = {}) {
  return {
    boxes: { head: box(100.4, 200.6, 180.5, 240), body: box(110, 230, 170, 330) },
    jr: { active: false },
    hitBoxes() {
      return this.boxes;
    },
    ...fields,
  };
}

// An element with a class list, a live style and a place on the page.
function control({ hidden = false, pointerEvents = 'auto', display = 'block', rect = [0, 0, 10, 10] } = {}) {
  const [left, top, width, height] = rect;
  return {
    el: {
      classList: { contains: (c) => c === 'hidden' && hidden },
      getBoundingClientRect: () => ({ left, top, right: left + width, bottom: top + height }),
    },
    style: { pointerEvents, display, visibility: 'visible' },
  };
}

const parts = (over = {}) => ({ pet: fakePet(), menuOpen: false, W: 1280, H: 800, controls: [], ...over });
const rects = (p) => regionRects(collectRegion(makeRegion(), p));

test('the region from the pet boxes and the controls that take input', () => {
  const cases = [
    {
      name: 'head then body, grown by 2 and rounded outwards',
      parts: parts(),
      want: [
        [98, 198, 85, 44],
        [108, 228, 64, 104],
      ],
    },
    {
      name: 'clipped to the window; a box wholly outside is left out',
      parts: parts({ pet: fakePet({ boxes: { head: box(-30, -10, 20, 30), body: box(1290, 10, 1300, 20) } }) }),
      want: [[0, 0, 22, 32]],
    },
    {
      name: 'a peeking pet has no body box',
      parts: parts({ pet: fakePet({ boxes: { head: box(10, 10, 20, 20), body: box(0, 0, 50, 50, false) } }) }),
      want: [[8, 8, 14, 14]],
    },
    {
      name: 'shown controls count; hidden ones, ones without pointer events and undisplayed ones do not',
      parts: parts({
        pet: fakePet({ boxes: { head: box(0, 0, 0, 0, false), body: box(0, 0, 0, 0, false) } }),
        controls: [
          control({ rect: [500, 600, 244, 34] }),
          control({ hidden: true, rect: [1, 1, 50, 50] }),
          control({ pointerEvents: 'none', rect: [2, 2, 50, 50] }),
          control({ display: 'none', rect: [3, 3, 50, 50] }),
          control({ rect: [900, 100, 316, 0] }),
        ],
      }),
      want: [[498, 598, 248, 38]],
    },
    { name: 'dragged pet', parts: parts({ pet: fakePet({ isDragging: true }) }), want: [[0, 0, 1280, 800]] },
    { name: 'open menu', parts: parts({ menuOpen: true }), want: [[0, 0, 1280, 800]] },
    { name: 'jump-rope game', parts: parts({ pet: fakePet({ jr: { active: true } }) }), want: [[0, 0, 1280, 800]] },
    { name: 'files dragged over', parts: parts({ pet: fakePet({ fileDragHover: true }) }), want: [[0, 0, 1280, 800]] },
    {
      name: 'more rectangles than the host takes: the whole window',
      parts: parts({ controls: Array.from({ length: 63 }, (_, i) => control({ rect: [i * 20, 0, 10, 10] })) }),
      want: [[0, 0, 1280, 800]],
    },
  ];
  for (const c of cases) assert.deepEqual(rects(c.parts), c.want, c.name);
});

test('the sync sends a region only when the one sent no longer fits, and again after the host changed the window', () => {
  const sent = [];
  const p = parts();
  const sync = createInputRegionSync({ read: () => p, send: (r) => sent.push(r) });
  assert.equal(sync.update(), true, 'the first update is sent');
  assert.equal(sync.update(), false, 'an unchanged region is not');
  // A pet breathing in place: its head box moves a pixel up and down.
  for (const [dy, off] of [
    [-1, 'a pixel up'],
    [1, 'back'],
    [1, 'a pixel down'],
    [-1, 'back'],
  ]) {
    p.pet.boxes.head.top += dy;
    p.pet.boxes.head.bottom += dy;
    assert.equal(sync.update(), false, `a head moved ${off} sends nothing`);
  }
  p.pet.boxes.head.left -= 2;
  assert.equal(sync.update(), true, 'a move of two pixels is sent');
  p.pet.boxes.head.right += 3;
  assert.equal(sync.update(), true, 'a box grown past the region sent');
  p.pet.boxes.head.right -= 3;
  assert.equal(sync.update(), true, 'a region reaching too far past a shrunk box');
  sync.invalidate();
  assert.equal(sync.sent(), null);
  assert.equal(sync.update(), true, 'after the host changed the window the same region goes out again');
  assert.deepEqual(sent.at(-1), sent.at(-2));
  assert.equal(sent.length, 5);
});
