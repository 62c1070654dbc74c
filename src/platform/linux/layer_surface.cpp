#include "platform/linux/layer_surface.h"

#include <gtk-layer-shell/gtk-layer-shell.h>

#include <utility>

#include "app_identity.h"

namespace tafu {

LayerSurface::LayerSurface(GtkWindow* window, SizeChanged size_changed)
    : window_(window), display_(gtk_widget_get_display(GTK_WIDGET(window))), size_changed_(std::move(size_changed)) {
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  gtk_layer_init_for_window(window_);
  gtk_layer_set_namespace(window_, kPackageName);
  // Above every window, and beside the panels rather than over them.
  gtk_layer_set_layer(window_, GTK_LAYER_SHELL_LAYER_OVERLAY);
  for (auto edge :
       {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT, GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM})
    gtk_layer_set_anchor(window_, edge, TRUE);
  gtk_layer_set_exclusive_zone(window_, 0);
  gtk_layer_set_keyboard_mode(window_, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  // The window can hold no size of its own: gtk-layer-shell keeps it at the compositor's.
  gtk_window_set_resizable(window_, TRUE);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display_);
  put_on(primary ? primary : gdk_display_get_monitor(display_, 0));

  g_signal_connect(window_, "size-allocate", G_CALLBACK(on_size_allocate), this);
  gtk_widget_add_events(GTK_WIDGET(window_), GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(window_, "enter-notify-event", G_CALLBACK(on_crossing), this);
  g_signal_connect(window_, "leave-notify-event", G_CALLBACK(on_crossing), this);
  // An unmapped surface has no pointer over it, and no leave comes.
  g_signal_connect(window_, "unmap", G_CALLBACK(+[](GtkWidget*, LayerSurface* self) {
                     self->pointer_inside_ = false;
                     self->apply_keyboard_mode();
                   }),
                   this);
  // gtk-layer-shell closes the window when the compositor closes the surface (its output went away):
  // the pet stays, and comes back on another output.
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_closed), this);
  g_signal_connect(display_, "monitor-added", G_CALLBACK(on_monitor_added), this);
  g_signal_connect(display_, "monitor-removed", G_CALLBACK(on_monitor_removed), this);
}

LayerSurface::~LayerSurface() {
  g_signal_handlers_disconnect_by_data(display_, this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
  if (map_again_source_) g_source_remove(map_again_source_);
  if (monitor_) g_object_unref(monitor_);
}

bool LayerSurface::move_to_output_at(Point point) {
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display_, point.x, point.y);
  if (!monitor) return false;
  put_on(monitor);
  return true;
}

std::optional<Point> LayerSurface::output_origin() const {
  if (!monitor_) return std::nullopt;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor_, &geometry);
  return Point{geometry.x, geometry.y};
}

void LayerSurface::set_keyboard_wanted(bool wanted) {
  keyboard_wanted_ = wanted;
  apply_keyboard_mode();
}

void LayerSurface::apply_keyboard_mode() {
  if (!window_) return;
  GtkLayerShellKeyboardMode mode = GTK_LAYER_SHELL_KEYBOARD_MODE_NONE;
  if (keyboard_wanted_ && pointer_inside_)
    mode = gtk_layer_get_protocol_version() >= 4 ? GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND
                                                 : GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE;
  gtk_layer_set_keyboard_mode(window_, mode);
}

// Crossings between the window and the web view inside it are no leave of the surface.
gboolean LayerSurface::on_crossing(GtkWidget*, GdkEventCrossing* event, LayerSurface* self) {
  if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
  self->pointer_inside_ = event->type == GDK_ENTER_NOTIFY;
  self->apply_keyboard_mode();
  return FALSE;
}

// Changing the output maps the surface anew there (gtk-layer-shell hides and shows the window).
void LayerSurface::put_on(GdkMonitor* monitor) {
  if (!window_ || !monitor || monitor == monitor_) return;
  g_object_ref(monitor);
  if (monitor_) g_object_unref(monitor_);
  monitor_ = monitor;
  gtk_layer_set_monitor(window_, monitor);
}

GdkMonitor* LayerSurface::any_monitor_but(GdkMonitor* gone) const {
  GdkMonitor* primary = gdk_display_get_primary_monitor(display_);
  if (primary && primary != gone) return primary;
  for (int i = 0, n = gdk_display_get_n_monitors(display_); i < n; ++i)
    if (GdkMonitor* m = gdk_display_get_monitor(display_, i); m != gone) return m;
  return nullptr;
}

void LayerSurface::on_size_allocate(GtkWidget*, GdkRectangle* allocation, LayerSurface* self) {
  Point size{allocation->width, allocation->height};
  if (self->configured_ == size) return;
  self->configured_ = size;
  if (self->size_changed_) self->size_changed_(size.x, size.y);
}

gboolean LayerSurface::on_closed(GtkWidget*, GdkEvent*, LayerSurface* self) {
  // The output's removal may reach GDK only later; map again once this turn of events is done.
  if (!self->map_again_source_) self->map_again_source_ = g_idle_add(map_again, self);
  return TRUE;
}

gboolean LayerSurface::map_again(gpointer data) {
  auto* self = static_cast<LayerSurface*>(data);
  self->map_again_source_ = 0;
  if (!self->window_ || !gtk_widget_get_visible(GTK_WIDGET(self->window_))) return G_SOURCE_REMOVE;
  bool still_there = false;
  for (int i = 0, n = gdk_display_get_n_monitors(self->display_); i < n; ++i)
    still_there |= gdk_display_get_monitor(self->display_, i) == self->monitor_;
  if (still_there) {
    gtk_widget_hide(GTK_WIDGET(self->window_));
    gtk_widget_show(GTK_WIDGET(self->window_));
  } else {
    self->put_on(self->any_monitor_but(self->monitor_));
  }
  return G_SOURCE_REMOVE;
}

void LayerSurface::on_monitor_added(GdkDisplay*, GdkMonitor* monitor, LayerSurface* self) {
  if (!self->monitor_) self->put_on(monitor);
}

void LayerSurface::on_monitor_removed(GdkDisplay*, GdkMonitor* monitor, LayerSurface* self) {
  if (monitor != self->monitor_) return;
  if (self->map_again_source_) {
    g_source_remove(self->map_again_source_);
    self->map_again_source_ = 0;
  }
  if (GdkMonitor* other = self->any_monitor_but(monitor)) return self->put_on(other);
  // The last output went: the surface waits for the next one.
  g_object_unref(self->monitor_);
  self->monitor_ = nullptr;
  if (self->window_) gtk_layer_set_monitor(self->window_, nullptr);
}

}  // namespace tafu
