#pragma once
// Dispatch of the page's commands: exact names, argument checks, then the command's operation.
#include <functional>
#include <string>

#include "host.h"
#include "json.h"

namespace tafu {

// How a command settles the page's promise. Called exactly once, always on the UI thread.
struct CommandReply {
  std::function<void(Json)> resolve;
  std::function<void(std::string)> reject;
};

// The most rectangles "set_input_region" takes: the pet's two boxes and every open control fit well.
inline constexpr std::size_t kMaxInputRects = 64;

// UI thread. `args` is the page's argument record; members a command does not name are ignored.
void dispatch_command(Host& host, const std::string& command, const ArgsJson& args, CommandReply reply);

// A value of the page's as a rejection text repeats it: at most 64 characters, then "…".
std::string echoed(const std::string& text);

}  // namespace tafu
