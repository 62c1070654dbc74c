// The boxes of what floats at a fixed place once shown (panels, cards, the voice pill, the menu), as
// the placement rule needs them: work-area pixels, the layout box (no pop-in transform).

/** The elements placed once when shown, which everything placed every frame keeps clear of. */
export const FIXED_IDS = [
  'panel-wardrobe',
  'panel-assistant',
  'panel-settings',
  'panel-fortune',
  'panel-wordguess',
  'panel-chat',
  'breath-hud',
  'birthday-invite-hud',
  'update-hud',
  'birthday-hud',
  'voice-hud',
  'context-menu',
];

export const isShown = (el) => !!el && !el.classList.contains('hidden');

/**
 * The element's layout box in the stage (the work area), or null when it shows nothing. Fills `out`
 * when given.
 */
export function layoutBox(el, out = {}) {
  if (!isShown(el)) return null;
  const w = el.offsetWidth;
  const h = el.offsetHeight;
  if (!w || !h) return null;
  // Every floating element lies in the stage, which fills the work area from its corner.
  out.left = el.offsetLeft;
  out.top = el.offsetTop;
  out.right = out.left + w;
  out.bottom = out.top + h;
  return out;
}

/** The boxes of the shown fixed elements other than `except`, into `out` (an array, refilled). */
export function fixedBoxes(elements, except = null, out = []) {
  out.length = 0;
  for (const el of elements) {
    if (!el || el === except) continue;
    const box = layoutBox(el);
    if (box) out.push(box);
  }
  return out;
}
