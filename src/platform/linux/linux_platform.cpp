#include "platform/linux/linux_platform.h"

#include <X11/Xlib.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app_identity.h"
#include "bridge/hooks.h"
#include "bridge/page_replies.h"
#include "platform/linux/heap_return.h"
#include "platform/linux/input_shape.h"
#include "platform/linux/monitors.h"
#include "platform/linux/paint_area.h"
#include "platform/linux/pointer_leaves.h"
#include "platform/linux/web_view.h"
#include "ui_thread.h"

namespace tafu {

namespace {

gboolean run_turn(gpointer data) {
  return static_cast<TurnQueue*>(data)->run_turn() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// A watched window can vanish between two X calls: such errors must not end the program.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Without a compositing manager the transparent window would paint the screen black: wait briefly
// for one to appear, then give up rather than cover the desktop.
bool wait_for_compositor(GdkScreen* screen) {
  for (int waited_ms = 0; !gdk_screen_is_composited(screen); waited_ms += 50) {
    if (waited_ms >= 3000) return false;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(50 * 1000);
  }
  return true;
}

// Whether the Wayland compositor offers the layer-shell protocol, asked before GTK picks its backend
// (it cannot change it afterwards).
bool compositor_offers_layer_shell() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  bool offered = false;
  static const wl_registry_listener listener = {
      [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (std::string_view(interface) == "zwlr_layer_shell_v1") *static_cast<bool*>(data) = true;
      },
      [](void*, wl_registry*, uint32_t) {},
  };
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &offered);
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return offered;
}

}  // namespace

VoidResult LinuxPlatform::start(int& argc, char**& argv) {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  wayland_session_ = wayland && *wayland;
  // On Wayland the window is a layer-shell overlay where the compositor offers that: XWayland does not
  // pass an X window's input shape on to the compositor, so clicks beside the pet would never reach the
  // windows underneath, and an ordinary Wayland window can neither place itself nor stay above. Elsewhere
  // (or with GDK_BACKEND=x11) it is an X11 window, through XWayland on Wayland.
  const char* backend = std::getenv("GDK_BACKEND");
  layer_shell_ =
      wayland_session_ && !(backend && std::string_view(backend) == "x11") && compositor_offers_layer_shell();
  // A layer surface routes the pointer by its input region, and so does an X server by an X window's
  // input shape; Wayland compositors ignore that shape of XWayland windows (mutter, KWin), so there the
  // window covers only what the page shows. On X11 a window moved under the compositor shows its former
  // frame at its new place for a moment, so there it keeps covering the work area.
  window_follows_ = wayland_session_ && !layer_shell_;
  if (layer_shell_)
    std::fprintf(stderr, "Tafu pet: running on Wayland; the eyes follow the cursor only over the pet\n");
  else if (wayland_session_)
    std::fprintf(stderr, "Tafu pet: running through XWayland; the window covers only the pet and what is open\n");
  mark_ui_thread();
  gdk_set_allowed_backends(layer_shell_ ? "wayland" : "x11");
  XInitThreads();  // the watcher threads open their own connections
  XSetErrorHandler(ignore_x_error);
  // The window's WM_CLASS (and Wayland app id) is the desktop-file id, so that menus and docks tie
  // the window to the menu entry whatever the program file is called.
  g_set_prgname(kDesktopFileId);
  if (!gtk_init_check(&argc, &argv)) return Error{"cannot open the display"};
  gdk_set_program_class(kDesktopFileId);  // after GTK's start, which sets its own
  if (!wait_for_compositor(gdk_screen_get_default()))
    return Error{"no compositing manager is running, so the window cannot be transparent"};
  return Ok{};
}

LinuxPlatform::~LinuxPlatform() {
  replies_.release_all();  // before the web view they belong to
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

VoidResult LinuxPlatform::create_window(CommandSink on_command) {
  on_command_ = std::move(on_command);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  window_ = GTK_WINDOW(window);
  g_object_set_data(G_OBJECT(window), "label", const_cast<char*>(kWindowLabel));
  gtk_window_set_title(window_, kWindowTitle);
  GdkScreen* screen = gtk_widget_get_screen(window);
  GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
  if (!rgba) return Error{"the display offers no transparent (32-bit RGBA) visual"};
  gtk_widget_set_visual(window, rgba);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_resizable(window_, FALSE);
  gtk_window_set_skip_taskbar_hint(window_, TRUE);
  gtk_window_set_skip_pager_hint(window_, TRUE);
  gtk_window_set_keep_above(window_, TRUE);
  gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_default_size(window_, kInitialWidth, kInitialHeight);
  gtk_window_set_icon_name(window_, kPackageName);
  // The compositor sizes a layer surface: the web view and the page's work area follow. The page's
  // pointer events there are the surface's own, so the area lies at 0, 0.
  if (layer_shell_)
    layer_surface_ = std::make_unique<LayerSurface>(window_, [this](int width, int height) {
      if (paint_area_) paint_area_->window_resized(width, height);
      work_area_ = Rect{0, 0, width, height};
      work_area_changed();
    });

  // Closing the only window ends the program with status 0.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* platform = static_cast<LinuxPlatform*>(self);
                     platform->window_ = nullptr;
                     platform->quit(0);
                   }),
                   this);
  // Re-apply after map: the window manager copies the input shape to its frame only on ShapeNotify.
  g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<LinuxPlatform*>(self)->apply_input_shape();
                     return FALSE;
                   }),
                   this);

  // The page's rectangles are clipped to the window: clip them again once its size changes.
  g_signal_connect(window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent* event, gpointer self) -> gboolean {
                     auto* platform = static_cast<LinuxPlatform*>(self);
                     const GdkEventConfigure& c = event->configure;
                     if (c.width != platform->shaped_size_.x || c.height != platform->shaped_size_.y)
                       platform->apply_input_shape();
                     return FALSE;
                   }),
                   this);

  web_view_ = create_web_view(*this);
  if (wayland_session_) tell_view_of_pointer_leaves(GTK_WIDGET(web_view_));
  paint_area_ = std::make_unique<PaintArea>(window_, web_view_, window_follows_, [this] { apply_input_shape(); });
  webkit_web_view_load_uri(web_view_, kStartPage);
  apply_input_shape();
  // The window itself is shown once placed (show_window).
  gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window)));
  return Ok{};
}

int LinuxPlatform::run() {
  running_ = true;
  guint heap_return = return_free_heap_pages_regularly();
  gtk_main();
  g_source_remove(heap_return);
  running_ = false;
  return exit_status_;
}

std::int64_t LinuxPlatform::process_id() const { return getpid(); }

// Behind input, redraws and the web view's own messages, so a burst of posted work never starves them.
void LinuxPlatform::post_to_main(std::function<void()> fn) {
  if (posted_.push(std::move(fn))) g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_turn, &posted_, nullptr);
}

void LinuxPlatform::quit(int status) {
  exit_status_ = status;
  if (running_ && gtk_main_level() > 0) gtk_main_quit();
}

void LinuxPlatform::set_click_through(bool pass_through) {
  input_mode_ = pass_through ? InputMode::kNone : InputMode::kWhole;
  input_rects_.clear();
  apply_input_shape();
}

void LinuxPlatform::set_input_region(const std::vector<Rect>& rects) {
  input_mode_ = InputMode::kRegion;
  input_rects_ = rects;
  apply_input_shape();
}

void LinuxPlatform::set_paint_area(std::optional<Rect> area) {
  if (paint_area_) paint_area_->set(area);
}

void LinuxPlatform::apply_input_shape() {
  if (!window_) return;
  // No region takes input everywhere; an empty one passes every click through. Changing the shape
  // neither activates, moves nor restacks the window.
  if (input_mode_ == InputMode::kWhole) {
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), nullptr);
    return;
  }
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  shaped_size_ = {width, height};
  // The page's rectangles are in the work area's coordinates; a following window lies at its area.
  Point offset;
  if (window_follows_paint_area()) {
    const Rect& area = paint_area_->placed();
    offset = {area.x, area.y};
    width = area.width;
    height = area.height;
  }
  cairo_region_t* region = input_region(input_rects_, offset, width, height);
  gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), region);
  cairo_region_destroy(region);
}

double LinuxPlatform::scale_factor() { return window_ ? gtk_widget_get_scale_factor(GTK_WIDGET(window_)) : 1.0; }

bool LinuxPlatform::move_window(Point p) {
  if (!window_) return false;
  double s = scale_factor();
  int x = static_cast<int>(std::lround(p.x / s)), y = static_cast<int>(std::lround(p.y / s));
  if (layer_surface_) return layer_surface_->move_to_output_at({x, y});  // it covers the output's work area
  if (window_follows_paint_area())
    paint_area_->world_moved({x, y});
  else
    gtk_window_move(window_, x, y);
  Rect area = work_area_.value_or(Rect{});
  work_area_ = Rect{x, y, area.width, area.height};
  page_origin_->store(p);
  work_area_changed();
  return true;
}

bool LinuxPlatform::resize_window(int width, int height) {
  if (!window_ || width <= 0 || height <= 0) return false;
  if (layer_surface_) return true;  // the compositor gives it the work area's size
  double s = scale_factor();
  int w = static_cast<int>(std::lround(width / s)), h = static_cast<int>(std::lround(height / s));
  if (paint_area_) paint_area_->window_resized(w, h);
  Rect area = work_area_.value_or(Rect{});
  work_area_ = Rect{area.x, area.y, w, h};
  work_area_changed();
  // A following window takes its size from its paint area.
  if (window_follows_paint_area()) return true;
  // A window that is not resizable keeps its size request as its minimum, and its content's: set all.
  gtk_widget_set_size_request(GTK_WIDGET(window_), w, h);
  gtk_window_resize(window_, w, h);
  return true;
}

// The page hears of every new place or size of its world; a page loaded later asks (platform_info).
void LinuxPlatform::work_area_changed() {
  if (auto area = page_work_area()) evaluate_script(work_area_script(*area));
}

std::optional<Rect> LinuxPlatform::page_work_area() {
  if (!work_area_ || work_area_->width <= 0 || work_area_->height <= 0) return std::nullopt;
  return work_area_;
}

std::string LinuxPlatform::window_path() {
  return layer_shell_ ? "layer-shell" : wayland_session_ ? "xwayland" : "x11";
}

std::optional<Point> LinuxPlatform::window_position() {
  if (!window_) return std::nullopt;
  if (auto origin = page_origin_->load(); origin && window_follows_paint_area()) return origin;
  int x = 0, y = 0;
  if (layer_surface_) {
    auto origin = layer_surface_->output_origin();  // a layer surface cannot learn its place
    if (!origin) return std::nullopt;
    x = origin->x, y = origin->y;
  } else {
    gtk_window_get_position(window_, &x, &y);
  }
  double s = scale_factor();
  return Point{static_cast<int>(std::lround(x * s)), static_cast<int>(std::lround(y * s))};
}

void LinuxPlatform::set_keyboard_wanted(bool wanted) {
  if (layer_surface_) layer_surface_->set_keyboard_wanted(wanted);
}

void LinuxPlatform::show_window() {
  if (window_) gtk_widget_show(GTK_WIDGET(window_));
}

void LinuxPlatform::hide_window() {
  if (window_) gtk_widget_hide(GTK_WIDGET(window_));
}

std::string LinuxPlatform::desktop_session() { return wayland_session_ ? "wayland" : "x11"; }

std::optional<std::vector<Rect>> LinuxPlatform::screen_work_areas() { return monitor_work_areas(); }

std::optional<Rect> LinuxPlatform::primary_work_area() { return primary_monitor_work_area(); }

void LinuxPlatform::evaluate_script(const std::string& script) {
  require_ui_thread("running script in the page");
  if (!web_view_ || !page_ready_) return;
  webkit_web_view_evaluate_javascript(web_view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

namespace {

// The web view's reply to one page message, with the context its answer is made in.
class WebKitPageReply : public PageReply {
 public:
  WebKitPageReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~WebKitPageReply() override {
    require_ui_thread("releasing the web view's reply");
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  WebKitPageReply(const WebKitPageReply&) = delete;
  WebKitPageReply& operator=(const WebKitPageReply&) = delete;

  void answer(const std::string& envelope) override {
    require_ui_thread("answering the web view's reply");
    JSCValue* value = jsc_value_new_string(context_, envelope.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

}  // namespace

void LinuxPlatform::handle_bridge_message(const std::string& json, WebKitScriptMessageReply* reply,
                                          JSCContext* context) {
  require_ui_thread("taking a page message");
  // Sending an answer costs more than the rest of a message: even one made at once goes out in a
  // later turn (the replies post it), so a page posting thousands of messages does not hold the UI
  // thread for all of them.
  on_command_(json, replies_.keep(std::make_unique<WebKitPageReply>(reply, context)));
}

}  // namespace tafu
