import { draggedPanel } from './panel-placement.js';

/** Lets `panel` be dragged by `header`: the pointer is captured and the panel follows it inside `win`. */
export function bindHeaderDrag(panel, header, win) {
  let grab = null;
  header.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || e.target.closest('.panel-close')) return;
    grab = { x: e.clientX - panel.offsetLeft, y: e.clientY - panel.offsetTop, pointerId: e.pointerId };
    header.setPointerCapture?.(e.pointerId);
    header.classList.add('dragging');
    e.preventDefault();
  });
  header.addEventListener('pointermove', (e) => {
    if (!grab || e.pointerId !== grab.pointerId) return;
    const at = draggedPanel({
      x: e.clientX,
      y: e.clientY,
      grabX: grab.x,
      grabY: grab.y,
      width: panel.offsetWidth,
      height: panel.offsetHeight,
      W: win.innerWidth,
      H: win.innerHeight,
    });
    panel.style.left = `${at.left}px`;
    panel.style.top = `${at.top}px`;
  });
  const end = (e) => {
    if (!grab || e.pointerId !== grab.pointerId) return;
    grab = null;
    header.classList.remove('dragging');
    if (header.hasPointerCapture?.(e.pointerId)) header.releasePointerCapture(e.pointerId);
  };
  header.addEventListener('pointerup', end);
  header.addEventListener('pointercancel', end);
}
