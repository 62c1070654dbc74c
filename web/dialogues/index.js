// Entry of tafu-dialogues.js: the line tables, loaded before the engine and the shell.
import { TAFU_DIALOGUES } from './lines.js';

window.TAFU_DIALOGUES = TAFU_DIALOGUES;
