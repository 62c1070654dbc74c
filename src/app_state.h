#pragma once
// The host's shared record: two atomic cells the UI thread and the watcher threads use without locks.
#include <atomic>
#include <memory>

namespace tafu {

struct AppState {
  // Written by "set_window_perch"; the foreground watcher reports only while it is true.
  std::shared_ptr<std::atomic<bool>> perch_enabled = std::make_shared<std::atomic<bool>>(false);
  // Set by hiding from the tray, cleared by showing; all watcher threads pause while it is true.
  std::shared_ptr<std::atomic<bool>> hidden = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace tafu
