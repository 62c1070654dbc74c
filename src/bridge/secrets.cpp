/*
 * Decides which secret names and values the bridge accepts and words each refusal; nothing here
 * reads or writes the store.
 */
#include "bridge/secrets.h"

#include "bridge/commands.h"

namespace tafu {

bool is_known_secret(const std::string& name) { return name == "feishuCaldavPass" || name == "aiApiKey"; }

std::string unknown_secret_text(const std::string& command, const std::string& name) {
  return "invalid argument `name` for command " + command + ": \"" + echoed(name) + "\" is not a known secret";
}

std::optional<std::string> secret_value_refusal(const std::string& value) {
  // Counts bytes, not characters: a value of exactly 65536 bytes passes, 65537 is refused.
  if (value.size() > kMaxSecretBytes) return "longer than " + std::to_string(kMaxSecretBytes) + " bytes";
  if (value.find('\0') != std::string::npos) return std::string("holds a NUL character");
  return std::nullopt;
}

}  // namespace tafu
