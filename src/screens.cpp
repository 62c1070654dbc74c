#include "screens.h"

#include <algorithm>

#include "bridge/events.h"
#include "bridge/hooks.h"

namespace tafu {

void place_on_primary_screen(Platform& platform) {
  auto area = platform.primary_work_area();
  if (!area) return;
  platform.move_window({area->x, area->y});
  platform.resize_window(area->width, area->height);
}

void switch_to_next_screen(Platform& platform) {
  auto screens = platform.screen_work_areas();
  if (!screens) return;
  if (screens->size() < 2) {
    emit_tray_action(platform, "single-screen");
    return;
  }
  // The 40-pixel allowance admits a window that sits slightly left of or above its screen.
  size_t target = 1;
  if (auto at = platform.window_position()) {
    for (size_t i = 0; i < screens->size(); ++i) {
      const Rect& s = (*screens)[i];
      if (s.x - 40 <= at->x && at->x < s.x + s.width && s.y - 40 <= at->y && at->y < s.y + s.height) {
        target = (i + 1) % screens->size();
        break;
      }
    }
  }
  const Rect& area = (*screens)[target];
  // Move first, so that a change of scale factor on arrival cannot leave a wrong size behind.
  platform.move_window({area.x, area.y});
  platform.resize_window(area.width, area.height);
  platform.evaluate_script(moved_to_screen_script());
}

namespace {

// Whether the band [x0, x1) x [y0, y1) overlaps the rectangle.
bool overlaps(const Rect& r, int x0, int y0, int x1, int y1) {
  return x0 < r.x + r.width && r.x < x1 && y0 < r.y + r.height && r.y < y1;
}

}  // namespace

Rect work_area_within(Rect monitor, int desktop_width, int desktop_height, const std::vector<Strut>& struts) {
  int left = monitor.x, top = monitor.y;
  int right = monitor.x + monitor.width, bottom = monitor.y + monitor.height;
  for (const Strut& s : struts) {
    if (s.left > 0 && overlaps(monitor, 0, s.left_start_y, s.left, s.left_end_y + 1)) left = std::max(left, s.left);
    if (s.right > 0 && overlaps(monitor, desktop_width - s.right, s.right_start_y, desktop_width, s.right_end_y + 1))
      right = std::min(right, desktop_width - s.right);
    if (s.top > 0 && overlaps(monitor, s.top_start_x, 0, s.top_end_x + 1, s.top)) top = std::max(top, s.top);
    if (s.bottom > 0 &&
        overlaps(monitor, s.bottom_start_x, desktop_height - s.bottom, s.bottom_end_x + 1, desktop_height))
      bottom = std::min(bottom, desktop_height - s.bottom);
  }
  // A bar that covers the whole monitor leaves nothing sensible: keep the monitor then.
  if (right <= left || bottom <= top) return monitor;
  return {left, top, right - left, bottom - top};
}

}  // namespace tafu
