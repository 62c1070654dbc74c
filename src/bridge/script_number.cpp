#include "bridge/script_number.h"

#include <charconv>
#include <cmath>

namespace tafu {

std::string script_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // also -0: the page needs no signed zero
  // Fixed notation without a precision is the shortest round-trip form; 1e308 needs 310 chars.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

}  // namespace tafu
