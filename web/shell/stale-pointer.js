// The pointer after it left the pet's window, under XWayland. The X server sees the pointer only while
// it is over an X11 window: once it has gone over a native window, the server keeps it where it last
// was. Two things then come from that stale place: the host's looks at the cursor (the watcher asks
// the server), and, when the window that follows the pet changes over that spot, a pointer move the
// server makes up there. Neither is the user's pointer, which is elsewhere.
//
// So, once the pointer has left (`left()`), the host's looks inside the window are dropped, and a move
// counts only when the next one is somewhere else on the screen: a pointer that has really come back
// moves on. A press is always the user's.

/**
 * `stale` says whether the desktop keeps a stale pointer (XWayland); `inside(x, y)` whether a work-area
 * point lies in the window now.
 */
export function createStalePointer({ stale = () => false, inside = () => false } = {}) {
  let gone = false;
  const held = { x: NaN, y: NaN };
  return {
    /** The pointer left every part of the window. */
    left() {
      if (!stale()) return;
      gone = true;
      held.x = NaN;
      held.y = NaN;
    },
    /** Whether the host's look at the cursor at (x, y), work-area pixels, is to be dropped. */
    dropsLook(x, y) {
      return gone && inside(x, y);
    },
    /**
     * Whether a pointer move at (screenX, screenY) is to be held back: the first after a leave, and
     * every one after it at the same screen place.
     */
    holdsMove(screenX, screenY) {
      if (!gone) return false;
      const moved = Math.abs(screenX - held.x) >= 1 || Math.abs(screenY - held.y) >= 1;
      if (Number.isNaN(held.x) || !moved) {
        held.x = screenX;
        held.y = screenY;
        return true;
      }
      gone = false;
      return false;
    },
    /** A press: the pointer is the user's again. */
    pressed() {
      gone = false;
    },
  };
}
