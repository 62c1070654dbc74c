#pragma once
// Where the page's origin (the work area's top left corner) lies on the screen, in physical pixels:
// written on the UI thread whenever the host places the work area, read by the watcher threads, which
// convert the cursor and the window in front into page pixels with it. Not the overlay window's own
// corner: that window may cover only the part of the work area around the pet.
#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace tafu {

class SharedOrigin {
 public:
  void store(Point p) {
    packed_.store((std::uint64_t(std::uint32_t(p.x)) << 32) | std::uint32_t(p.y), std::memory_order_release);
  }
  std::optional<Point> load() const {
    std::uint64_t v = packed_.load(std::memory_order_acquire);
    if (v == kUnknown) return std::nullopt;
    return Point{static_cast<std::int32_t>(v >> 32), static_cast<std::int32_t>(v & 0xffffffffu)};
  }

 private:
  // Both halves in one word, so a reader never sees x of one place with y of another.
  static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
  std::atomic<std::uint64_t> packed_{kUnknown};
};

}  // namespace tafu
