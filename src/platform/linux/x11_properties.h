#pragma once
// Reading window properties with Xlib.
#include <X11/Xlib.h>

#include <vector>

namespace tafu {

// A 32-bit property as a list of numbers; empty when absent, of another type or unreadable.
inline std::vector<unsigned long> numbers_property(Display* display, Window window, Atom property, Atom type,
                                                   long max_items) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(display, window, property, 0, max_items, False, type, &actual_type, &format, &count,
                         &remaining, &data) == Success &&
      actual_type == type && format == 32 && data) {
    // Xlib hands 32-bit items over as longs.
    auto* items = reinterpret_cast<unsigned long*>(data);
    out.assign(items, items + count);
  }
  if (data) XFree(data);
  return out;
}

}  // namespace tafu
