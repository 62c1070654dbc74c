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
Result<std::unique_ptr<TrayIcon>> create_tray_icon(std::function<void(const std::string& id)> on_item);

}  // namespace tafu
