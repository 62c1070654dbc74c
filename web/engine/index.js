// Entry of tafu-engine.js: the pet engine's globals, read by the app script.
import { lerp } from './lerp.js';
import { TafuPet } from './TafuPet.js';
import { TafuSound } from './TafuSound.js';

window.TafuPet = TafuPet;
window.TafuSound = TafuSound;
window.lerp = lerp;
