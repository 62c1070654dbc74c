#include "platform/linux/monitors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "platform/linux/x11_properties.h"
#include "screens.h"

namespace tafu {

namespace {

Rect scaled(const GdkRectangle& r, int s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

// The part both share; `a` itself where they do not overlap (a work area is never empty).
Rect intersection(const Rect& a, const Rect& b) {
  int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return a;
  return {left, top, right - left, bottom - top};
}

bool contains_origin(const GdkRectangle& r) { return r.x <= 0 && 0 < r.x + r.width && r.y <= 0 && 0 < r.y + r.height; }

// The reservations of every managed window (docks and panels), from _NET_WM_STRUT_PARTIAL or the
// older _NET_WM_STRUT, which spans whole edges.
std::vector<Strut> docked_struts(GdkDisplay* gdk_display, int desktop_width, int desktop_height) {
  std::vector<Strut> out;
  if (!GDK_IS_X11_DISPLAY(gdk_display)) return out;
  Display* display = gdk_x11_display_get_xdisplay(gdk_display);
  Window root = DefaultRootWindow(display);
  Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  Atom strut_partial = XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False);
  Atom strut_full = XInternAtom(display, "_NET_WM_STRUT", False);
  // A listed window can vanish before it is read.
  gdk_x11_display_error_trap_push(gdk_display);
  for (unsigned long window : numbers_property(display, root, client_list, XA_WINDOW, 4096)) {
    auto v = numbers_property(display, window, strut_partial, XA_CARDINAL, 12);
    Strut s;
    if (v.size() == 12) {
      s = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),  static_cast<int>(v[3]),
           static_cast<int>(v[4]), static_cast<int>(v[5]), static_cast<int>(v[6]),  static_cast<int>(v[7]),
           static_cast<int>(v[8]), static_cast<int>(v[9]), static_cast<int>(v[10]), static_cast<int>(v[11])};
    } else if (v = numbers_property(display, window, strut_full, XA_CARDINAL, 4); v.size() == 4) {
      s = {static_cast<int>(v[0]),
           static_cast<int>(v[1]),
           static_cast<int>(v[2]),
           static_cast<int>(v[3]),
           0,
           desktop_height - 1,
           0,
           desktop_height - 1,
           0,
           desktop_width - 1,
           0,
           desktop_width - 1};
    } else {
      continue;
    }
    out.push_back(s);
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_display);
  return out;
}

// Whether the window manager publishes a work area per monitor (mutter's _GTK_WORKAREAS_D<desktop>),
// which GDK then reports. Otherwise GDK has only EWMH's single _NET_WORKAREA rectangle, which cannot
// describe a bar on one monitor of several: it is right for the primary monitor at best.
bool has_per_monitor_work_areas(GdkDisplay* gdk_display) {
  if (!GDK_IS_X11_DISPLAY(gdk_display)) return false;
  Display* display = gdk_x11_display_get_xdisplay(gdk_display);
  Window root = DefaultRootWindow(display);
  auto desktop = numbers_property(display, root, XInternAtom(display, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 1);
  std::string name = "_GTK_WORKAREAS_D" + std::to_string(desktop.empty() ? 0 : desktop[0]);
  Atom atom = XInternAtom(display, name.c_str(), True);
  return atom != None && !numbers_property(display, root, atom, XA_CARDINAL, 4).empty();
}

// Work areas computed the same way for every monitor of one query: from the window manager's
// per-monitor areas where it publishes them, else from the docks' struts.
class WorkAreas {
 public:
  explicit WorkAreas(GdkDisplay* display) : display_(display), from_gdk_(has_per_monitor_work_areas(display)) {}

  Rect of(GdkMonitor* monitor) {
    int s = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    GdkScreen* screen = gdk_display_get_default_screen(display_);
    if (from_gdk_ || !GDK_IS_X11_SCREEN(screen)) {
      GdkRectangle area;
      gdk_monitor_get_workarea(monitor, &area);
      return scaled(area, s);
    }
    // X measures struts from the edges of the whole desktop, in device pixels.
    Screen* x_screen = gdk_x11_screen_get_xscreen(screen);
    int width = WidthOfScreen(x_screen), height = HeightOfScreen(x_screen);
    if (!struts_) struts_ = docked_struts(display_, width, height);
    Rect area = work_area_within(scaled(geometry, s), width, height, *struts_);
    // With one monitor EWMH's _NET_WORKAREA (what GDK reports) is exact, and it also knows what no X
    // window reserves: under XWayland a compositor's own panels (KWin publishes them there).
    if (gdk_display_get_n_monitors(display_) == 1) {
      GdkRectangle ewmh;
      gdk_monitor_get_workarea(monitor, &ewmh);
      area = intersection(area, scaled(ewmh, s));
    }
    return area;
  }

 private:
  GdkDisplay* display_;
  bool from_gdk_;
  std::optional<std::vector<Strut>> struts_;
};

}  // namespace

std::optional<std::vector<Rect>> monitor_work_areas() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  WorkAreas areas(display);
  std::vector<Rect> out;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
    out.push_back(areas.of(gdk_display_get_monitor(display, i)));
  return out;
}

std::optional<Rect> primary_monitor_work_area() {
  // The primary screen is the one that contains the desktop origin.
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  WorkAreas areas(display);
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    if (contains_origin(geometry)) return areas.of(monitor);
  }
  return std::nullopt;
}

}  // namespace tafu
