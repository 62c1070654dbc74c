#pragma once
// The tray icon with its menu (kTrayMenu). Each backend defines create_tray_icon.
#include <functional>
#include <memory>
#include <string>

#include "result.h"

namespace tafu {

// Removes the icon when destroyed.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
};

// UI thread, once the window exists. `on_item` gets the id of the chosen menu item on the UI thread.
// `on_unseen` is called once, on the UI thread, when a little after the start no tray host shows the
// icon (a GNOME Shell without its AppIndicator extension): the menu is then reached from the pet only.
Result<std::unique_ptr<TrayIcon>> create_tray_icon(std::function<void(const std::string& id)> on_item,
                                                   std::function<void()> on_unseen = {});

}  // namespace tafu
