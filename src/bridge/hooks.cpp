#include "bridge/hooks.h"

#include "bridge/script_number.h"
#include "json.h"

namespace tafu {

std::string hit_test_script(double x, double y) {
  return "window.__tafuWinHitTest && window.__tafuWinHitTest(" + script_number(x) + ", " + script_number(y) + ")";
}

std::string global_key_script() { return "window.__tafuOnGlobalKey && window.__tafuOnGlobalKey()"; }

std::string moved_to_screen_script() { return "window.__tafuMovedToScreen && window.__tafuMovedToScreen(-1, -1)"; }

std::string work_area_script(const Rect& a) {
  return "window.__tafuWorkArea && window.__tafuWorkArea(" + script_number(a.x) + ", " + script_number(a.y) + ", " +
         script_number(a.width) + ", " + script_number(a.height) + ")";
}

std::string event_script(const std::string& event, const std::string& payload_json) {
  // The payload is JSON, which is valid script; the event name is quoted as a JSON string.
  return "window.__TAFU_BRIDGE__ && window.__TAFU_BRIDGE__.deliver(" + to_json_text(Json(event)) + ", " + payload_json +
         ")";
}

}  // namespace tafu
