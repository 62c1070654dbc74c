#pragma once
// The GTK 3 + WebKitGTK backend of the overlay window and its web view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/page_replies.h"
#include "page_restarts.h"
#include "platform/linux/frame_path.h"
#include "platform/linux/layer_surface.h"
#include "platform/linux/page_origin.h"
#include "platform/linux/paint_area.h"
#include "platform/platform.h"
#include "turn_queue.h"

namespace tafu {

class LinuxPlatform : public Platform {
 public:
  LinuxPlatform() = default;
  ~LinuxPlatform() override;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  // Before anything else: connects to the display, natively on Wayland compositors that offer
  // layer-shell, else through X11 (XWayland on other Wayland compositors), and waits briefly for a
  // compositing manager. Takes GTK's own options out of argc/argv.
  VoidResult start(int& argc, char**& argv);
  // Before create_window: whether an X11 window follows the pet (the default under XWayland) or covers
  // the whole work area with an input shape (the default on X11, whose servers route the pointer by it).
  void set_window_follows(bool follows) { window_follows_ = follows; }
  // How the web view makes its frames; set before create_window.
  void set_frame_path(FramePath path) { frame_path_ = path; }
  FramePath frame_path() const { return frame_path_; }
  // Creates the overlay window and its web view and starts loading the start page; the window shows
  // once show_window is called. Returns an error description when the window cannot be made.
  // `on_command` receives every bridge message from the page's own main frame.
  using CommandSink = std::function<void(const std::string& command_json, std::function<void(std::string)> reply)>;
  VoidResult create_window(CommandSink on_command);
  // Runs the event loop; returns the exit status passed to quit().
  int run();
  std::int64_t process_id() const;

  GtkWindow* window() const { return window_; }
  std::shared_ptr<const SharedOrigin> page_origin() const { return page_origin_; }
  WebKitWebView* web_view() const { return web_view_; }

  void post_to_main(std::function<void()> fn) override;
  void quit(int status) override;
  void set_click_through(bool pass_through) override;
  void set_input_region(const std::vector<Rect>& rects) override;
  void set_paint_area(std::optional<Rect> area) override;
  bool move_window(Point top_left) override;
  bool resize_window(int width, int height) override;
  std::optional<Point> window_position() override;
  double scale_factor() override;
  void set_keyboard_wanted(bool wanted) override;
  void show_window() override;
  void hide_window() override;
  std::string desktop_session() override;
  std::string window_path() override;
  bool window_follows_paint_area() override { return paint_area_ && paint_area_->window_follows(); }
  std::optional<Rect> page_work_area() override;
  std::optional<std::vector<Rect>> screen_work_areas() override;
  std::optional<Rect> primary_work_area() override;
  void evaluate_script(const std::string& script) override;

  // `fn` runs once, on the UI thread, when the first page load has finished (its scripts have run).
  void after_first_load(std::function<void()> fn) { after_first_load_ = std::move(fn); }

  // Called by the web view's signal handlers.
  void apply_input_shape();
  void set_page_ready(bool ready) { page_ready_ = ready; }
  void page_load_finished() {
    if (auto fn = std::exchange(after_first_load_, nullptr)) fn();
  }
  PageRestarts& page_restarts() { return page_restarts_; }
  void handle_bridge_message(const std::string& json, WebKitScriptMessageReply* reply, JSCContext* context);
  // How many page messages wait for their answers (the tests check that none is left behind).
  std::size_t waiting_replies() { return replies_.waiting(); }

 private:
  GtkWindow* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  std::unique_ptr<PaintArea> paint_area_;
  CommandSink on_command_;
  // What takes input: nothing, the whole window, or the page's rectangles.
  enum class InputMode { kNone, kWhole, kRegion };
  InputMode input_mode_ = InputMode::kNone;
  std::vector<Rect> input_rects_;
  Point shaped_size_;  // the window size the shape was last clipped to
  bool wayland_session_ = false;
  bool layer_shell_ = false;     // a native Wayland layer surface rather than an X11 window
  bool window_follows_ = false;  // an X11 window covers only what the page shows
  FramePath frame_path_ = frame_path_for_this_machine();
  std::unique_ptr<LayerSurface> layer_surface_;
  // The work area the page lays out in, logical pixels, once placed.
  std::optional<Rect> work_area_;
  std::shared_ptr<SharedOrigin> page_origin_ = std::make_shared<SharedOrigin>();
  void work_area_changed();
  bool page_ready_ = false;
  std::function<void()> after_first_load_;
  PageRestarts page_restarts_;
  int exit_status_ = 0;
  bool running_ = false;
  TurnQueue posted_{std::chrono::milliseconds(5)};  // what post_to_main hands the UI thread
  PendingReplies replies_{*this};                   // the page's messages waiting for their answers
};

}  // namespace tafu
