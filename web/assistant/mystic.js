// The pet's mystic side and its word game: the fortune panel (daily fortune, tarot, fortune sticks),
// the book of answers and the word-guess game.
import { startFortunePanel } from './fortune-panel.js';
import { startOracle } from './oracle.js';
import { startWordGuess } from './wordguess.js';

export function startMystic(app) {
  startFortunePanel(app);
  startOracle(app);
  startWordGuess(app);
}
