#pragma once
// The web view's own processes inherit the host's environment, which is the only way to hand them
// a setting. Programs the host starts for the user (the browser, the update installer) get the
// environment the host itself was given, without those settings. The backend's OS layer sets and
// reads the environment (platform/posix/program_environment.h); this keeps which names are the page's.
#include <string>
#include <vector>

namespace tafu {

// Notes `name` as a setting made for the web view's processes alone.
void note_page_process_setting(const char* name);

// The names noted by note_page_process_setting.
const std::vector<std::string>& page_process_settings();

// `entries` (NAME=VALUE) without the page's settings.
std::vector<std::string> without_page_settings(const std::vector<std::string>& entries);

}  // namespace tafu
