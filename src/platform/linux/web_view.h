#pragma once
// The web view: its profile, the embedded-page scheme, permissions, navigation policy and bridge.
#include <webkit2/webkit2.h>

#include <string>

namespace tafu {

class LinuxPlatform;

// The per-user profile folder ($XDG_DATA_HOME/com.harbornine.tafupet), stable across runs.
std::string profile_directory();

// Builds the web view for `platform`; the caller packs it into the window and loads the start page.
WebKitWebView* create_web_view(LinuxPlatform& platform);

// True when `uri` belongs to the app's own origin.
bool is_own_origin(const char* uri);
// True when `uri` is the app's page itself (the start page, or the origin's root that serves it).
bool is_app_page(const char* uri);

}  // namespace tafu
