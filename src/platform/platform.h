#pragma once
// What the platform-neutral host logic needs from the desktop. Each backend (platform/linux/, later
// platform/win32/) implements it; the logic is tested against a fake.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "result.h"

namespace tafu {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// Physical (device) pixels in desktop coordinates.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Any thread: run `fn` on the UI thread, in posting order. The one way to reach the UI.
  virtual void post_to_main(std::function<void()> fn) = 0;
  // UI thread: end the event loop; the process exits with `status`.
  virtual void quit(int status) = 0;

  // The overlay window; UI thread only. Failures are reported and otherwise ignored by callers.
  virtual void set_click_through(bool pass_through) = 0;
  // The window takes input only inside `rects` (page pixels, window coordinates, clipped to the
  // window); everywhere else clicks reach what lies underneath. An empty list passes everything.
  // The latest of this and set_click_through is the one in force.
  virtual void set_input_region(const std::vector<Rect>& rects) = 0;
  // The web view covers only `area` (page pixels, window coordinates, clipped to the window), or the
  // whole window with none. A web view repaints all it covers each frame, so the page keeps it to
  // what it shows. The page's own coordinates start at the area's top left corner. A window given
  // another size by resize_window is wholly covered again until the page asks anew.
  virtual void set_paint_area(std::optional<Rect> area) = 0;
  virtual bool move_window(Point top_left) = 0;
  virtual bool resize_window(int width, int height) = 0;
  virtual std::optional<Point> window_position() = 0;
  virtual double scale_factor() = 0;
  // Whether the page wants the keyboard (a text field has the focus, a game needs keys). Where the
  // window manager gives the keyboard on click this changes nothing; a layer-shell overlay takes
  // keys only while the page wants them.
  virtual void set_keyboard_wanted(bool wanted) = 0;
  virtual void show_window() = 0;
  virtual void hide_window() = 0;
  // The kind of desktop session the window lives in, named by the backend (the Linux one: "wayland",
  // natively or through XWayland, or "x11"); the page shows it and tells sessions apart by it.
  virtual std::string desktop_session() = 0;
  // How the overlay meets this desktop, named by the backend ("x11", "xwayland", "layer-shell"), so
  // the page can say what cannot work on it.
  virtual std::string window_path() = 0;
  // Whether the overlay window is moved and sized to the page's paint area (so that nothing outside
  // it takes a click), rather than covering the work area with the web view moving inside it.
  virtual bool window_follows_paint_area() = 0;
  // The work area the page lays out in: where it lies on the screen and its size, in page pixels.
  // nullopt until the window is placed.
  virtual std::optional<Rect> page_work_area() = 0;

  // Screens: work areas in enumeration order (nullopt when the query fails), and the primary's.
  virtual std::optional<std::vector<Rect>> screen_work_areas() = 0;
  virtual std::optional<Rect> primary_work_area() = 0;

  // UI thread: evaluate script in the page's main frame. Dropped while the page is not ready;
  // the value and any failure are ignored.
  virtual void evaluate_script(const std::string& script) = 0;
};

// The user's protected storage for the page's secrets. Any thread; calls may block.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The stored value, "" when none is stored.
  virtual Result<std::string> read(const std::string& name) = 0;
  virtual VoidResult write(const std::string& name, const std::string& value) = 0;
  // Deleting one that does not exist succeeds.
  virtual VoidResult remove(const std::string& name) = 0;
};

}  // namespace tafu
