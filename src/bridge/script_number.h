#pragma once
#include <string>

namespace tafu {

// A number as script text: the shortest decimal that reads back as the same double, never with an
// exponent, with no fractional part when whole (100, -7.5, 333.3333333333333, 0.0000001).
std::string script_number(double value);

}  // namespace tafu
