// Entry of tafu-engine.js: the pet engine's globals.
import { lerp } from './lerp.js';

window.lerp = lerp;
