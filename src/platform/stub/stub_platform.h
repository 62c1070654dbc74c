#pragma once
// The stub desktop: no window, no screens, no tray, no keyring. It proves the backend seam as a second
// backend would, and runs headless: its "page" is standard input, one bridge message a line, each
// answer written as a line to standard output. The end of input ends it, as quit_app does.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tafu {

class StubPlatform : public Platform {
 public:
  using CommandSink = std::function<void(const std::string& command_json, std::function<void(std::string)> reply)>;

  VoidResult start(int& argc, char**& argv);
  VoidResult create_window(CommandSink on_command);
  // Answers standard input's messages until quit or the end of input.
  int run();
  std::int64_t process_id() const { return 0; }  // no window of its own to tell apart
  void after_first_load(std::function<void()> fn) { after_first_load_ = std::move(fn); }

  void post_to_main(std::function<void()> fn) override;
  void quit(int status) override;
  void set_click_through(bool) override {}
  void set_input_region(const std::vector<Rect>&) override {}
  void set_paint_area(std::optional<Rect>) override {}
  bool move_window(Point) override { return false; }
  bool resize_window(int, int) override { return false; }
  std::optional<Point> window_position() override { return std::nullopt; }
  double scale_factor() override { return 1.0; }
  void set_keyboard_wanted(bool) override {}
  void show_window() override {}
  void hide_window() override {}
  std::string desktop_session() override { return "none"; }
  std::string window_path() override { return "none"; }
  bool window_follows_paint_area() override { return false; }
  std::optional<Rect> page_work_area() override { return std::nullopt; }
  std::optional<std::vector<Rect>> screen_work_areas() override { return std::vector<Rect>{}; }
  std::optional<Rect> primary_work_area() override { return std::nullopt; }
  // There is no page to run script in: events are dropped.
  void evaluate_script(const std::string&) override {}

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
  std::optional<int> exit_status_;
  CommandSink on_command_;
  std::function<void()> after_first_load_;
};

}  // namespace tafu
