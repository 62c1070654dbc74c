#pragma once
// The self-update behind "perform_self_update": download the installer into a private folder,
// check its minisign signature against the pinned key, and start exactly that file with "/S".
#include <chrono>
#include <string>

#include "build_settings.h"
#include "result.h"
#include "services/http_transport.h"
#include "services/process_runner.h"

namespace tafu {

inline constexpr std::chrono::milliseconds kDownloadTimeout{30000};
inline constexpr const char* kInstallerName = "tafu-update-setup.exe";

struct UpdateSettings {
  std::string public_key;  // minisign public key; empty: no update can be verified
  std::string temp_root;   // where the private download folder is made
  // Only installers signed as a newer version than this one ("version: X.Y.Z" as the trusted
  // comment) are taken: an older signed release is a downgrade.
  std::string running_version = kProductVersion;
  size_t max_installer = 512 * 1024 * 1024;
  // Plain http to 127.0.0.1 as well as https: for the tests' local server only.
  bool allow_loopback_http = false;
};

// Ok once the verified installer was started. Before the installer is downloaded the signature
// must be our key's and name a newer version; the installer is hashed as it arrives. The error says why not (for the
// tests; the page only ever sees the fixed failure text).
VoidResult perform_update(HttpTransport& transport, ProcessRunner& runner, const UpdateSettings& settings,
                          const std::string& url);

}  // namespace tafu
