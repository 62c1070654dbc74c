#include "bridge/secrets.h"

namespace tafu {

bool is_known_secret(const std::string& name) { return name == "feishuCaldavPass" || name == "aiApiKey"; }

std::string unknown_secret_text(const std::string& name) { return "\"" + name + "\" is not a known secret"; }

}  // namespace tafu
