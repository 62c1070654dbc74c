#pragma once
// A desktop in memory: records what the host logic asks of the window and runs posted work on demand.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "bridge/page_replies.h"
#include "platform/platform.h"

namespace tafu::testing {

// Where a reply of the fake web view was answered and released, from whichever thread did it.
struct ReplyTrace {
  std::mutex mutex;
  std::vector<std::string> answers;
  std::vector<std::thread::id> answered_on;
  std::optional<std::thread::id> released_on;
  bool released() {
    std::lock_guard lock(mutex);
    return released_on.has_value();
  }
};

class FakePageReply : public PageReply {
 public:
  explicit FakePageReply(std::shared_ptr<ReplyTrace> trace) : trace_(std::move(trace)) {}
  ~FakePageReply() override {
    std::lock_guard lock(trace_->mutex);
    trace_->released_on = std::this_thread::get_id();
  }
  void answer(const std::string& envelope) override {
    std::lock_guard lock(trace_->mutex);
    trace_->answers.push_back(envelope);
    trace_->answered_on.push_back(std::this_thread::get_id());
  }

 private:
  std::shared_ptr<ReplyTrace> trace_;
};

class FakePlatform : public Platform {
 public:
  void post_to_main(std::function<void()> fn) override {
    std::unique_lock lock(mutex);
    posted.push_back(std::move(fn));
    std::uint64_t mine = ++posted_count;
    // Held: a worker goes on (and lets go of what its job holds) only once the UI thread ran this.
    if (hold_posting_threads && std::this_thread::get_id() != ui_thread)
      ran_wake.wait(lock, [&] { return ran_count >= mine; });
  }
  // Runs posted work (including work that posts more) until none is left; returns how many ran.
  int drain() {
    int ran = 0;
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard lock(mutex);
        if (posted.empty()) return ran;
        fn = std::move(posted.front());
        posted.pop_front();
      }
      fn();
      fn = nullptr;
      {
        std::lock_guard lock(mutex);
        ++ran_count;
      }
      ran_wake.notify_all();
      ++ran;
    }
  }
  // The callback a page message is answered through, as the web view's handler makes it: its reply
  // records where it is answered and released.
  std::function<void(std::string)> page_reply(std::shared_ptr<ReplyTrace> trace) {
    return replies.keep(std::make_unique<FakePageReply>(std::move(trace)));
  }
  void quit(int status) override { quit_status = status; }
  void set_click_through(bool through) override {
    click_through = through;
    ++click_through_calls;
    input_region.reset();
  }
  void set_input_region(const std::vector<Rect>& rects) override { input_region = rects; }
  void set_paint_area(std::optional<Rect> area) override {
    paint_area = area;
    ++paint_area_calls;
  }
  bool move_window(Point p) override {
    calls.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
    if (fail_window_ops) return false;
    position = p;
    return true;
  }
  bool resize_window(int w, int h) override {
    calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    if (fail_window_ops) return false;
    size = {w, h};
    return true;
  }
  std::optional<Point> window_position() override { return position; }
  double scale_factor() override { return scale; }
  void set_keyboard_wanted(bool wanted) override { keyboard_wanted.push_back(wanted); }
  void show_window() override { visible = true; }
  void hide_window() override { visible = false; }
  std::string desktop_session() override { return session; }
  std::string window_path() override { return path; }
  bool window_follows_paint_area() override { return follows; }
  std::optional<Rect> page_work_area() override { return work_area; }
  std::optional<std::vector<Rect>> screen_work_areas() override { return screens; }
  std::optional<Rect> primary_work_area() override { return primary; }
  void evaluate_script(const std::string& script) override { scripts.push_back(script); }

  std::mutex mutex;
  std::deque<std::function<void()>> posted;
  std::uint64_t posted_count = 0, ran_count = 0;
  std::condition_variable ran_wake;
  bool hold_posting_threads = false;
  std::thread::id ui_thread = std::this_thread::get_id();  // the thread that drains
  PendingReplies replies{*this};
  std::optional<int> quit_status;
  bool click_through = false;
  std::string session = "x11";
  std::string path = "x11";
  bool follows = false;
  std::optional<Rect> work_area;
  int click_through_calls = 0;
  std::optional<std::vector<Rect>> input_region;  // set while a region is in force
  std::optional<Rect> paint_area;                 // none: the whole window
  int paint_area_calls = 0;
  bool fail_window_ops = false;
  std::optional<Point> position = Point{0, 0};
  Point size{1280, 720};
  double scale = 1.0;
  bool visible = true;
  std::vector<bool> keyboard_wanted;  // every set_keyboard_wanted, in order
  std::optional<std::vector<Rect>> screens;
  std::optional<Rect> primary;
  std::vector<std::string> calls;
  std::vector<std::string> scripts;
};

class FakeSecretStore : public SecretStore {
 public:
  Result<std::string> read(const std::string& name) override {
    // Waits before locking, so a blocked read does not hold the mutex; a default-constructed
    // future is not valid and skips the wait.
    if (hold.valid()) hold.wait();
    std::lock_guard lock(mutex);
    auto it = values.find(name);
    // A name that was never stored reads as an empty string, not as an error.
    return it == values.end() ? std::string() : it->second;
  }
  VoidResult write(const std::string& name, const std::string& value) override {
    if (hold.valid()) hold.wait();
    std::lock_guard lock(mutex);
    if (refuse_writes) return Error{"the keyring is locked"};
    values[name] = value;
    return Ok{};
  }
  VoidResult remove(const std::string& name) override {
    std::lock_guard lock(mutex);
    values.erase(name);
    return Ok{};
  }
  std::mutex mutex;
  std::map<std::string, std::string> values;
  bool refuse_writes = false;
  std::shared_future<void> hold;  // when set, every read and write waits for it (a keyring that hangs)
};

}  // namespace tafu::testing
