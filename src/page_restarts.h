#pragma once
// The page's process can end without being asked (a crash in the graphics stack, the system's memory
// limit); the pet then comes back by loading its page again. A page that keeps ending is not
// reloaded for ever: at most `kMaxRestarts` within `kWindow`, then it stays down until the pet is
// started again (the tray still offers to quit).
#include <chrono>
#include <deque>
#include <functional>
#include <utility>

namespace tafu {

class PageRestarts {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kMaxRestarts = 3;
  static constexpr std::chrono::seconds kWindow{60};

  explicit PageRestarts(Clock now = std::chrono::steady_clock::now) : now_(std::move(now)) {}

  // True when the page may be loaded again now; counts the restart.
  bool allow() {
    const auto now = now_();
    while (!recent_.empty() && now - recent_.front() >= kWindow) recent_.pop_front();
    if (static_cast<int>(recent_.size()) >= kMaxRestarts) return false;
    recent_.push_back(now);
    return true;
  }

 private:
  Clock now_;
  std::deque<std::chrono::steady_clock::time_point> recent_;
};

}  // namespace tafu
