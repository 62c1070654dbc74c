#include "child_environment.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace tafu {

namespace {

std::vector<std::string>& names_set() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

void set_for_page_processes(const char* name, const char* value) {
  if (std::getenv(name)) return;
  setenv(name, value, 0);
  names_set().emplace_back(name);
}

const std::vector<std::string>& page_process_settings() { return names_set(); }

std::vector<std::string> environment_for_programs() {
  std::vector<std::string> out;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text(*entry);
    std::string_view name = text.substr(0, text.find('='));
    if (std::find(names_set().begin(), names_set().end(), name) == names_set().end()) out.emplace_back(text);
  }
  return out;
}

}  // namespace tafu
