#include "tray/tray_menu.h"

#include "bridge/events.h"
#include "screens.h"

namespace tafu {

void show_pet(Platform& platform, AppState& state) {
  bool was_hidden = state.hidden->exchange(false);
  platform.show_window();
  if (was_hidden) emit_visibility(platform, true);
}

void handle_tray_item(Platform& platform, AppState& state, const std::string& id) {
  if (id == "quit") return platform.quit(0);
  // The window's position can be read exactly while the window exists.
  if (!platform.window_position()) return;
  if (id == "toggle") {
    // The watchers pause while the pet is hidden; the page hears of it, to reach the user elsewhere.
    if (state.hidden->load()) {
      show_pet(platform, state);
    } else {
      state.hidden->store(true);
      platform.hide_window();
      emit_visibility(platform, false);
    }
    return;
  }
  if (id == "switch-screen") {
    show_pet(platform, state);
    switch_to_next_screen(platform);
    return;
  }
  if (id == "reset-pos" || id == "open-wardrobe" || id == "open-assistant" || id == "open-settings") {
    show_pet(platform, state);
    // Take input at once so that the panel the page opens can be used; its next hit test decides again.
    platform.set_click_through(false);
    emit_tray_action(platform, id);
  }
}

}  // namespace tafu
