#pragma once
// Where a per-user install keeps its program on Unix.
#include <string>

namespace tafu {

// The per-user install's program: ~/.local/bin/tafu-pet; empty without an absolute home.
std::string user_program_path(const char* home);

}  // namespace tafu
