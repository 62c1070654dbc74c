#include "watcher/desktop_watcher.h"

#include <condition_variable>
#include <mutex>

#include "watcher/watcher_cycles.h"

namespace tafu {

void run_watcher_loop(Clock& clock, std::chrono::milliseconds period, std::stop_token stop,
                      const std::function<void()>& cycle) {
  while (clock.sleep_for(period, stop)) cycle();
}

void run_event_loop(Clock& clock, std::chrono::milliseconds frame, std::stop_token stop,
                    const std::function<Wake()>& wait, const std::function<void()>& cycle) {
  for (;;) {
    Wake wake = wait();
    if (wake == Wake::kStop) return;
    cycle();
    if (wake == Wake::kEvent && !clock.sleep_for(frame, stop)) return;
  }
}

void run_foreground_loop(Clock& clock, ForegroundProbe& probe, std::chrono::milliseconds period,
                         std::chrono::milliseconds frame, std::stop_token stop, const std::function<bool()>& watching,
                         const std::function<void()>& cycle) {
  bool watched = false;  // the last cycle ran while perching was on and the pet shown
  for (;;) {
    Wake wake = probe.wait_for_change(period, stop);
    if (wake == Wake::kStop || stop.stop_requested()) return;
    bool on = watching();
    // Nothing changed on the desktop since a cycle that saw it: nothing to look at.
    if (wake == Wake::kTimeout && on && watched) continue;
    cycle();
    watched = on;
    if (on && !clock.sleep_for(frame, stop)) return;
  }
}

bool SystemClock::sleep_for(std::chrono::milliseconds period, std::stop_token stop) {
  // One per thread, made once: the watchers sleep twenty times a second.
  thread_local std::mutex mutex;
  thread_local std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, period, [] { return false; });
  return !stop.stop_requested();
}

DesktopWatcher::DesktopWatcher(Platform& platform, const AppState& state, DesktopProbes probes, Clock& clock,
                               std::int64_t own_pid) {
  std::shared_ptr<const std::atomic<bool>> hidden = state.hidden;
  std::shared_ptr<const std::atomic<bool>> perch = state.perch_enabled;
  threads_.emplace_back([&platform, &clock, hidden, make = probes.pointer](std::stop_token stop) {
    auto probe = make ? make() : nullptr;
    if (!probe) return;
    HitTestCycle cycle(platform, *probe, hidden);
    if (!probe->reports_motion()) return run_watcher_loop(clock, kHitTestPeriod, stop, [&cycle] { cycle.run(); });
    run_event_loop(
        clock, kMotionFrame, stop, [&probe, stop] { return probe->wait_for_motion(kWarpLook, stop); },
        [&cycle] { cycle.run(); });
  });
  threads_.emplace_back([&platform, &clock, hidden, perch, own_pid, make = probes.foreground](std::stop_token stop) {
    auto probe = make ? make() : nullptr;
    if (!probe) return;
    ForegroundCycle cycle(platform, *probe, perch, hidden, own_pid);
    if (!probe->reports_changes()) return run_watcher_loop(clock, kForegroundPeriod, stop, [&cycle] { cycle.run(); });
    run_foreground_loop(
        clock, *probe, kForegroundLook, kMotionFrame, stop, [&] { return perch->load() && !hidden->load(); },
        [&cycle] { cycle.run(); });
  });
  threads_.emplace_back([&platform, &clock, hidden, make = probes.keys](std::stop_token stop) {
    auto probe = make ? make() : nullptr;
    if (!probe) return;
    KeyCycle cycle(platform, *probe, hidden);
    if (!probe->reports_keys()) return run_watcher_loop(clock, kKeyPeriod, stop, [&cycle] { cycle.run(); });
    // Woken by typing; the period after each report keeps it to one call per period.
    run_event_loop(
        clock, kKeyPeriod, stop, [&probe, stop] { return probe->wait_for_key(stop); }, [&cycle] { cycle.run(); });
  });
}

DesktopWatcher::~DesktopWatcher() {
  // Ask all three first, then wait: each ends within one probe call.
  for (auto& thread : threads_) thread.request_stop();
  for (auto& thread : threads_) thread.join();
}

}  // namespace tafu
