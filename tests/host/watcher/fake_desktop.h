#pragma once
// A desktop in memory for the watcher cycles, and a clock that only counts: no real time passes.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

#include "watcher/desktop_probe.h"

namespace tafu::testing {

class FakeDesktop : public PointerProbe, public ForegroundProbe, public KeyProbe {
 public:
  // `step` moves the cursor by that much after every read.
  void move_cursor(Point p) {
    std::lock_guard lock(mutex);
    cursor = p;
  }
  void set_buttons(bool held) {
    std::lock_guard lock(mutex);
    button_held = held;
  }
  void press_key() {
    std::lock_guard lock(mutex);
    key_pressed = true;
  }

  std::optional<PointerSample> pointer() override {
    std::lock_guard lock(mutex);
    ++pointer_reads;
    if (!cursor) return std::nullopt;
    PointerSample sample{*cursor, button_held};
    cursor->x += step.x;
    cursor->y += step.y;
    return sample;
  }
  std::optional<OverlayPlacement> overlay() override {
    std::lock_guard lock(mutex);
    return placement;
  }
  bool take_key_pressed() override {
    std::lock_guard lock(mutex);
    ++key_reads;
    return std::exchange(key_pressed, false);
  }
  void drop_keys() override {
    std::lock_guard lock(mutex);
    ++key_drops;
    key_pressed = false;
  }
  std::optional<ForegroundWindow> foreground() override {
    std::lock_guard lock(mutex);
    return front;
  }

  std::mutex mutex;
  std::optional<Point> cursor = Point{0, 0};
  Point step{0, 0};
  bool button_held = false;
  bool key_pressed = false;
  std::optional<OverlayPlacement> placement = OverlayPlacement{{0, 0}, 1.0};
  std::optional<ForegroundWindow> front;
  int pointer_reads = 0;
  int key_reads = 0;
  int key_drops = 0;
};

class FakeClock : public Clock {
 public:
  // Every sleep succeeds at once until a thread's sleeps would pass `budget`; then its loop ends.
  explicit FakeClock(std::chrono::milliseconds budget) : budget_(budget) {}
  bool sleep_for(std::chrono::milliseconds period, std::stop_token stop) override {
    if (stop.stop_requested()) return false;
    std::lock_guard lock(mutex_);
    auto& mine = sleeps_[std::this_thread::get_id()];
    auto slept = std::accumulate(mine.begin(), mine.end(), std::chrono::milliseconds{0});
    if (slept + period > budget_) {
      ++spent_;
      spent_changed_.notify_all();
      return false;
    }
    mine.push_back(period);
    return true;
  }
  // Waits until `threads` loops have used up their budget.
  void wait_until_spent(int threads) {
    std::unique_lock lock(mutex_);
    spent_changed_.wait(lock, [&] { return spent_ >= threads; });
  }
  // The sleeps of every thread that slept, one list per thread.
  std::vector<std::vector<std::chrono::milliseconds>> sleeps() {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<std::chrono::milliseconds>> out;
    for (auto& [id, list] : sleeps_) out.push_back(list);
    return out;
  }

 private:
  std::chrono::milliseconds budget_;
  std::mutex mutex_;
  std::condition_variable spent_changed_;
  int spent_ = 0;
  std::map<std::thread::id, std::vector<std::chrono::milliseconds>> sleeps_;
};

}  // namespace tafu::testing
