#include "platform/linux/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XRes.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <pthread.h>

#include <array>
#include <vector>

#include "platform/linux/linux_platform.h"
#include "platform/linux/x11_frame.h"
#include "platform/linux/x11_keys.h"
#include "platform/linux/x11_properties.h"

namespace tafu {

namespace {

// One display connection, owned by the probe that opened it. Errors on it (a watched window that
// vanished) go to the program's non-fatal handler and show up as failed calls.
class Connection {
 public:
  Connection() : display_(XOpenDisplay(nullptr)) {}
  ~Connection() {
    if (display_) XCloseDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

 private:
  Display* display_;
};

std::optional<OverlayPlacement> read_overlay(const Connection& x, const OverlayHandle& overlay) {
  if (!overlay.window) return std::nullopt;
  int left = 0, top = 0;
  Window child = None;
  if (!XTranslateCoordinates(x.get(), overlay.window, x.root(), 0, 0, &left, &top, &child)) return std::nullopt;
  return OverlayPlacement{{left, top}, static_cast<double>(overlay.scale->load())};
}

class X11PointerProbe : public PointerProbe {
 public:
  explicit X11PointerProbe(OverlayHandle overlay) : overlay_(std::move(overlay)) {}
  bool ok() const { return x_.get() != nullptr; }

  std::optional<PointerSample> pointer() override {
    Window root = None, child = None;
    int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(x_.get(), x_.root(), &root, &child, &root_x, &root_y, &window_x, &window_y, &mask))
      return std::nullopt;  // the pointer is on another screen
    return PointerSample{{root_x, root_y}, (mask & (Button1Mask | Button3Mask)) != 0};
  }
  std::optional<OverlayPlacement> overlay() override { return read_overlay(x_, overlay_); }

 private:
  Connection x_;
  OverlayHandle overlay_;
};

// XInput 2 raw key presses on the root window reach every client that selects them, whichever
// application has the focus; polling the keymap would only see keys held at that instant.
class X11KeyProbe : public KeyProbe {
 public:
  X11KeyProbe() {
    if (!x_.get()) return;
    int event = 0, error = 0;
    if (!XQueryExtension(x_.get(), "XInputExtension", &xi_opcode_, &event, &error)) return;
    int major = 2, minor = 2;
    if (XIQueryVersion(x_.get(), &major, &minor) != Success) return;
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
    if (XISelectEvents(x_.get(), x_.root(), &mask, 1) != Success) return;
    read_keymap();
    XFlush(x_.get());
    selected_ = true;
  }
  bool ok() const { return selected_; }

  bool take_key_pressed() override { return read_events(); }
  // The server queues every selected event for this connection until it is read.
  void drop_keys() override { read_events(); }

 private:
  // Reads every event that has arrived; whether a typing key went down among them.
  bool read_events() {
    bool pressed = false;
    Display* display = x_.get();
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        read_keymap();
        continue;
      }
      XGenericEventCookie* cookie = &event.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != xi_opcode_ || !XGetEventData(display, cookie)) continue;
      if (cookie->evtype == XI_RawKeyPress) {
        int keycode = static_cast<XIRawEvent*>(cookie->data)->detail;
        // Only whether a typing key went down is kept, never which one.
        if (keycode >= 0 && keycode < static_cast<int>(typing_.size()) && typing_[keycode]) pressed = true;
      }
      XFreeEventData(display, cookie);
    }
    return pressed;
  }

  // Marks the keycodes that carry a typing symbol in the first two groups, unshifted or shifted.
  void read_keymap() {
    typing_.fill(false);
    int min_keycode = 0, max_keycode = 0, per_keycode = 0;
    XDisplayKeycodes(x_.get(), &min_keycode, &max_keycode);
    KeySym* symbols =
        XGetKeyboardMapping(x_.get(), static_cast<KeyCode>(min_keycode), max_keycode - min_keycode + 1, &per_keycode);
    if (!symbols) return;
    for (int keycode = min_keycode; keycode <= max_keycode && keycode < static_cast<int>(typing_.size()); ++keycode)
      for (int i = 0; i < per_keycode && i < 4; ++i)
        if (is_typing_keysym(symbols[(keycode - min_keycode) * per_keycode + i])) typing_[keycode] = true;
    XFree(symbols);
  }

  Connection x_;
  int xi_opcode_ = 0;
  bool selected_ = false;
  std::array<bool, 256> typing_{};
};

class X11ForegroundProbe : public ForegroundProbe {
 public:
  explicit X11ForegroundProbe(OverlayHandle overlay) : overlay_(std::move(overlay)) {
    if (!x_.get()) return;
    Display* d = x_.get();
    active_window_ = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    wm_pid_ = XInternAtom(d, "_NET_WM_PID", False);
    frame_extents_ = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    gtk_frame_extents_ = XInternAtom(d, "_GTK_FRAME_EXTENTS", False);
    wm_state_ = XInternAtom(d, "_NET_WM_STATE", False);
    state_hidden_ = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
    int event = 0, error = 0;
    has_xres_ = XResQueryExtension(d, &event, &error);
  }
  bool ok() const { return x_.get() != nullptr; }

  // Six round trips while the same window stays in front, which is most of the time.
  std::optional<ForegroundWindow> foreground() override {
    Display* d = x_.get();
    auto active = numbers_property(d, x_.root(), active_window_, XA_WINDOW, 1);
    if (active.empty() || active[0] == None) return std::nullopt;
    Window window = active[0];
    // A window's owner never changes: look it up once while it stays in front.
    if (window != owner_of_) owner_of_ = window, owner_ = owner_pid(window);
    ForegroundWindow out;
    out.pid = owner_;
    Window root = None, child = None;
    int x = 0, y = 0, left = 0, top = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, window, &root, &x, &y, &width, &height, &border, &depth) ||
        !XTranslateCoordinates(d, window, x_.root(), 0, 0, &left, &top, &child))
      return out;
    // Minimized windows are hidden (EWMH); the manager that names the active window follows EWMH.
    out.shown = !has_state(window, state_hidden_);
    int b = static_cast<int>(border);
    Rect client{left - b, top - b, static_cast<int>(width) + 2 * b, static_cast<int>(height) + 2 * b};
    out.outer = visible_frame(client, numbers_property(d, window, frame_extents_, XA_CARDINAL, 4),
                              numbers_property(d, window, gtk_frame_extents_, XA_CARDINAL, 4));
    return out;
  }
  std::optional<OverlayPlacement> overlay() override { return read_overlay(x_, overlay_); }

 private:
  // _NET_WM_PID as the client states it, else the X server's record of the client's process.
  std::int64_t owner_pid(Window window) {
    auto pid = numbers_property(x_.get(), window, wm_pid_, XA_CARDINAL, 1);
    if (!pid.empty() && pid[0] > 0) return static_cast<std::int64_t>(pid[0]);
    if (!has_xres_) return 0;
    XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    std::int64_t found = 0;
    if (XResQueryClientIds(x_.get(), 1, &spec, &count, &values) == Success) {
      for (long i = 0; i < count; ++i) {
        pid_t p = XResGetClientPid(&values[i]);
        if (p > 0) found = p;
      }
      XResClientIdsDestroy(count, values);
    }
    return found;
  }

  bool has_state(Window window, Atom state) {
    for (unsigned long atom : numbers_property(x_.get(), window, wm_state_, XA_ATOM, 32))
      if (atom == state) return true;
    return false;
  }

  Connection x_;
  OverlayHandle overlay_;
  Atom active_window_ = None, wm_pid_ = None, frame_extents_ = None, gtk_frame_extents_ = None, wm_state_ = None,
       state_hidden_ = None;
  bool has_xres_ = false;
  Window owner_of_ = None;
  std::int64_t owner_ = 0;
};

// Runs on the watcher's thread: names it (for top and /proc) and hands over a working probe.
template <typename Probe, typename Made>
std::unique_ptr<Probe> if_ok(const char* thread_name, std::unique_ptr<Made> probe) {
  pthread_setname_np(pthread_self(), thread_name);
  if (!probe->ok()) return nullptr;
  return probe;
}

}  // namespace

OverlayHandle overlay_handle(LinuxPlatform& platform) {
  OverlayHandle handle;
  GtkWidget* widget = platform.window() ? GTK_WIDGET(platform.window()) : nullptr;
  GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!window || !GDK_IS_X11_WINDOW(window)) return handle;
  handle.window = GDK_WINDOW_XID(window);
  handle.scale->store(gtk_widget_get_scale_factor(widget));
  auto* cell = new std::shared_ptr<std::atomic<int>>(handle.scale);
  g_signal_connect_data(
      widget, "notify::scale-factor", G_CALLBACK(+[](GtkWidget* w, GParamSpec*, gpointer data) {
        (*static_cast<std::shared_ptr<std::atomic<int>>*>(data))->store(gtk_widget_get_scale_factor(w));
      }),
      cell, +[](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<std::atomic<int>>*>(data); },
      GConnectFlags(0));
  return handle;
}

DesktopProbes x11_desktop_probes(OverlayHandle overlay) {
  return {
      [overlay] { return if_ok<PointerProbe>("tafu-hit-test", std::make_unique<X11PointerProbe>(overlay)); },
      [overlay] { return if_ok<ForegroundProbe>("tafu-foreground", std::make_unique<X11ForegroundProbe>(overlay)); },
      [] { return if_ok<KeyProbe>("tafu-keys", std::make_unique<X11KeyProbe>()); },
  };
}

}  // namespace tafu
