#pragma once
// What ships beside the program lies under its prefix: <prefix>/bin/tafu-pet next to
// <prefix>/share/tafu-pet and <prefix>/lib/tafu-pet. The build tree mirrors that layout.
#include <filesystem>
#include <system_error>

namespace tafu {

// The running program's <prefix>, or an empty path when its own path cannot be read.
inline std::filesystem::path program_prefix() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path().parent_path();
}

}  // namespace tafu
