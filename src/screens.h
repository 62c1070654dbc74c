#pragma once
// Which screen the overlay covers: the primary's work area at start.
#include "platform/platform.h"

namespace tafu {

// Moves the window over the primary screen's work area (move first, then size). When the primary
// is unknown the window keeps its definition size and position. Failures are ignored.
void place_on_primary_screen(Platform& platform);

}  // namespace tafu
