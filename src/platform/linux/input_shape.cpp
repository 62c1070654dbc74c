/*
 * Shifts rectangles into window coordinates (x 130 at offset 100 becomes 30), joins them and clips
 * the union to the window.
 */
#include "platform/linux/input_shape.h"

namespace tafu {

cairo_region_t* input_region(const std::vector<Rect>& rects, Point offset, int width, int height) {
  cairo_region_t* region = cairo_region_create();
  for (const Rect& r : rects) {
    cairo_rectangle_int_t box{r.x - offset.x, r.y - offset.y, r.width, r.height};
    cairo_region_union_rectangle(region, &box);
  }
  // A negative size counts as zero, which empties the region.
  cairo_rectangle_int_t window{0, 0, width > 0 ? width : 0, height > 0 ? height : 0};
  cairo_region_intersect_rectangle(region, &window);
  return region;
}

}  // namespace tafu
