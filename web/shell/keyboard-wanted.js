// Whether the page wants the keyboard, for a host whose overlay takes keys only when asked (a
// layer-shell surface on Wayland). Some compositors then give the page every key of the desktop and
// move the focus away on no click elsewhere, so the page asks only while it needs keys and gives them
// back as soon as it is done.
// Asks: a text field takes the focus or is pressed, a game that needs keys starts, or the pointer
// comes back over the page while that game is on. Gives back: the field loses the focus (to anything
// but another field), its panel or bar closes, Escape, the game ends, the pointer leaves the page.

const NOT_TYPED_INTO = new Set([
  'button',
  'checkbox',
  'color',
  'file',
  'hidden',
  'image',
  'radio',
  'range',
  'reset',
  'submit',
]);

/** Whether `el` takes typed text: a text-like input, a textarea or an editable element. */
export function isTextField(el) {
  if (!el || typeof el !== 'object') return false;
  if (el.isContentEditable === true) return true;
  const tag = String(el.tagName || '').toLowerCase();
  if (tag === 'textarea') return true;
  return tag === 'input' && !NOT_TYPED_INTO.has(String(el.type || 'text').toLowerCase());
}

// Whether `el` or a parent up to `stage` is hidden the page's way (the class "hidden").
function hiddenWithin(el, stage) {
  for (let at = el; at && at !== stage; at = at.parentElement)
    if (at.classList && at.classList.contains('hidden')) return true;
  return false;
}

/**
 * Follows `doc` and `win` and calls `send(wanted)` on each change only. Panels and bars close by
 * getting the class "hidden" somewhere in `stage`, watched through `win.MutationObserver`. `later(fn)`
 * runs fn after the current task: a focus that moves from one field to the next passes through none.
 * Answers the entry points of the games: gameStarted(), gameEnded().
 */
export function createKeyboardWanted({ doc, win, stage, send, later = (fn) => win.setTimeout(fn, 0) }) {
  let sent = false;
  let game = false;
  const set = (wanted) => {
    if (wanted === sent) return;
    sent = wanted;
    send(wanted);
  };
  // A field the keys go to: the page has the focus, and a field has it within the page.
  const typing = () => (typeof doc.hasFocus !== 'function' || doc.hasFocus()) && isTextField(doc.activeElement);
  const settle = () => set(game || typing());

  doc.addEventListener(
    'focusin',
    (e) => {
      if (isTextField(e.target)) set(true);
    },
    true,
  );
  doc.addEventListener(
    'focusout',
    (e) => {
      if (isTextField(e.target) && !isTextField(e.relatedTarget)) later(settle);
    },
    true,
  );
  // A press into the field that still has the focus, after the keyboard went back.
  doc.addEventListener(
    'pointerdown',
    (e) => {
      if (isTextField(e.target)) set(true);
    },
    true,
  );
  win.addEventListener(
    'keydown',
    (e) => {
      if (e.key === 'Escape') set(false);
    },
    true,
  );
  // The pointer leaves or enters the document itself: no element on the other side.
  doc.addEventListener('mouseout', (e) => {
    if (!e.relatedTarget) set(false);
  });
  doc.addEventListener('mouseover', (e) => {
    if (!e.relatedTarget && game) set(true);
  });

  // A field whose panel or bar closed keeps the focus unseen: it loses it, and the keyboard goes back.
  if (stage && typeof win.MutationObserver === 'function') {
    new win.MutationObserver(() => {
      const active = doc.activeElement;
      if (!isTextField(active) || !hiddenWithin(active, stage)) return;
      if (typeof active.blur === 'function') active.blur();
      set(game);
    }).observe(stage, { attributes: true, attributeFilter: ['class'], subtree: true });
  }

  return {
    gameStarted() {
      game = true;
      set(true);
    },
    gameEnded() {
      game = false;
      settle();
    },
  };
}
