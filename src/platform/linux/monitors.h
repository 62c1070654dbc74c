#pragma once
// The monitors and their work areas, physical pixels in desktop coordinates. UI thread only.
// GDK knows the work area of the primary monitor only, unless the window manager publishes one per
// monitor; elsewhere they are computed from the struts of the docked bars.
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace tafu {

// In GDK's enumeration order; nullopt without a display.
std::optional<std::vector<Rect>> monitor_work_areas();
// The monitor that contains the desktop origin; nullopt when none does.
std::optional<Rect> primary_monitor_work_area();

}  // namespace tafu
