#pragma once
// The autostart entry on Unix desktops: <desktop-file id>.desktop in the user's XDG autostart
// folder. It implements the entry's work declared in services/autostart.h.
#include <string>

namespace tafu {

// $XDG_CONFIG_HOME/autostart, or $HOME/.config/autostart when that is unset or not absolute.
// Empty when neither is usable.
std::string autostart_folder(const char* xdg_config_home, const char* home);

// The `Exec` value that starts `path` with no arguments, quoted and escaped by the desktop entry rules.
std::string desktop_exec_value(const std::string& path);

// The whole entry file for `executable`.
std::string autostart_entry_text(const std::string& executable);

}  // namespace tafu
