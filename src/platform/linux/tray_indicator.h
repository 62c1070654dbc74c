#pragma once
// The tray icon through libayatana-appindicator3: a StatusNotifier item where a watcher runs, an
// XEmbed tray icon otherwise. Indicators have no click events and no tooltip: every click opens
// the menu, and the tooltip text becomes the indicator's title.
#include <functional>
#include <memory>
#include <string>

#include "result.h"

namespace tafu {

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
};

// UI thread, once the window exists. `on_item` gets the id of the chosen menu item on the UI thread.
Result<std::unique_ptr<TrayIcon>> create_tray_icon(std::function<void(const std::string& id)> on_item);

}  // namespace tafu
