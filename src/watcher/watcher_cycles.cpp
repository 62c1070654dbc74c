#include "watcher/watcher_cycles.h"

#include <cstdlib>
#include <string>

#include "bridge/events.h"
#include "bridge/hooks.h"

namespace tafu {

void HitTestCycle::run() {
  if (hidden_->load()) return;
  auto sample = probe_.pointer();
  // A held button means the page is handling a press or a drag itself: leave click-through alone.
  if (!sample || sample->button_held) return;
  Point cursor = sample->position;
  if (std::abs(cursor.x - last_.x) < 2 && std::abs(cursor.y - last_.y) < 2) return;
  auto overlay = probe_.overlay();
  if (!overlay || !(overlay->scale > 0)) {
    last_ = cursor;
    return;
  }
  double x = (static_cast<double>(cursor.x) - overlay->origin.x) / overlay->scale;
  double y = (static_cast<double>(cursor.y) - overlay->origin.y) / overlay->scale;
  call_hook(platform_, hit_test_script(x, y));
  last_ = cursor;
}

void KeyCycle::run() {
  if (hidden_->load()) {
    // Keys typed while hidden are never reported, not even once the pet shows again.
    probe_.drop_keys();
    return;
  }
  if (probe_.take_key_pressed()) call_hook(platform_, global_key_script());
}

std::uint64_t ForegroundCycle::watching() const {
  std::uint64_t switched_on = perch_switched_on_->load();
  if (!perch_enabled_->load() || hidden_->load()) return 0;
  return switched_on + 1;
}

void ForegroundCycle::run() {
  std::uint64_t switched_on = perch_switched_on_->load();
  if (!perch_enabled_->load()) {
    // Forgotten, so that switching perching on reports the window in front at once.
    last_ = {};
    return;
  }
  // Switched off and on again since the last look, which may not have seen it off.
  if (switched_on != switched_on_seen_) last_ = {};
  switched_on_seen_ = switched_on;
  if (hidden_->load()) return;
  auto window = probe_.foreground();
  if (!window) return;
  // The overlay itself, or a dialog of the host, is never a perch; unknown owners are skipped too.
  if (window->pid <= 0 || window->pid == own_pid_) return;
  if (!window->outer || !window->shown) return;
  Report report{window->pid, *window->outer};
  if (report.outer.width < kMinWidth || report.outer.height < kMinHeight) return;
  if (report == last_) return;
  last_ = report;
  // Stored before the overlay is read, so an unchanged window is not retried after a failure.
  auto overlay = probe_.overlay();
  if (!overlay || !(overlay->scale > 0)) return;
  double s = overlay->scale;
  emit_active_window(platform_, Json{
                                    {"appName", "win-" + std::to_string(report.pid)},
                                    {"x", (static_cast<double>(report.outer.x) - overlay->origin.x) / s},
                                    {"y", (static_cast<double>(report.outer.y) - overlay->origin.y) / s},
                                    {"width", report.outer.width / s},
                                    {"height", report.outer.height / s},
                                });
}

}  // namespace tafu
