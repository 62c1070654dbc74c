// The UI pause: while a panel, a card beside the pet, the context menu or the book-of-answers bar
// shows, the pet stops roaming, so it does not walk away from what it opened beside itself.
import { CARDS } from './PanelManager.js';

const isShown = (el) => !!el && !el.classList.contains('hidden');

/** Sets the engine's `uiPaused` from what is open; a paused pet also stops its current walk. */
export function syncUiPause(app) {
  const { pet, doc } = app;
  if (!pet) return;
  const paused =
    app.panels.anyPanelOpen() ||
    CARDS.some((id) => isShown(doc.getElementById(id))) ||
    isShown(doc.getElementById('context-menu')) ||
    isShown(doc.getElementById('oracle-hud'));
  pet.uiPaused = paused;
  if (paused) {
    pet.isWalking = false;
    pet.walkTargetX = null;
  }
}
