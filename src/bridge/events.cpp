#include "bridge/events.h"

#include "bridge/hooks.h"

namespace tafu {

void call_hook(Platform& platform, std::string script) {
  // Hold the platform by pointer: the caller's frame (and its reference) is gone when this runs.
  platform.post_to_main([target = &platform, script = std::move(script)] { target->evaluate_script(script); });
}

void emit_event(Platform& platform, const std::string& event, const Json& payload) {
  call_hook(platform, event_script(event, to_json_text(payload)));
}

}  // namespace tafu
