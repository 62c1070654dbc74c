#pragma once
// The page's messages as the bridge carries them: one envelope {"command", "args"} in, one answer
// envelope out, {"ok": true, "value": ...} or {"ok": false, "error": "..."}.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host.h"
#include "json.h"
#include "result.h"

namespace tafu {

// Any script of the page can post to the message handler, so a message is held to these before it
// is built into a value: its length in bytes, how deeply its arrays and objects nest (the envelope
// is level 1), and how many values it holds in all.
inline constexpr std::size_t kMaxBridgeMessageBytes = 16 * 1024 * 1024;
inline constexpr int kMaxBridgeDepth = 64;
inline constexpr std::size_t kMaxBridgeValues = 50000;

// A message's text from the JSON string literal the web view writes for it. The web view's plain
// conversion to UTF-8 ends the text at its first lone surrogate (and a C string at its first NUL);
// the literal carries both as escapes. A lone surrogate becomes its three-byte form, which is not
// UTF-8, so that parse_envelope can name the argument holding it. Decodes at most `limit` bytes and
// one more: longer text is cut there, and parse_envelope refuses it by its length. nullopt when
// `literal` is not a JSON string literal.
std::optional<std::string> message_from_json_literal(std::string_view literal,
                                                     std::size_t limit = kMaxBridgeMessageBytes);

struct BridgeCall {
  std::string command;
  ArgsJson args;  // passed on as sent (an absent record reads as {}); the command checks its members
};

// One page message as a call, or the reason it is not one. Every check on the message's text is
// made here, before anything is dispatched. Time and memory stay linear in the message's length.
Result<BridgeCall> parse_envelope(const std::string& message);

// UI thread. Dispatches one page message and calls `reply` exactly once with the answer envelope,
// on the UI thread (at once for a malformed message, later for commands that run elsewhere).
void answer_page(Host& host, const std::string& message, std::function<void(std::string)> reply);

}  // namespace tafu
