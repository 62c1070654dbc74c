import { draggedPanel } from './panel-placement.js';

/**
 * Lets `panel` be dragged by `header`: the pointer is captured and the panel follows it inside the
 * work area. `place` ({pageX, pageY, size}, the app's viewport) places events in the work area, whose
 * view may move while the panel does; `dragging(on)` tells the app a drag starts or ends.
 */
export function bindHeaderDrag(panel, header, win, place = null, dragging = null) {
  let grab = null;
  const x = (e) => (place ? place.pageX(e) : e.clientX);
  const y = (e) => (place ? place.pageY(e) : e.clientY);
  const tell = (on) => {
    if (typeof dragging === 'function') dragging(on);
  };
  header.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || e.target.closest('.panel-close')) return;
    grab = { x: x(e) - panel.offsetLeft, y: y(e) - panel.offsetTop, pointerId: e.pointerId };
    tell(true);
    header.setPointerCapture?.(e.pointerId);
    header.classList.add('dragging');
    e.preventDefault();
  });
  header.addEventListener('pointermove', (e) => {
    if (!grab || e.pointerId !== grab.pointerId) return;
    const size = place ? place.size({ W: 0, H: 0 }) : { W: win.innerWidth, H: win.innerHeight };
    const at = draggedPanel({
      x: x(e),
      y: y(e),
      grabX: grab.x,
      grabY: grab.y,
      width: panel.offsetWidth,
      height: panel.offsetHeight,
      W: size.W,
      H: size.H,
    });
    panel.style.left = `${at.left}px`;
    panel.style.top = `${at.top}px`;
  });
  const end = (e) => {
    if (!grab || e.pointerId !== grab.pointerId) return;
    grab = null;
    tell(false);
    header.classList.remove('dragging');
    if (header.hasPointerCapture?.(e.pointerId)) header.releasePointerCapture(e.pointerId);
  };
  header.addEventListener('pointerup', end);
  header.addEventListener('pointercancel', end);
}
