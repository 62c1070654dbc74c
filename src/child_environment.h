#pragma once
// The web view's own processes inherit the host's environment, which is the only way to hand them
// a setting. Programs the host starts for the user (the browser, the update installer) get the
// environment the host itself was given, without those settings.
#include <string>
#include <vector>

namespace tafu {

// Sets `name` to `value` for the web view's processes, unless the environment already names it (a
// choice made there stands, and reaches every program). Call on the UI thread before the web view
// and the service workers start.
void set_for_page_processes(const char* name, const char* value);

// The names set by set_for_page_processes.
const std::vector<std::string>& page_process_settings();

// The host's environment as NAME=VALUE entries, without those settings.
std::vector<std::string> environment_for_programs();

}  // namespace tafu
