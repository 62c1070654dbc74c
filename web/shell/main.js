// Entry of app.js: the companion shell. Runs once the line tables and the engine are loaded.
import { startShell } from './startShell.js';

function localStorageOrNull() {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

if (typeof window.TafuPet === 'function') {
  const app = startShell({ win: window, TafuPet: window.TafuPet, storage: localStorageOrNull() });
  // Tests that drive the shell's own operations (every panel and card in turn) ask for its context.
  if (window.__TAFU_KEEP_SHELL__ === true) window.__tafuShell = app;
} else {
  // Without the engine there is no pet to drive; the page stays an empty, see-through stage.
  console.error('Tafu: the pet engine did not load');
}
