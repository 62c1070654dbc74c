// Special postures that replace the standing pet. Each returns whether it drew the frame; until a
// posture is built it returns false and the standing pet is drawn instead.

export const postureMethods = {
  drawClingEdgeMode() {
    return false;
  },
  drawWindowPeekMode() {
    return false;
  },
  drawBoxMode() {
    return false;
  },
  drawLieFlatMode() {
    return false;
  },
};
