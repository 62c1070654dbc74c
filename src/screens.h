#pragma once
// Which screen the overlay covers: the primary's work area at start, the next screen's on request.
#include <vector>

#include "platform/platform.h"

namespace tafu {

// Moves the window over the primary screen's work area (move first, then size). When the primary
// is unknown the window keeps its definition size and position. Failures are ignored.
void place_on_primary_screen(Platform& platform);

// UI thread. Moves the window over the work area of the screen after the one it is on, in
// enumeration order and wrapping, then tells the page to re-place the pet. With one screen the page
// is told "single-screen" instead and the window stays. Click-through is left as it is.
void switch_to_next_screen(Platform& platform);

// A docked bar's reservation along the desktop's edges, as EWMH's _NET_WM_STRUT_PARTIAL gives it:
// a thickness from each edge of the whole desktop and the range along that edge, ends included.
struct Strut {
  int left = 0, right = 0, top = 0, bottom = 0;
  int left_start_y = 0, left_end_y = 0, right_start_y = 0, right_end_y = 0;
  int top_start_x = 0, top_end_x = 0, bottom_start_x = 0, bottom_end_x = 0;
};

// The work area of `monitor` (physical pixels, desktop coordinates) on a desktop of `desktop_width`
// x `desktop_height`: the monitor minus every reservation that reaches into it.
Rect work_area_within(Rect monitor, int desktop_width, int desktop_height, const std::vector<Strut>& struts);

}  // namespace tafu
