#pragma once
// The overlay's input shape as a cairo region: what GTK hands to the X SHAPE extension's input
// region of the window (and the window manager copies to its frame).
#include <cairo.h>

#include <vector>

#include "platform/platform.h"

namespace tafu {

// The union of `rects` (the page's, in the work area's coordinates) placed in a window whose top left
// corner lies at `offset` in the work area, clipped to its `width` × `height` (logical pixels, which
// on this backend are the page's pixels). The caller destroys the region.
cairo_region_t* input_region(const std::vector<Rect>& rects, Point offset, int width, int height);

}  // namespace tafu
