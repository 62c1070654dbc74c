#pragma once
// The overlay as a layer-shell surface (gtk-layer-shell), on Wayland compositors that offer it. It
// lies on the overlay layer stretched over its output's work area: anchored to all four edges with an
// exclusive zone of 0, the compositor sizes it to the output less the panels' reservations, so the
// size is the compositor's to give, not the host's to set. It takes the keyboard only while the page
// asks, and moves to another output when its own goes away. UI thread only.
#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "platform/platform.h"

namespace tafu {

class LayerSurface {
 public:
  // Logical pixels, which on this backend are the page's pixels.
  using SizeChanged = std::function<void(int width, int height)>;

  // Makes `window`, not yet shown, a layer surface on the primary output. `size_changed` hears every
  // new size of the window, which follows the compositor's.
  LayerSurface(GtkWindow* window, SizeChanged size_changed);
  ~LayerSurface();
  LayerSurface(const LayerSurface&) = delete;
  LayerSurface& operator=(const LayerSurface&) = delete;

  // Puts the surface on the output at (or nearest to) `point`, logical desktop pixels; it then
  // covers that output's work area. False when there is no output at all.
  bool move_to_output_at(Point point);
  // The top left corner of the surface's output, logical desktop pixels.
  std::optional<Point> output_origin() const;

  // While the page wants the keyboard and the pointer is over the surface, the compositor focuses
  // it: on demand where the protocol has that (version 4), else exclusively. Some compositors (sway
  // before 1.9) treat on-demand as exclusive too, and then a click elsewhere never moves the focus
  // away: so the keyboard goes back the moment the pointer leaves, whatever the page still wants.
  void set_keyboard_wanted(bool wanted);

 private:
  static void on_size_allocate(GtkWidget* window, GdkRectangle* allocation, LayerSurface* self);
  static gboolean on_closed(GtkWidget* window, GdkEvent* event, LayerSurface* self);
  static void on_monitor_added(GdkDisplay* display, GdkMonitor* monitor, LayerSurface* self);
  static void on_monitor_removed(GdkDisplay* display, GdkMonitor* monitor, LayerSurface* self);
  static gboolean map_again(gpointer self);
  static gboolean on_crossing(GtkWidget* window, GdkEventCrossing* event, LayerSurface* self);

  void put_on(GdkMonitor* monitor);
  void apply_keyboard_mode();
  GdkMonitor* any_monitor_but(GdkMonitor* gone) const;

  GtkWindow* window_;  // cleared when the window goes
  GdkDisplay* display_;
  GdkMonitor* monitor_ = nullptr;  // the output the surface is on, held while it is
  SizeChanged size_changed_;
  std::optional<Point> configured_;  // the size the compositor gave last
  guint map_again_source_ = 0;
  bool keyboard_wanted_ = false;
  bool pointer_inside_ = false;
};

}  // namespace tafu
