#pragma once
// The entry that starts the pet with the desktop: one file, <desktop-file id>.desktop, in the user's
// XDG autostart folder. Answers are the page's records {enabled, error}: `enabled` is what the folder
// holds after the call, `error` a Chinese line when a call could not do what was asked.
#include <string>

#include "json.h"

namespace tafu {

struct AutostartPlace {
  std::string folder;      // the autostart folder; empty when the home folder is unknown
  std::string executable;  // the program the entry starts
};

// $XDG_CONFIG_HOME/autostart, or $HOME/.config/autostart when that is unset or not absolute.
// Empty when neither is usable.
std::string autostart_folder(const char* xdg_config_home, const char* home);

// The `Exec` value that starts `path` with no arguments, quoted and escaped by the desktop entry rules.
std::string desktop_exec_value(const std::string& path);

// The whole entry file for `executable`.
std::string autostart_entry_text(const std::string& executable);

// Whether the folder holds our entry, not marked hidden.
Json read_autostart(const AutostartPlace& place);

// Writes the entry (atomically: a temporary file renamed over it) or removes it. Other entries of the
// folder are never touched.
Json write_autostart(const AutostartPlace& place, bool enabled);

}  // namespace tafu
