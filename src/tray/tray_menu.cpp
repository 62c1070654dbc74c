#include "tray/tray_menu.h"

#include "bridge/events.h"
#include "screens.h"

namespace tafu {

void show_pet(Platform& platform, AppState& state) {
  state.hidden->store(false);
  platform.show_window();
}

void handle_tray_item(Platform& platform, AppState& state, const std::string& id) {
  if (id == "quit") return platform.quit(0);
  // The window's position can be read exactly while the window exists.
  if (!platform.window_position()) return;
  if (id == "toggle") {
    // The page is not told; the watchers pause while the pet is hidden.
    if (state.hidden->load()) {
      show_pet(platform, state);
    } else {
      state.hidden->store(true);
      platform.hide_window();
    }
    return;
  }
  if (id == "switch-screen") {
    state.hidden->store(false);
    platform.show_window();
    switch_to_next_screen(platform);
    return;
  }
  if (id == "reset-pos" || id == "open-wardrobe" || id == "open-assistant" || id == "open-settings") {
    state.hidden->store(false);
    platform.show_window();
    // Take input at once so that the panel the page opens can be used; its next hit test decides again.
    platform.set_click_through(false);
    emit_tray_action(platform, id);
  }
}

}  // namespace tafu
