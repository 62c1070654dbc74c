#include "screens.h"

namespace tafu {

void place_on_primary_screen(Platform& platform) {
  auto area = platform.primary_work_area();
  if (!area) return;
  platform.move_window({area->x, area->y});
  platform.resize_window(area->width, area->height);
}

}  // namespace tafu
