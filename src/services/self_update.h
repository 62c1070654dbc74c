#pragma once
// The self-update behind "perform_self_update": download the installer into a private folder,
// check its minisign signature against the pinned key, and start exactly that file with "/S".
#include <chrono>
#include <optional>
#include <string>

#include "build_settings.h"
#include "result.h"
#include "services/http_transport.h"
#include "services/process_runner.h"

namespace tafu {

inline constexpr std::chrono::milliseconds kDownloadTimeout{30000};
// Limits for each download as a whole, besides the silence limit above: a server that trickles
// bytes cannot hold the update worker for ever.
inline constexpr std::chrono::milliseconds kSignatureTotalTimeout{60000};
inline constexpr std::chrono::milliseconds kInstallerTotalTimeout{30 * 60 * 1000};
// The self-extracting installer (makeself) the update downloads and starts.
inline constexpr const char* kInstallerName = "tafu-update-setup.run";

struct UpdateSettings {
  std::string public_key;  // minisign public key; empty: no update can be verified
  std::string temp_root;   // where the private download folder is made
  // Only installers signed as a newer version than this one ("version: X.Y.Z" as the trusted
  // comment) are taken: an older signed release is a downgrade.
  std::string running_version = kProductVersion;
  size_t max_installer = 512 * 1024 * 1024;
  // Plain http to 127.0.0.1 as well as https: for the tests' local server only.
  bool allow_loopback_http = false;
  // The program that is running, and the per-user install's program (what the installer replaces).
  // Both empty: no check (the unit tests of the download).
  std::string running_program{};
  std::string user_program{};
  // A running program here (but not in its local/) is the distribution's, updated by its package
  // manager: the Debian package installs it there.
  std::string system_prefix = "/usr/";
};

// Why an update did not happen; the page shows each in its own words (update_refusal_text).
enum class UpdateRefusal {
  kPackageManaged,  // installed by the system's package manager
  kNotUserInstall,  // another copy: a build tree, an unpacked folder
  kNoKey,           // built without UPDATE_PUBLIC_KEY
  kNotHttps,
  kUnsigned,  // no signature of our key, or a file that does not match it
  kNotNewer,  // signed, but as this version or an older one
  kDownload,
  kStart,
};

struct UpdateOutcome {
  std::optional<UpdateRefusal> refusal;  // none: the verified installer was started
  std::string detail;                    // what exactly went wrong, for the tests
  bool ok() const { return !refusal; }
  const std::string& error() const { return detail; }
};

inline constexpr const char* kPackageManagedText = "这个版本由系统软件包管理，请通过系统更新升级塔芙～";

// The page's text for a refusal; `site` is the product site's host name.
std::string update_refusal_text(UpdateRefusal refusal, const std::string& running_version, const std::string& site);
// Whether trying the same installer again may go otherwise (the network, a busy system).
bool retry_may_help(UpdateRefusal refusal);

// What keeps this program from updating itself at all, before any download: it is not the per-user
// install (the system's package, or another copy), or no key is built in.
std::optional<UpdateRefusal> update_blocker(const UpdateSettings& settings);

// The per-user install's program: ~/.local/bin/tafu-pet; empty without an absolute home.
std::string user_program_path(const char* home);

// True unless `running` is the very file `user_program` names (symbolic links followed): the
// installer only ever replaces the per-user install, so any other copy is updated by whoever put it there.
bool is_package_managed(const std::string& running, const std::string& user_program);

// Ok once the verified installer was started. Before the installer is downloaded the signature
// must be our key's and name a newer version; the installer is hashed as it arrives.
UpdateOutcome perform_update(HttpTransport& transport, ProcessRunner& runner, const UpdateSettings& settings,
                             const std::string& url);

}  // namespace tafu
