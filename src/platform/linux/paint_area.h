#pragma once
// The part of the overlay window the web view covers. A web view repaints and copies out all it covers
// on every frame, whatever changed, so a page that shows only a small pet asks to cover only that.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <optional>

#include "platform/platform.h"

namespace tafu {

class PaintArea {
 public:
  // Puts `view` into `window`, covering the whole window until set() says otherwise.
  PaintArea(GtkWindow* window, WebKitWebView* view);
  PaintArea(const PaintArea&) = delete;
  PaintArea& operator=(const PaintArea&) = delete;

  // The view covers `area` (window coordinates, clipped to the window), or the whole window.
  void set(std::optional<Rect> area);
  // The window's size (logical pixels) as the host sets it. A new size gives the view the whole window
  // again; the same size keeps the area.
  void window_resized(int width, int height);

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

  GtkWidget* stage_;
  GtkWidget* view_;
  std::optional<Rect> requested_;
  Rect placed_;
  Point window_size_;
  std::array<Placed, 4> recent_{};  // newest first
  bool settled_ = true;             // the last frame drawn had the current size
};

}  // namespace tafu
