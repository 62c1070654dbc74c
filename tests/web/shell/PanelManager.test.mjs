import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PanelManager } from '../../../web/shell/PanelManager.js';

// A panel or card: its measured size (0 when unmeasured) and the position the manager writes.
const card = (width = 0, height = 0) => ({ offsetWidth: width, offsetHeight: height, style: {} });
const placed = (el) => [el.style.left, el.style.top];

function manager(pet, { W = 1280, H = 800 } = {}) {
  const frames = [];
  const win = { innerWidth: W, innerHeight: H, requestAnimationFrame: (cb) => frames.push(cb) };
  return { panels: new PanelManager({ win, doc: {}, pet, state: {}, features: {} }), frames };
}

test('a panel goes to the pet\'s right, or its left when there is no room, inside the window', () => {
  const cases = [
    // [name, pet, panel size, expected left/top]
    ['right of the pet', { x: 400, y: 790, SCALE: 1 }, [316, 420], ['490px', '364px']],
    ['left of the pet near the right edge', { x: 1100, y: 790, SCALE: 1 }, [316, 420], ['694px', '364px']],
    ['unmeasured sizes are 316 by 420', { x: 400, y: 790, SCALE: 1 }, [0, 0], ['490px', '364px']],
    ['a tall panel is kept 16 px from the top', { x: 400, y: 300, SCALE: 0.5 }, [316, 700], ['454px', '16px']],
    ['never past the left edge', { x: 60, y: 790, SCALE: 1 }, [1200, 300], ['16px', '484px']],
  ];
  for (const [name, pet, [w, h], expected] of cases) {
    const { panels, frames } = manager(pet);
    const el = card(w, h);
    panels.positionPanelBesidePet(el);
    assert.deepEqual(placed(el), expected, name);
    assert.equal(frames.length, 1, `${name}: clamped again on the next frame`);
  }
});

test('a small card goes beside the pet, beside the edge it clings to, inside the window', () => {
  const cases = [
    ['free, room on the right', { x: 400, y: 790, SCALE: 1 }, [242, 110], ['476px', '665px']],
    ['free, near the right edge', { x: 1200, y: 790, SCALE: 1 }, [242, 110], ['882px', '665px']],
    ['clinging left', { x: 40, y: 500, SCALE: 1, clingSide: 'left' }, [242, 110], ['128px', '375px']],
    ['clinging right', { x: 1240, y: 500, SCALE: 1, clingSide: 'right' }, [242, 110], ['910px', '375px']],
    ['unmeasured sizes are 260 by 110, near the top', { x: 400, y: 100, SCALE: 1 }, [0, 0], ['476px', '16px']],
  ];
  for (const [name, pet, [w, h], expected] of cases) {
    const { panels } = manager(pet);
    const el = card(w, h);
    panels.positionSmallHudBesidePet(el);
    assert.deepEqual(placed(el), expected, name);
  }
});
