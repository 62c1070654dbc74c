#include "platform/posix/program_environment.h"

#include <cstdlib>

#include "child_environment.h"

extern char** environ;

namespace tafu {

void set_for_page_processes(const char* name, const char* value) {
  if (std::getenv(name)) return;
  setenv(name, value, 0);
  note_page_process_setting(name);
}

std::vector<std::string> environment_for_programs() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
  return without_page_settings(entries);
}

}  // namespace tafu
