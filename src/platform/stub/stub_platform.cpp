#include "platform/stub/stub_platform.h"

#include <cstdio>
#include <iostream>
#include <thread>

namespace tafu {

namespace {

// Answers may come from any thread; each is one whole line.
void write_answer(const std::string& answer) {
  static std::mutex out;
  std::lock_guard lock(out);
  std::fwrite(answer.data(), 1, answer.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

VoidResult StubPlatform::start(int&, char**&) { return Ok{}; }

VoidResult StubPlatform::create_window(CommandSink on_command) {
  on_command_ = std::move(on_command);
  return Ok{};
}

void StubPlatform::post_to_main(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  posted_.notify_one();
}

void StubPlatform::quit(int status) {
  std::lock_guard lock(mutex_);
  if (!exit_status_) exit_status_ = status;
  posted_.notify_one();
}

int StubPlatform::run() {
  if (auto fn = std::exchange(after_first_load_, nullptr)) fn();
  // Reading blocks: it has a thread of its own, left behind when the loop ends.
  std::thread([this] {
    for (std::string line; std::getline(std::cin, line);) {
      post_to_main([this, line] {
        if (on_command_) on_command_(line, write_answer);
      });
    }
    post_to_main([this] { quit(0); });
  }).detach();
  std::unique_lock lock(mutex_);
  for (;;) {
    posted_.wait(lock, [this] { return exit_status_ || !queue_.empty(); });
    if (exit_status_) return *exit_status_;
    auto fn = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    fn();
    lock.lock();
  }
}

}  // namespace tafu
