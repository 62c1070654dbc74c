#pragma once
// A desktop in memory: records what the host logic asks of the window and runs posted work on demand.
#include <deque>
#include <future>
#include <map>
#include <mutex>

#include "platform/platform.h"

namespace tafu::testing {

class FakePlatform : public Platform {
 public:
  void post_to_main(std::function<void()> fn) override {
    std::lock_guard lock(mutex);
    posted.push_back(std::move(fn));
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
      ++ran;
    }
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
    if (hold.valid()) hold.wait();
    std::lock_guard lock(mutex);
    auto it = values.find(name);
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
