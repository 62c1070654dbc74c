#pragma once
// The native services behind four page commands. Each runs its work off the UI thread and calls
// its completion exactly once, from any thread; the bridge brings the answer back to the UI thread.
// A call that cannot be started (too many waiting) returns the reason and never completes.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json.h"
#include "result.h"

namespace tafu {

struct HttpRequest {
  std::string url;
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;  // in the page's order
  std::optional<std::string> body;                           // absent or null: no body
  // The page's own time limit for the whole exchange and for any silence in it (kMinRelayTimeout to
  // kMaxRelayTimeout); none: the relay's own limits.
  std::optional<std::chrono::milliseconds> timeout;
};

inline constexpr std::chrono::milliseconds kMinRelayTimeout{1000}, kMaxRelayTimeout{60000};

using JsonDone = std::function<void(Json)>;

class Services {
 public:
  virtual ~Services() = default;
  // Resolves with {ok, status, text, error}; failures are reported inside the record.
  virtual VoidResult http_request(HttpRequest request, JsonDone done) = 0;
  // Resolves with {ics, error, found}. `server` is the user's CalDAV server, "" for the built-in one.
  virtual VoidResult sync_feishu_caldav(std::string user, std::string pass, std::string server, JsonDone done) = 0;
  // Starts the file-feeding flow and returns at once; the outcome arrives as "tafu:files-eaten".
  // While its file dialog is open, another call brings that dialog forward instead.
  virtual VoidResult pick_files_to_eat() = 0;
  // Ok once the verified installer was started (the host then exits); otherwise why not, in the
  // page's words.
  virtual VoidResult perform_self_update(std::string url, std::function<void(VoidResult)> done) = 0;
  // Whether this program can update itself, answered at once, as {able, how, reason, retryHelps}:
  // `how` says where an update comes from when it cannot ("system": the system's updates,
  // "download": the product site; "" when able), `reason` why not, in the page's words;
  // `retryHelps` is false once an update was refused in a way that a retry would only repeat.
  virtual Json self_update_support() = 0;
  // The entry that starts the pet with the desktop, as {enabled, error}: quick local file work,
  // answered at once. Setting answers with the state the folder holds afterwards.
  virtual Json autostart_state() = 0;
  virtual Json set_autostart(bool enabled) = 0;
};

// The failure records each service answers with when it cannot run at all.
Json http_failure_record();
Json caldav_connect_failure_record();
std::string self_update_failure_text();

// Services that cannot be started: every command answers with its own failure result.
class UnavailableServices : public Services {
 public:
  VoidResult http_request(HttpRequest, JsonDone done) override {
    done(http_failure_record());
    return Ok{};
  }
  VoidResult sync_feishu_caldav(std::string, std::string, std::string, JsonDone done) override {
    done(caldav_connect_failure_record());
    return Ok{};
  }
  VoidResult pick_files_to_eat() override { return Ok{}; }
  VoidResult perform_self_update(std::string, std::function<void(VoidResult)> done) override {
    done(Error{self_update_failure_text()});
    return Ok{};
  }
  Json self_update_support() override {
    return Json{{"able", false}, {"how", "download"}, {"reason", self_update_failure_text()}, {"retryHelps", false}};
  }
  Json autostart_state() override { return Json{{"enabled", false}, {"error", ""}}; }
  Json set_autostart(bool) override { return Json{{"enabled", false}, {"error", "开机自启动在这里不可用。"}}; }
};

}  // namespace tafu
