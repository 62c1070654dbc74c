#pragma once
// The three watcher threads: hit-test, foreground and keys, each an endless loop of sleep and cycle.
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app_state.h"
#include "watcher/desktop_probe.h"

namespace tafu {

// Each factory runs on its watcher's own thread; a thread whose probe cannot be made ends at once.
struct DesktopProbes {
  std::function<std::unique_ptr<PointerProbe>()> pointer;
  std::function<std::unique_ptr<ForegroundProbe>()> foreground;
  std::function<std::unique_ptr<KeyProbe>()> keys;
};

// Sleeps `period`, runs `cycle`, and again, until `stop` is requested.
void run_watcher_loop(Clock& clock, std::chrono::milliseconds period, std::stop_token stop,
                      const std::function<void()>& cycle);

// Waits for an event, runs `cycle`, then lets one `frame` pass before waiting again, so that a burst
// of events costs one cycle a frame. A wait that times out runs a cycle too (the slow look for what
// sends no events). Ends when `wait` says stop.
void run_event_loop(Clock& clock, std::chrono::milliseconds frame, std::stop_token stop,
                    const std::function<Wake()>& wait, const std::function<void()>& cycle);

// The foreground watcher on a probe that reports changes: a cycle when the desktop reports one, when
// `watching` (0 while nothing is watched) says something new (looked at every `period`: perching
// switched on, even off and on between two looks, or the pet shown again), and every `period` while
// nothing is watched (the cycle then only forgets or skips); at most one a `frame`.
void run_foreground_loop(Clock& clock, ForegroundProbe& probe, std::chrono::milliseconds period,
                         std::chrono::milliseconds frame, std::stop_token stop,
                         const std::function<std::uint64_t()>& watching, const std::function<void()>& cycle);

// A clock on the system's steady time whose sleeps end early when their thread is asked to stop.
class SystemClock : public Clock {
 public:
  bool sleep_for(std::chrono::milliseconds period, std::stop_token stop) override;
};

class DesktopWatcher {
 public:
  // Starts the threads in the order hit-test, foreground, keys. `platform`, `probes`' captures and
  // `clock` must outlive the watcher.
  DesktopWatcher(Platform& platform, const AppState& state, DesktopProbes probes, Clock& clock, std::int64_t own_pid);
  // Stops and joins the threads, so none touches the platform while the program tears it down.
  ~DesktopWatcher();
  DesktopWatcher(const DesktopWatcher&) = delete;
  DesktopWatcher& operator=(const DesktopWatcher&) = delete;

 private:
  std::vector<std::jthread> threads_;
};

}  // namespace tafu
