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
                         std::chrono::milliseconds frame, std::stop_token stop,
                         const std::function<std::uint64_t()>& watching, const std::function<void()>& cycle) {
  std::uint64_t watched = 0;  // what `watching` said when the last cycle ran
  for (;;) {
    Wake wake = probe.wait_for_change(period, stop);
    if (wake == Wake::kStop || stop.stop_requested()) return;
    std::uint64_t on = watching();
    // Nothing changed on the desktop or in the switch since a cycle that saw it: nothing to look at.
    if (wake == Wake::kTimeout && on != 0 && on == watched) continue;
    cycle();
    watched = on;
    if (on != 0 && !clock.sleep_for(frame, stop)) return;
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
  threads_.emplace_back([&platform, &clock, hidden, make = probes.pointer](std::stop_token stop) {
    auto probe = make ? make() : nullptr;
    if (!probe) return;
    HitTestCycle cycle(platform, *probe, hidden);
    if (!probe->reports_motion()) return run_watcher_loop(clock, kHitTestPeriod, stop, [&cycle] { cycle.run(); });
    run_event_loop(
        clock, kMotionFrame, stop, [&probe, stop] { return probe->wait_for_motion(kWarpLook, stop); },
        [&cycle] { cycle.run(); });
  });
  // The cells are shared pointers, so the copy outlives nothing the thread needs.
  threads_.emplace_back([&platform, &clock, state, own_pid, make = probes.foreground](std::stop_token stop) {
    auto probe = make ? make() : nullptr;
    if (!probe) return;
    ForegroundCycle cycle(platform, *probe, state, own_pid);
    if (!probe->reports_changes()) return run_watcher_loop(clock, kForegroundPeriod, stop, [&cycle] { cycle.run(); });
    run_foreground_loop(
        clock, *probe, kForegroundLook, kMotionFrame, stop, [&cycle] { return cycle.watching(); },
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
