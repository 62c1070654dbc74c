#pragma once
// JSON as the bridge speaks it: answers keep their members in the order they were written in; the
// page's argument records need no order and use the plain type, whose inserts stay cheap however
// many members a record has.
#include <nlohmann/json.hpp>
#include <string>

namespace tafu {

using Json = nlohmann::ordered_json;
using ArgsJson = nlohmann::json;

// Never throws: invalid UTF-8 (a file name, say) is replaced rather than refused.
inline std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tafu
