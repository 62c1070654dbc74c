#pragma once
// JSON as the bridge speaks it: members keep the order they were written in.
#include <nlohmann/json.hpp>
#include <string>

namespace tafu {

using Json = nlohmann::ordered_json;

// Never throws: invalid UTF-8 (a file name, say) is replaced rather than refused.
inline std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tafu
