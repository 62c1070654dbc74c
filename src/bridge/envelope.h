#pragma once
// The page's messages as the bridge carries them: one envelope {"command", "args"} in, one answer
// envelope out, {"ok": true, "value": ...} or {"ok": false, "error": "..."}.
#include <cstddef>
#include <functional>
#include <string>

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
