#pragma once
// The self-update behind "perform_self_update": download the installer into a private folder,
// check its minisign signature against the pinned key, and start exactly that file with "/S".
#include <chrono>
#include <string>

#include "result.h"
#include "services/http_transport.h"
#include "services/process_runner.h"

namespace tafu {

inline constexpr std::chrono::milliseconds kDownloadTimeout{30000};
inline constexpr const char* kInstallerName = "tafu-update-setup.exe";

struct UpdateSettings {
  std::string public_key;  // minisign public key; empty: no update can be verified
  std::string temp_root;   // where the private download folder is made
};

// Ok once the verified installer was started. The error says why not (for the tests; the page
// only ever sees the fixed failure text).
VoidResult perform_update(HttpTransport& transport, ProcessRunner& runner, const UpdateSettings& settings,
                          const std::string& url);

}  // namespace tafu
