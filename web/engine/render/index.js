// The pet's drawing, installed on TafuPet.prototype: render() and the postures. It reads the model
// and changes nothing in it but its own paint caches and the canvas size; the step (simulation.js and the modules it
// calls) owns every change.
import { bodyMethods } from './body.js';
import { postureMethods } from './postures.js';

export { COLORS } from './palette.js';

export const rendererMethods = {
  ...bodyMethods,
  ...postureMethods,
};
