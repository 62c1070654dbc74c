// The floor the overlay's cost is measured against: the pet's window without a web view. The same
// transparent, undecorated, always-on-top, click-through window over the work area (or, with
// --follow, a window that follows the shape, as under XWayland), with a pet-sized shape drawn with
// cairo 30 times a second and only its box redrawn.
//   tafu-native-overlay [--follow]
// It prints "ready" once its window is mapped and runs until stdin closes.
#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// About the pet's paint box at its default size.
constexpr int kBoxWidth = 200;
constexpr int kBoxHeight = 240;
constexpr int kFrameMs = 33;

struct Overlay {
  GtkWidget* window = nullptr;
  bool follows = false;
  GdkRectangle area{};  // the work area
  GdkRectangle box{};   // where the shape is drawn, in window coordinates
  gint64 start_us = 0;
};

// Body, head and six legs in the pet's colours, breathing with time.
void draw_shape(cairo_t* cr, double width, double height, double t) {
  double breath = 1 + 0.03 * std::sin(t * 2.4);
  double cx = width / 2, ground = height - 8;
  cairo_set_source_rgb(cr, 0.886, 0.353, 0.169);
  for (int i = 0; i < 6; i++) {
    double x = cx - 50 + i * 20;
    cairo_rectangle(cr, x, ground - 60, 12, 60 + 4 * std::sin(t * 3 + i));
  }
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, ground - 100);
  cairo_scale(cr, 60 * breath, 55 / breath);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.114, 0.102, 0.090);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.886, 0.353, 0.169);
  cairo_rectangle(cr, cx - 90, ground - 200 * breath, 180, 60);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.114, 0.102, 0.090);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_arc(cr, cx - 30, ground - 170 * breath, 10, 0, 2 * M_PI);
  cairo_arc(cr, cx + 30, ground - 170 * breath, 10, 0, 2 * M_PI);
  cairo_fill(cr);
}

gboolean draw(GtkWidget*, cairo_t* cr, Overlay* self) {
  // The clip is the redrawn box: clear it, then paint the shape.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_translate(cr, self->box.x, self->box.y);
  draw_shape(cr, self->box.width, self->box.height, (g_get_monotonic_time() - self->start_us) / 1e6);
  return TRUE;
}

gboolean frame(Overlay* self) {
  gtk_widget_queue_draw_area(self->window, self->box.x, self->box.y, self->box.width, self->box.height);
  return G_SOURCE_CONTINUE;
}

gboolean stdin_closed(GIOChannel*, GIOCondition, gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  Overlay self;
  self.follows = argc > 1 && std::strcmp(argv[1], "--follow") == 0;
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);
  self.start_us = g_get_monotonic_time();

  GdkDisplay* display = gdk_display_get_default();
  gdk_monitor_get_workarea(gdk_display_get_primary_monitor(display), &self.area);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  self.window = window;
  GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
  if (!rgba) return 1;
  gtk_widget_set_visual(window, rgba);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(window), TRUE);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_UTILITY);

  // The shape stands at the bottom centre of the work area, as the pet does.
  int left = self.area.x + (self.area.width - kBoxWidth) / 2;
  int top = self.area.y + self.area.height - kBoxHeight;
  if (self.follows) {
    self.box = {0, 0, kBoxWidth, kBoxHeight};
    gtk_widget_set_size_request(window, kBoxWidth, kBoxHeight);
    gtk_window_move(GTK_WINDOW(window), left, top);
  } else {
    self.box = {left - self.area.x, top - self.area.y, kBoxWidth, kBoxHeight};
    gtk_widget_set_size_request(window, self.area.width, self.area.height);
    gtk_window_move(GTK_WINDOW(window), self.area.x, self.area.y);
  }
  g_signal_connect(window, "draw", G_CALLBACK(draw), &self);
  // Every click passes through, set again once mapped (the window manager copies it then).
  auto pass_clicks = +[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
    cairo_region_t* none = cairo_region_create();
    gtk_widget_input_shape_combine_region(w, none);
    cairo_region_destroy(none);
    std::printf("ready\n");
    std::fflush(stdout);
    return FALSE;
  };
  g_signal_connect(window, "map-event", G_CALLBACK(pass_clicks), nullptr);
  gtk_widget_show_all(window);

  g_timeout_add(kFrameMs, G_SOURCE_FUNC(frame), &self);
  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(in, GIOCondition(G_IO_HUP | G_IO_ERR | G_IO_IN), stdin_closed, nullptr);
  gtk_main();
  return 0;
}
