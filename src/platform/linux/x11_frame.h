#pragma once
// The rectangle of a top-level window as the user sees it on X11.
#include <vector>

#include "platform/platform.h"

namespace tafu {

// `window` is the client window's rectangle on the root. `wm_frame` (_NET_FRAME_EXTENTS: left,
// right, top, bottom) is the window manager's title bar and borders around it, which the user sees
// as part of the window. `client_margin` (_GTK_FRAME_EXTENTS, same order) is the invisible margin a
// window that draws its own title bar keeps around it for its shadow, which the user does not.
// Either list is ignored unless it holds four numbers that leave a window.
inline Rect visible_frame(Rect window, const std::vector<unsigned long>& wm_frame,
                          const std::vector<unsigned long>& client_margin) {
  // X coordinates are 16-bit: anything larger is a broken property.
  constexpr unsigned long kMaxExtent = 0x7fff;
  auto four = [](const std::vector<unsigned long>& e) {
    return e.size() == 4 && e[0] <= kMaxExtent && e[1] <= kMaxExtent && e[2] <= kMaxExtent && e[3] <= kMaxExtent;
  };
  if (four(wm_frame)) {
    int l = static_cast<int>(wm_frame[0]), r = static_cast<int>(wm_frame[1]);
    int t = static_cast<int>(wm_frame[2]), b = static_cast<int>(wm_frame[3]);
    window = {window.x - l, window.y - t, window.width + l + r, window.height + t + b};
  }
  if (four(client_margin)) {
    int l = static_cast<int>(client_margin[0]), r = static_cast<int>(client_margin[1]);
    int t = static_cast<int>(client_margin[2]), b = static_cast<int>(client_margin[3]);
    if (l + r < window.width && t + b < window.height)
      window = {window.x + l, window.y + t, window.width - l - r, window.height - t - b};
  }
  return window;
}

}  // namespace tafu
