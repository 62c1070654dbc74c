#include "platform/linux/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XRes.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>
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

// Waits on a display connection for `take` to accept one of its events, for `timeout` at most (-1:
// without end), or until `stop` is requested. `take` sees every event read meanwhile; the events of a
// burst are all read before the answer, so that one cycle answers for all of them.
template <typename Take>
Wake wait_for_events(Display* display, std::stop_token stop, int timeout_ms, Take take) {
  // An eventfd the stop request writes to wakes the poll below at once.
  struct Stopper {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~Stopper() {
      if (fd >= 0) close(fd);
    }
  } stopper;
  if (stopper.fd < 0) return Wake::kStop;
  std::stop_callback on_stop(stop, [fd = stopper.fd] {
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(fd, &one, sizeof one);
  });
  bool taken = false;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (take(event)) taken = true;
    }
    if (stop.stop_requested()) return Wake::kStop;
    if (taken) return Wake::kEvent;
    std::array<pollfd, 2> fds{{{ConnectionNumber(display), POLLIN, 0}, {stopper.fd, POLLIN, 0}}};
    int ready = poll(fds.data(), fds.size(), timeout_ms);
    if (ready == 0) return Wake::kTimeout;
    if (ready < 0 && errno != EINTR) return Wake::kStop;
    if (fds[0].revents & (POLLERR | POLLHUP)) return Wake::kStop;  // the display is gone
  }
}

std::optional<OverlayPlacement> read_overlay(const Connection& x, const OverlayHandle& overlay) {
  if (!overlay.window) return std::nullopt;
  double scale = overlay.scale->load();
  if (auto origin = overlay.page_origin ? overlay.page_origin->load() : std::nullopt)
    return OverlayPlacement{*origin, scale};
  int left = 0, top = 0;
  Window child = None;
  if (!XTranslateCoordinates(x.get(), overlay.window, x.root(), 0, 0, &left, &top, &child)) return std::nullopt;
  return OverlayPlacement{{left, top}, scale};
}

// Selects one XInput 2 raw event on the root window of `x`; `opcode` gets the extension's opcode.
// False where the server has no XInput 2.2.
bool select_raw_events(Connection& x, int raw_event, int& opcode) {
  int event = 0, error = 0;
  if (!XQueryExtension(x.get(), "XInputExtension", &opcode, &event, &error)) return false;
  int major = 2, minor = 2;
  if (XIQueryVersion(x.get(), &major, &minor) != Success) return false;
  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
  XISetMask(bits.data(), raw_event);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
  return XISelectEvents(x.get(), x.root(), &mask, 1) == Success;
}

// XInput 2 raw motion on the root window reaches this client wherever the pointer is and whoever
// holds a grab, so the watcher sleeps while the cursor rests instead of asking the server 20 times a
// second (only a few slow looks remain, for warps, which make no raw motion); without XInput 2 it is
// polled.
class X11PointerProbe : public PointerProbe {
 public:
  explicit X11PointerProbe(OverlayHandle overlay) : overlay_(std::move(overlay)) {
    if (!x_.get()) return;
    if (!select_raw_events(x_, XI_RawMotion, xi_opcode_)) return;
    XFlush(x_.get());
    events_ = true;
  }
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

  bool reports_motion() const override { return events_; }
  Wake wait_for_motion(std::chrono::milliseconds timeout, std::stop_token stop) override {
    Display* display = x_.get();
    // Raw events carry no position (the cycle asks for it once); their data need not be read.
    return wait_for_events(display, stop, static_cast<int>(timeout.count()), [this](XEvent& event) {
      return event.xcookie.type == GenericEvent && event.xcookie.extension == xi_opcode_ &&
             event.xcookie.evtype == XI_RawMotion;
    });
  }

 private:
  Connection x_;
  OverlayHandle overlay_;
  int xi_opcode_ = 0;
  bool events_ = false;
};

// XInput 2 raw key presses on the root window reach every client that selects them, whichever
// application has the focus; polling the keymap would only see keys held at that instant.
class X11KeyProbe : public KeyProbe {
 public:
  X11KeyProbe() {
    if (!x_.get()) return;
    if (!select_raw_events(x_, XI_RawKeyPress, xi_opcode_)) return;
    read_keymap();
    XFlush(x_.get());
    selected_ = true;
  }
  bool ok() const { return selected_; }

  bool take_key_pressed() override { return read_events() | std::exchange(pressed_, false); }
  // The server queues every selected event for this connection until it is read.
  void drop_keys() override {
    read_events();
    pressed_ = false;
  }

  bool reports_keys() const override { return true; }
  Wake wait_for_key(std::stop_token stop) override {
    Wake wake = wait_for_events(x_.get(), stop, -1, [this](XEvent& event) { return take(event); });
    if (wake == Wake::kEvent) pressed_ = true;
    return wake;
  }

 private:
  // Reads every event that has arrived; whether a typing key went down among them.
  bool read_events() {
    bool pressed = false;
    Display* display = x_.get();
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (take(event)) pressed = true;
    }
    return pressed;
  }

  // Whether the event is a typing key going down; follows keyboard mapping changes.
  bool take(XEvent& event) {
    Display* display = x_.get();
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      read_keymap();
      return false;
    }
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != xi_opcode_ || !XGetEventData(display, cookie))
      return false;
    bool pressed = false;
    if (cookie->evtype == XI_RawKeyPress) {
      int keycode = static_cast<XIRawEvent*>(cookie->data)->detail;
      // Only whether a typing key went down is kept, never which one.
      pressed = keycode >= 0 && keycode < static_cast<int>(typing_.size()) && typing_[keycode];
    }
    XFreeEventData(display, cookie);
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
  bool pressed_ = false;  // a typing key seen while waiting, not yet taken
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
    // The window manager names the window in front on the root window.
    XSelectInput(d, x_.root(), PropertyChangeMask);
    XFlush(d);
  }
  bool ok() const { return x_.get() != nullptr; }

  bool reports_changes() const override { return true; }
  Wake wait_for_change(std::chrono::milliseconds timeout, std::stop_token stop) override {
    return wait_for_events(x_.get(), stop, static_cast<int>(timeout.count()), [this](const XEvent& event) {
      if (event.type == PropertyNotify) {
        Atom atom = event.xproperty.atom;
        if (event.xproperty.window == x_.root()) return atom == active_window_;
        return atom == wm_state_ || atom == frame_extents_ || atom == gtk_frame_extents_;
      }
      // Moves and resizes of the window or its frame, minimizing, closing.
      return event.type == ConfigureNotify || event.type == MapNotify || event.type == UnmapNotify ||
             event.type == DestroyNotify || event.type == ReparentNotify;
    });
  }

  // Six round trips while the same window stays in front; asked only when something changed.
  std::optional<ForegroundWindow> foreground() override {
    Display* d = x_.get();
    auto active = numbers_property(d, x_.root(), active_window_, XA_WINDOW, 1);
    if (active.empty() || active[0] == None) return std::nullopt;
    Window window = active[0];
    // A window's owner never changes: look it up once while it stays in front, and from then on hear
    // of its moves.
    if (window != owner_of_) {
      owner_of_ = window, owner_ = owner_pid(window);
      watch(window);
    }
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

  // Hears of the window's moves, size, state and frame (its manager moves the frame, not the window),
  // and of nothing from the one before.
  void watch(Window window) {
    Display* d = x_.get();
    for (Window old : watched_)
      if (old != None) XSelectInput(d, old, NoEventMask);
    watched_ = {window, top_level(window)};
    XSelectInput(d, watched_[0], StructureNotifyMask | PropertyChangeMask);
    if (watched_[1] != watched_[0] && watched_[1] != None) XSelectInput(d, watched_[1], StructureNotifyMask);
  }

  // The root window's child that holds `window`: its frame, or itself when it has none.
  Window top_level(Window window) {
    Display* d = x_.get();
    for (int depth = 0; depth < 16; ++depth) {
      Window root = None, parent = None, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(d, window, &root, &parent, &children, &count)) return None;
      if (children) XFree(children);
      if (parent == root || parent == None) return window;
      window = parent;
    }
    return None;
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
  std::array<Window, 2> watched_{None, None};  // the window in front and its frame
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
  handle.page_origin = platform.page_origin();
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
