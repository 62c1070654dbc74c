#include "bridge/events.h"

#include "bridge/hooks.h"

namespace tafu {

void call_hook(Platform& platform, std::string script) {
  platform.post_to_main([&platform, script = std::move(script)] { platform.evaluate_script(script); });
}

void emit_event(Platform& platform, const std::string& event, const Json& payload) {
  call_hook(platform, event_script(event, to_json_text(payload)));
}

}  // namespace tafu
