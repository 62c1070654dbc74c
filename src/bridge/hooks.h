#pragma once
// The page hooks the host calls, as the exact script texts it evaluates in the main frame.
#include <string>

#include "platform/platform.h"

namespace tafu {

std::string hit_test_script(double x, double y);
std::string global_key_script();
std::string moved_to_screen_script();
// The work area the page lays out in (see Platform::page_work_area).
std::string work_area_script(const Rect& area);
// Delivers a host event to every listener of the bridge script.
std::string event_script(const std::string& event, const std::string& payload_json);

}  // namespace tafu
