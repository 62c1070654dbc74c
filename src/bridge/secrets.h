#pragma once
// The two page secrets kept in the user's protected storage.
#include <cstddef>
#include <optional>
#include <string>

namespace tafu {

// Secrets are keys and passwords: anything longer is refused before it reaches the store (whose bus
// drops oversized messages), and so is a NUL, which the store would silently cut the value at.
inline constexpr std::size_t kMaxSecretBytes = 64 * 1024;

bool is_known_secret(const std::string& name);
// The rejection of a name that is not one of them, naming the argument and the command.
std::string unknown_secret_text(const std::string& command, const std::string& name);
// Why a value cannot be stored, or nothing when it can.
std::optional<std::string> secret_value_refusal(const std::string& value);

}  // namespace tafu
