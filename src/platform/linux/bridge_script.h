#pragma once

namespace tafu {

// Injected at document start into the app's own main frame: the page's invoke/listen bridge.
extern const char* const kBridgeScript;
inline constexpr const char* kBridgeHandlerName = "tafuBridge";

}  // namespace tafu
