#pragma once
// The entry that starts the pet with the desktop, named by the desktop-file id, where the desktop
// keeps such entries (on Unix the XDG autostart folder: platform/posix/xdg_autostart.h). Answers are
// the page's records {enabled, error}: `enabled` is what the desktop holds after the call, `error` a
// Chinese line when a call could not do what was asked.
#include <string>

#include "json.h"

namespace tafu {

struct AutostartPlace {
  std::string folder;      // where the entries are kept; empty when the home folder is unknown
  std::string executable;  // the program the entry starts
};

// Whether the desktop holds our entry, not marked hidden.
Json read_autostart(const AutostartPlace& place);

// Writes the entry (atomically: nothing half-written is ever taken for it) or removes it. Other
// entries are never touched.
Json write_autostart(const AutostartPlace& place, bool enabled);

// The entry's own work, done by the backend's OS layer. Each answers 0 or the system's error number.
bool autostart_entry_present(const AutostartPlace& place);
int remove_autostart_entry(const AutostartPlace& place);
int store_autostart_entry(const AutostartPlace& place);

}  // namespace tafu
