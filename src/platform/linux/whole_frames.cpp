#include "platform/linux/whole_frames.h"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <cstring>

namespace tafu {

namespace {

struct WholeFrames {
  GtkWidget* view;
  cairo_surface_t* store = nullptr;    // WebKit's backing store, held so that its address is never reused
  cairo_surface_t* picture = nullptr;  // what the view shows
  cairo_region_t* since_draw = cairo_region_create();  // the updates announced since the view last drew
  bool announced = false;                              // WebKit was seen announcing an update

  ~WholeFrames() {
    if (store) cairo_surface_destroy(store);
    if (picture) cairo_surface_destroy(picture);
    cairo_region_destroy(since_draw);
  }
};

using DrawFunction = gboolean (*)(GtkWidget*, cairo_t*);
DrawFunction webkit_draw = nullptr;
WholeFrames* frames = nullptr;  // the one view's
// While the view draws into `probe`, the surface it paints from.
cairo_t* probe = nullptr;
cairo_surface_t* probed = nullptr;

// Moves `region` of the store into the picture and clears it in the store.
void take_out(WholeFrames& f, const cairo_region_t* region) {
  cairo_t* cr = cairo_create(f.picture);
  gdk_cairo_region(cr, region);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, f.store, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cr = cairo_create(f.store);
  gdk_cairo_region(cr, region);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_destroy(cr);
}

// The store WebKit paints the view from now: asked by letting it paint one pixel somewhere else.
cairo_surface_t* current_store(GtkWidget* view) {
  cairo_surface_t* pixel = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  probe = cairo_create(pixel);
  probed = nullptr;
  webkit_draw(view, probe);
  cairo_destroy(probe);
  probe = nullptr;
  cairo_surface_destroy(pixel);
  return probed && cairo_surface_get_type(probed) == CAIRO_SURFACE_TYPE_IMAGE ? probed : nullptr;
}

// A new store (the view was resized, or hidden long enough for WebKit to drop the former one) comes
// clear, with every update since it was made in it: the picture starts again from those.
void adopt(WholeFrames& f, cairo_surface_t* store) {
  if (f.store) cairo_surface_destroy(f.store);
  f.store = cairo_surface_reference(store);
  if (f.picture) cairo_surface_destroy(f.picture);
  f.picture = cairo_surface_create_similar_image(store, CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(store),
                                                 cairo_image_surface_get_height(store));
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(store, &sx, &sy);
  cairo_surface_set_device_scale(f.picture, sx, sy);
  take_out(f, f.since_draw);
}

gboolean draw_whole(GtkWidget* widget, cairo_t* cr) {
  if (!frames || widget != frames->view) return webkit_draw(widget, cr);
  WholeFrames& f = *frames;
  cairo_surface_t* store = current_store(widget);
  // A WebKit that paints or announces its store some other way is left to draw itself.
  if ((!store && !f.store) || !f.announced) return webkit_draw(widget, cr);
  if (store && store != f.store) adopt(f, store);
  cairo_region_destroy(f.since_draw);
  f.since_draw = cairo_region_create();
  if (!f.picture) return FALSE;
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(f.picture, &sx, &sy);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, f.picture, 0, 0);
  // The picture's own rectangle only, as WebKit paints its store: the view's frame has its size.
  cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(f.picture) / sx,
                  cairo_image_surface_get_height(f.picture) / sy);
  cairo_fill(cr);
  cairo_restore(cr);
  return FALSE;
}

// WebKit announces each update it copied into the store, and only those, by asking the view to be
// redrawn where it changed.
void update_announced(GtkWidget* widget, const cairo_region_t* region, void* caller) {
  // (Also while the view is asked which store it paints from: WebKit may first wait there for the
  // page's new picture, after a resize or being shown again.)
  if (!frames || widget != frames->view) return;
  // Asked from one place in WebKit, every frame: the library is looked up for a new caller only.
  static void* webkit_caller = nullptr;
  if (caller != webkit_caller) {
    Dl_info info;
    if (!dladdr(caller, &info) || !info.dli_fname || !std::strstr(info.dli_fname, "libwebkit2gtk")) return;
    webkit_caller = caller;
  }
  frames->announced = true;
  cairo_region_union(frames->since_draw, region);
  if (frames->store) take_out(*frames, region);
}

}  // namespace

void keep_frames_whole(WebKitWebView* view) {
  GtkWidgetClass* type = GTK_WIDGET_GET_CLASS(view);
  if (!webkit_draw) {
    webkit_draw = type->draw;
    type->draw = draw_whole;
  }
  frames = new WholeFrames{GTK_WIDGET(view)};
  g_object_set_data_full(G_OBJECT(view), "tafu-whole-frames", frames, [](gpointer data) {
    if (frames == data) frames = nullptr;
    delete static_cast<WholeFrames*>(data);
  });
}

}  // namespace tafu

// The two calls through which the store and its updates show, seen in passing. The program's own
// definitions take the place of the libraries' for every caller in the process.
extern "C" void cairo_set_source_surface(cairo_t* cr, cairo_surface_t* surface, double x, double y) {
  static auto library = reinterpret_cast<void (*)(cairo_t*, cairo_surface_t*, double, double)>(
      dlsym(RTLD_NEXT, "cairo_set_source_surface"));
  if (cr == tafu::probe) tafu::probed = surface;
  library(cr, surface, x, y);
}

extern "C" void gtk_widget_queue_draw_region(GtkWidget* widget, const cairo_region_t* region) {
  static auto library =
      reinterpret_cast<void (*)(GtkWidget*, const cairo_region_t*)>(dlsym(RTLD_NEXT, "gtk_widget_queue_draw_region"));
  library(widget, region);
  tafu::update_announced(widget, region, __builtin_return_address(0));
}
