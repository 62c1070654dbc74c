#pragma once
// Host events and hook calls, from any thread: each is posted to the UI thread and evaluated there.
#include <string>

#include "json.h"
#include "platform/platform.h"

namespace tafu {

void emit_event(Platform& platform, const std::string& event, const Json& payload);
void call_hook(Platform& platform, std::string script);

inline void emit_tray_action(Platform& p, const std::string& action) { emit_event(p, "tafu:tray-action", action); }
inline void emit_active_window(Platform& p, const Json& window) { emit_event(p, "tafu:active-window", window); }
inline void emit_files_eaten(Platform& p, const Json& eaten) { emit_event(p, "tafu:files-eaten", eaten); }
// The tray or a later start hid or showed the pet: {visible}.
inline void emit_visibility(Platform& p, bool visible) { emit_event(p, "tafu:visibility", Json{{"visible", visible}}); }
// A desktop notification was clicked; the payload is what it is about.
inline void emit_notice_opened(Platform& p, const std::string& about) {
  emit_event(p, "tafu:notification-click", about);
}

}  // namespace tafu
