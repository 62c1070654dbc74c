#pragma once
// A few background threads taking jobs from a queue of bounded length. A job that finds the queue
// full, or no thread for it when the system refuses one, is refused with a text; nothing else
// fails. Threads start as jobs need them and are detached: a job still running when the pool goes
// (a slow download) ends on its own, after which its thread ends too.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "result.h"

namespace tafu {

class WorkerPool {
 public:
  // Starts a detached thread running `body`; false when the system refuses one.
  using ThreadStarter = std::function<bool(std::function<void()> body)>;

  static bool start_detached(std::function<void()> body) {
    try {
      std::thread(std::move(body)).detach();
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  WorkerPool(std::string name, std::size_t workers, std::size_t queue_limit, ThreadStarter starter = start_detached)
      : state_(std::make_shared<State>()),
        name_(std::move(name)),
        workers_(workers),
        queue_limit_(queue_limit),
        starter_(std::move(starter)) {}
  ~WorkerPool() {
    {
      std::lock_guard lock(state_->mutex);
      state_->stopping = true;
      state_->jobs.clear();
    }
    state_->wake.notify_all();
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  VoidResult post(std::function<void()> job) {
    std::unique_lock lock(state_->mutex);
    if (state_->jobs.size() >= queue_limit_) return Error{name_ + " refused: too many calls are waiting"};
    state_->jobs.push_back(std::move(job));
    if (state_->jobs.size() > state_->idle && state_->threads < workers_) {
      // Under the lock: the new thread waits for it before it looks at the queue.
      if (starter_([state = state_] { run(*state); })) {
        ++state_->threads;
      } else if (state_->threads == 0) {
        state_->jobs.pop_back();
        return Error{name_ + " refused: the system has no thread for it"};
      }
    }
    lock.unlock();
    state_->wake.notify_one();
    return Ok{};
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::size_t idle = 0;
    std::size_t threads = 0;
    bool stopping = false;
  };

  static void run(State& state) {
    std::unique_lock lock(state.mutex);
    for (;;) {
      ++state.idle;
      state.wake.wait(lock, [&] { return state.stopping || !state.jobs.empty(); });
      --state.idle;
      if (state.jobs.empty()) break;
      std::function<void()> job = std::move(state.jobs.front());
      state.jobs.pop_front();
      lock.unlock();
      job();
      job = nullptr;  // what the job holds goes before the lock is taken again
      lock.lock();
    }
    --state.threads;
  }

  std::shared_ptr<State> state_;
  std::string name_;
  std::size_t workers_;
  std::size_t queue_limit_;
  ThreadStarter starter_;
};

}  // namespace tafu
