#pragma once
// What the watcher threads read from the desktop, and their clock. Each thread makes its own probe
// on its own thread (on X11 each holds its own display connection); tests use a fake desktop.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>

#include "platform/platform.h"

namespace tafu {

// Where the page's origin is and how page pixels relate to physical ones.
struct OverlayPlacement {
  Point origin;  // the overlay window's top-left corner, physical pixels
  double scale = 1.0;
};

class OverlayProbe {
 public:
  virtual ~OverlayProbe() = default;
  // nullopt when the position or the scale factor cannot be read.
  virtual std::optional<OverlayPlacement> overlay() = 0;
};

struct PointerSample {
  Point position;            // physical pixels, desktop coordinates
  bool button_held = false;  // the left or the right button is down
};

// Why a wait for desktop events ended.
enum class Wake { kEvent, kTimeout, kStop };

class PointerProbe : public OverlayProbe {
 public:
  // nullopt when the cursor cannot be read.
  virtual std::optional<PointerSample> pointer() = 0;
  // Whether wait_for_motion() tells of pointer motion; a probe that cannot is polled instead.
  virtual bool reports_motion() const { return false; }
  // Blocks until the pointer moved (kEvent), `timeout` passed (kTimeout) or `stop` is requested
  // (kStop). Warps of the pointer (XWarpPointer, as some programs and tools do) report no motion: the
  // timeout is when the watcher looks anyway.
  virtual Wake wait_for_motion(std::chrono::milliseconds, std::stop_token) { return Wake::kStop; }
};

class KeyProbe {
 public:
  virtual ~KeyProbe() = default;
  // Whether a typing key (Backspace, Enter, Space, a top-row digit, a letter) was pressed since the
  // previous call; the call clears it. Which key it was is never kept.
  virtual bool take_key_pressed() = 0;
  // Reads and drops whatever arrived since the previous call, so that nothing piles up unread
  // while no one is to be told of keys.
  virtual void drop_keys() = 0;
  // Whether wait_for_key() tells of typing; a probe that cannot is polled instead.
  virtual bool reports_keys() const { return false; }
  // Blocks until a typing key went down (kEvent; take_key_pressed() then answers true) or `stop` is
  // requested (kStop).
  virtual Wake wait_for_key(std::stop_token) { return Wake::kStop; }
};

struct ForegroundWindow {
  std::int64_t pid = 0;       // the owning process; 0 when unknown
  std::optional<Rect> outer;  // with the frame, physical pixels; nullopt when it cannot be read
  bool shown = true;          // false when minimized or otherwise not on screen
};

class ForegroundProbe : public OverlayProbe {
 public:
  // nullopt when no window is in front.
  virtual std::optional<ForegroundWindow> foreground() = 0;
  // Whether wait_for_change() tells of changes; a probe that cannot is polled instead.
  virtual bool reports_changes() const { return false; }
  // Blocks until another window came to the front or the one in front (as of the last foreground()
  // call) moved, changed size or was minimized (kEvent), `timeout` passed, or `stop` is requested.
  virtual Wake wait_for_change(std::chrono::milliseconds, std::stop_token) { return Wake::kStop; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Waits `period`, or less once `stop` is requested; false when stop has been requested.
  virtual bool sleep_for(std::chrono::milliseconds period, std::stop_token stop) = 0;
};

}  // namespace tafu
