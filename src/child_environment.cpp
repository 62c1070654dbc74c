#include "child_environment.h"

#include <algorithm>
#include <string_view>

namespace tafu {

namespace {

std::vector<std::string>& names_set() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

void note_page_process_setting(const char* name) { names_set().emplace_back(name); }

const std::vector<std::string>& page_process_settings() { return names_set(); }

std::vector<std::string> without_page_settings(const std::vector<std::string>& entries) {
  std::vector<std::string> out;
  for (const std::string& entry : entries) {
    std::string_view name = std::string_view(entry).substr(0, entry.find('='));
    if (std::find(names_set().begin(), names_set().end(), name) == names_set().end()) out.push_back(entry);
  }
  return out;
}

}  // namespace tafu
