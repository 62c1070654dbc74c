#pragma once
// The process environment on Unix: the settings made for the web view's processes, and what the
// programs the host starts for the user get (see child_environment.h).
#include <string>
#include <vector>

namespace tafu {

// Sets `name` to `value` for the web view's processes, unless the environment already names it (a
// choice made there stands, and reaches every program). Call on the UI thread before the web view
// and the service workers start.
void set_for_page_processes(const char* name, const char* value);

// The host's environment as NAME=VALUE entries, without those settings.
std::vector<std::string> environment_for_programs();

}  // namespace tafu
