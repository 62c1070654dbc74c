#pragma once
// One cycle of each desktop-watcher thread, after its sleep. They only read the shared cells, query
// their probe and post hook calls or events to the UI thread; every failure ends the cycle quietly.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "app_state.h"
#include "watcher/desktop_probe.h"

namespace tafu {

inline constexpr std::chrono::milliseconds kHitTestPeriod{50};
inline constexpr std::chrono::milliseconds kForegroundPeriod{50};
inline constexpr std::chrono::milliseconds kKeyPeriod{220};
// Where the desktop reports events, one cycle a display frame at most.
inline constexpr std::chrono::milliseconds kMotionFrame{16};
// How often a watcher woken by motion looks at a resting cursor anyway: a warped pointer reports none.
inline constexpr std::chrono::milliseconds kWarpLook{1000};
// How often the foreground watcher, woken by changes, looks at the perching switch and `hidden`.
inline constexpr std::chrono::milliseconds kForegroundLook{250};

// Follows the cursor and asks the page whether it is over something the page draws.
class HitTestCycle {
 public:
  HitTestCycle(Platform& platform, PointerProbe& probe, std::shared_ptr<const std::atomic<bool>> hidden)
      : platform_(platform), probe_(probe), hidden_(std::move(hidden)) {}
  void run();

 private:
  Platform& platform_;
  PointerProbe& probe_;
  std::shared_ptr<const std::atomic<bool>> hidden_;
  Point last_{-99999, -99999};
};

// Tells the page, at most once a cycle, that the user typed somewhere.
class KeyCycle {
 public:
  KeyCycle(Platform& platform, KeyProbe& probe, std::shared_ptr<const std::atomic<bool>> hidden)
      : platform_(platform), probe_(probe), hidden_(std::move(hidden)) {}
  void run();

 private:
  Platform& platform_;
  KeyProbe& probe_;
  std::shared_ptr<const std::atomic<bool>> hidden_;
};

// Reports the foreground window of another program, a perch for the pet, while perching is on.
class ForegroundCycle {
 public:
  ForegroundCycle(Platform& platform, ForegroundProbe& probe, const AppState& state, std::int64_t own_pid)
      : platform_(platform),
        probe_(probe),
        perch_enabled_(state.perch_enabled),
        perch_switched_on_(state.perch_switched_on),
        hidden_(state.hidden),
        own_pid_(own_pid) {}
  void run();

  // What the loop compares between looks: 0 while nothing is watched (perching off or the pet
  // hidden), else a number that changes each time perching is switched on.
  std::uint64_t watching() const;

  static constexpr int kMinWidth = 261;
  static constexpr int kMinHeight = 181;

 private:
  struct Report {
    std::int64_t pid = 0;
    Rect outer;
    bool operator==(const Report&) const = default;
  };
  Platform& platform_;
  ForegroundProbe& probe_;
  std::shared_ptr<const std::atomic<bool>> perch_enabled_;
  std::shared_ptr<const std::atomic<std::uint64_t>> perch_switched_on_;
  std::shared_ptr<const std::atomic<bool>> hidden_;
  std::int64_t own_pid_;
  Report last_;
  std::uint64_t switched_on_seen_ = 0;
};

}  // namespace tafu
