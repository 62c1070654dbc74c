#pragma once
// GTK's own options (--display, --gtk-debug, --g-fatal-warnings, ...), which the command line leaves
// for GTK to take.
#include <string_view>

namespace tafu {

// How many arguments the toolkit's option at `arg` spans (1, or 2 with a value given as the next
// argument); 0: not the toolkit's. All of them but --g-fatal-warnings take a value, given after '='
// or as the next argument.
inline int toolkit_option_span(std::string_view arg) {
  bool toolkit =
      arg.starts_with("--g") || arg.starts_with("--display") || arg.starts_with("--class") || arg.starts_with("--name");
  if (!toolkit) return 0;
  return arg != "--g-fatal-warnings" && arg.find('=') == std::string_view::npos ? 2 : 1;
}

}  // namespace tafu
