// Entry of app.js: the companion shell. For now it sizes the stage canvas and marks its first frame.
import { sizeCanvasToWindow } from './canvas.js';

const canvas = document.getElementById('tafu-canvas');
if (canvas) {
  sizeCanvasToWindow(canvas);
  window.addEventListener('resize', () => sizeCanvasToWindow(canvas));
}
requestAnimationFrame(() => performance.mark('tafu-first-frame'));
