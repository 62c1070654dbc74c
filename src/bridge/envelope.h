#pragma once
// The page's messages as the bridge carries them: one envelope {"command", "args"} in, one answer
// envelope out, {"ok": true, "value": ...} or {"ok": false, "error": "..."}.
#include <functional>
#include <string>

#include "host.h"
#include "json.h"
#include "result.h"

namespace tafu {

struct BridgeCall {
  std::string command;
  Json args;  // passed on as sent (an absent record reads as {}); the command checks its members
};

// One page message as a call, or the reason it is not one. Every check on the message's text is
// made here, before anything is dispatched.
Result<BridgeCall> parse_envelope(const std::string& message);

// UI thread. Dispatches one page message and calls `reply` exactly once with the answer envelope,
// on the UI thread (at once for a malformed message, later for commands that run elsewhere).
void answer_page(Host& host, const std::string& message, std::function<void(std::string)> reply);

}  // namespace tafu
