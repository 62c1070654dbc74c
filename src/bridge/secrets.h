#pragma once
// The two page secrets kept in the user's protected storage.
#include <string>

namespace tafu {

bool is_known_secret(const std::string& name);
std::string unknown_secret_text(const std::string& name);

}  // namespace tafu
