#include "platform/linux/paint_area.h"

#include <algorithm>
#include <cmath>

namespace tafu {

namespace {

// Larger than any frame the web view makes: the clip under which it paints all of its frame.
constexpr double kAnyFrame = 1 << 15;

Rect clipped(const Rect& r, Point size) {
  int left = std::clamp(r.x, 0, size.x), top = std::clamp(r.y, 0, size.y);
  int right = std::clamp(r.x + r.width, 0, size.x), bottom = std::clamp(r.y + r.height, 0, size.y);
  return {left, top, right - left, bottom - top};
}

// The web view's container. It asks the window for no room: the window's size is the host's to set,
// and the web view's natural size (the size it last had) would otherwise hold the window at that size.
struct TafuStage {
  GtkFixed parent;
};
struct TafuStageClass {
  GtkFixedClass parent;
};
G_DEFINE_TYPE(TafuStage, tafu_stage, GTK_TYPE_FIXED)

void ask_for_no_room(GtkWidget*, int* minimum, int* natural) { *minimum = *natural = 0; }

void tafu_stage_class_init(TafuStageClass* type) {
  GTK_WIDGET_CLASS(type)->get_preferred_width = ask_for_no_room;
  GTK_WIDGET_CLASS(type)->get_preferred_height = ask_for_no_room;
}

void tafu_stage_init(TafuStage*) {}

// A frame's painted extent rounds outwards by up to a pixel.
bool same_size(double measured, int size) { return std::abs(measured - size) <= 1; }

}  // namespace

PaintArea::PaintArea(GtkWindow* window, WebKitWebView* view, bool window_follows, std::function<void()> placed)
    : window_(window),
      stage_(GTK_WIDGET(g_object_new(tafu_stage_get_type(), nullptr))),
      view_(GTK_WIDGET(view)),
      follows_(window_follows),
      on_placed_(std::move(placed)) {
  gtk_container_add(GTK_CONTAINER(window), stage_);
  gtk_fixed_put(GTK_FIXED(stage_), view_, 0, 0);
  g_signal_connect(view_, "draw", G_CALLBACK(draw), this);
  int width = 0, height = 0;
  gtk_window_get_default_size(window, &width, &height);
  window_resized(width, height);
}

void PaintArea::set(std::optional<Rect> area) {
  requested_ = area;
  place(area ? clipped(*area, window_size_) : Rect{0, 0, window_size_.x, window_size_.y});
}

void PaintArea::window_resized(int width, int height) {
  if (width <= 0 || height <= 0) return;
  // An area of the former window means nothing in one of another size: the page gets the whole
  // window, learns its size from it, and asks again.
  if (width != window_size_.x || height != window_size_.y) requested_.reset();
  window_size_ = {width, height};
  set(requested_);
}

void PaintArea::world_moved(Point origin) {
  if (origin == world_origin_) return;
  world_origin_ = origin;
  if (follows_) gtk_window_move(window_, world_origin_.x + placed_.x, world_origin_.y + placed_.y);
}

void PaintArea::place(const Rect& wanted) {
  // An area wholly outside the window still leaves the page a pixel to lay out in.
  Rect r{wanted.x, wanted.y, std::max(wanted.width, 1), std::max(wanted.height, 1)};
  if (r == placed_) return;
  bool resized = r.width != placed_.width || r.height != placed_.height;
  placed_ = r;
  gtk_widget_set_size_request(view_, r.width, r.height);
  if (follows_) {
    // A window that is not resizable takes its size request as its size. Moved and sized in one
    // request: GTK sends both together when it next lays the window out.
    gtk_widget_set_size_request(GTK_WIDGET(window_), r.width, r.height);
    gtk_window_resize(window_, r.width, r.height);
    gtk_window_move(window_, world_origin_.x + r.x, world_origin_.y + r.y);
  } else {
    gtk_fixed_move(GTK_FIXED(stage_), view_, r.x, r.y);
  }
  if (on_placed_) on_placed_();
  if (!resized) {
    recent_[0].origin = {r.x, r.y};
    return;
  }
  std::move_backward(recent_.begin(), recent_.end() - 1, recent_.end());
  recent_[0] = {r.width, r.height, {r.x, r.y}};
  settled_ = false;
}

std::optional<Point> PaintArea::origin_of_frame(double width, double height) const {
  for (const Placed& p : recent_)
    if (p.width > 0 && same_size(width, p.width) && same_size(height, p.height)) return p.origin;
  return std::nullopt;
}

// The web view draws the last frame the page sent, at its own top left corner. Once the view has
// moved and changed size, the frames already on their way were laid out for the former area and
// would show displaced (a pet flashing in a corner) until the page's next frame arrives. So until a
// frame of the new size is drawn, each frame is recorded, told apart by its size, and drawn where its
// own area was. Moves that keep the size are not told apart: the page makes those in small steps.
gboolean PaintArea::draw(GtkWidget* view, cairo_t* cr, PaintArea* self) {
  if (self->settled_) return FALSE;
  cairo_surface_t* frame = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* recorder = cairo_create(frame);
  cairo_rectangle(recorder, 0, 0, kAnyFrame, kAnyFrame);
  cairo_clip(recorder);
  GTK_WIDGET_GET_CLASS(view)->draw(view, recorder);
  cairo_destroy(recorder);

  double x = 0, y = 0, width = 0, height = 0;
  cairo_recording_surface_ink_extents(frame, &x, &y, &width, &height);
  const Rect& now = self->placed_;
  if (same_size(width, now.width) && same_size(height, now.height)) self->settled_ = true;
  Point origin = self->origin_of_frame(width, height).value_or(Point{now.x, now.y});
  cairo_set_source_surface(cr, frame, origin.x - now.x, origin.y - now.y);
  cairo_paint(cr);
  cairo_surface_destroy(frame);
  return TRUE;
}

}  // namespace tafu
