#pragma once
// The part of the page's world (the work area) the web view covers. A web view repaints and copies out
// all it covers on every frame, whatever changed, so a page that shows only a small pet asks to cover
// only that. Where the window follows the area, the window itself is moved and sized to it, so that a
// click anywhere else reaches the windows beneath even where the compositor routes the pointer by
// window rectangles alone (mutter and KWin under XWayland ignore an X window's input shape); else the
// view moves inside a window that covers the world.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <functional>
#include <optional>

#include "platform/platform.h"

namespace tafu {

class PaintArea {
 public:
  // Puts `view` into `window`, covering the whole world until set() says otherwise. `placed` runs after
  // every change of the covered area.
  PaintArea(GtkWindow* window, WebKitWebView* view, bool window_follows, std::function<void()> placed);
  PaintArea(const PaintArea&) = delete;
  PaintArea& operator=(const PaintArea&) = delete;

  // The view covers `area` (world coordinates, clipped to the world), or the whole world.
  void set(std::optional<Rect> area);
  // The world's size (logical pixels) as the host sets it. A new size gives the view the whole world
  // again; the same size keeps the area.
  void window_resized(int width, int height);
  // Where the world's top left corner lies on the screen (logical pixels); only a following window
  // needs it.
  void world_moved(Point origin);

  bool window_follows() const { return follows_; }
  // The covered area in world coordinates: where the view (and a following window) lies.
  const Rect& placed() const { return placed_; }

 private:
  // Where the page drew a frame of a given size: its area's top left corner.
  struct Placed {
    int width = 0;
    int height = 0;
    Point origin;
  };

  void place(const Rect& r);
  static gboolean draw(GtkWidget* view, cairo_t* cr, PaintArea* self);
  std::optional<Point> origin_of_frame(double width, double height) const;

  GtkWindow* window_;
  GtkWidget* stage_;
  GtkWidget* view_;
  bool follows_;
  std::function<void()> on_placed_;
  Point world_origin_;
  std::optional<Rect> requested_;
  Rect placed_;
  Point window_size_;
  std::array<Placed, 4> recent_{};  // newest first
  bool settled_ = true;             // the last frame drawn had the current size
};

}  // namespace tafu
