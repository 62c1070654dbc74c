#include "platform/posix/user_places.h"

#include "app_identity.h"

namespace tafu {

std::string user_program_path(const char* home) {
  if (!home || home[0] != '/') return "";
  return std::string(home) + "/.local/bin/" + kPackageName;
}

}  // namespace tafu
