#include "bridge/envelope.h"

#include <utility>

#include "bridge/commands.h"

namespace tafu {

Result<BridgeCall> parse_envelope(const std::string& message) {
  Json parsed = Json::parse(message, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return Error{"malformed bridge message"};
  auto command = parsed.find("command");
  if (command == parsed.end() || !command->is_string()) return Error{"malformed bridge message"};
  return BridgeCall{command->get<std::string>(), parsed.value("args", Json::object())};
}

void answer_page(Host& host, const std::string& message, std::function<void(std::string)> reply) {
  auto resolve = [reply](Json value) { reply(to_json_text(Json{{"ok", true}, {"value", std::move(value)}})); };
  auto reject = [reply](std::string error) { reply(to_json_text(Json{{"ok", false}, {"error", std::move(error)}})); };
  Result<BridgeCall> call = parse_envelope(message);
  if (!call.ok()) return reject(call.error());
  dispatch_command(host, call.value().command, call.value().args, {resolve, reject});
}

}  // namespace tafu
