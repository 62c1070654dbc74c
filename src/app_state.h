#pragma once
// The host's shared record: atomic cells the UI thread and the watcher threads use without locks.
#include <atomic>
#include <cstdint>
#include <memory>

namespace tafu {

struct AppState {
  // Written by "set_window_perch"; the foreground watcher reports only while it is true.
  std::shared_ptr<std::atomic<bool>> perch_enabled = std::make_shared<std::atomic<bool>>(false);
  // Counts the times perching was switched on, so that the foreground watcher sees an off-and-on that
  // happened between two of its looks and reports the window in front again.
  std::shared_ptr<std::atomic<std::uint64_t>> perch_switched_on = std::make_shared<std::atomic<std::uint64_t>>(0);
  // Set by hiding from the tray, cleared by showing; all watcher threads pause while it is true.
  std::shared_ptr<std::atomic<bool>> hidden = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace tafu
