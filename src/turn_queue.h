#pragma once
// Work for the UI thread, run a turn at a time. A turn runs queued tasks in order until none is left
// or its time budget is spent (always at least one task), then hands the thread back to the event
// loop. A burst of thousands of tasks (the answers to a page's thousand calls, many service calls
// settling together) so holds the thread for a budget and one task at most, never for the burst.
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace tafu {

class TurnQueue {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit TurnQueue(std::chrono::microseconds budget, Clock now = std::chrono::steady_clock::now)
      : budget_(budget), now_(std::move(now)) {}
  TurnQueue(const TurnQueue&) = delete;
  TurnQueue& operator=(const TurnQueue&) = delete;

  // Any thread. True when no turn is scheduled yet: the caller schedules one.
  bool push(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (scheduled_) return false;
    scheduled_ = true;
    return true;
  }

  // The UI thread. Runs one turn; true when tasks are left for another turn. Tasks pushed during
  // the turn run in it while the budget lasts.
  bool run_turn() {
    auto end = now_() + budget_;
    for (bool first = true;; first = false) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
          scheduled_ = false;
          return false;
        }
        if (!first && now_() >= end) return true;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::chrono::microseconds budget_;
  Clock now_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool scheduled_ = false;
};

}  // namespace tafu
