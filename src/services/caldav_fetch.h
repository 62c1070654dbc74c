#pragma once
// The Feishu calendar fetch behind "sync_feishu_caldav": discovers the user's calendars the
// standard CalDAV way, asks each for its events around now with fallbacks, and answers {ics, error}.
#include <chrono>
#include <optional>
#include <string>

#include "json.h"
#include "services/http_transport.h"

namespace tafu {

inline constexpr std::chrono::milliseconds kCaldavTimeout{12000};
inline constexpr size_t kMaxMultigetEvents = 120;

// What one sync takes from a server at most, whatever it answers.
struct CaldavLimits {
  size_t max_answer = 4 * 1024 * 1024;   // bytes of one answer; a larger one counts as no answer
  size_t max_output = 16 * 1024 * 1024;  // bytes of all answers handed to the page
  size_t max_calendars = 50;
  int max_requests = 200;
  // The whole sync, every request included: a server that answers slowly cannot hold the one
  // calendar worker for long. A request starts only while time is left, and gets only what is left.
  std::chrono::milliseconds max_total{120000};
};

struct CaldavAccount {
  std::string base;  // the server: scheme and host, and for a server of the user's any path; no trailing slash
  std::string user;
  std::string pass;
  // A server the user named rather than the built-in one: held to the address rule (redirects too),
  // asked at /.well-known/caldav first when its address has no path, and a server that turns out not
  // to speak CalDAV, or cannot be reached, is an error rather than an empty calendar.
  bool users_server = false;
};

inline constexpr const char* kNotCaldavError = "这个地址不是 CalDAV 日历服务器";
inline constexpr const char* kServerRefusedError =
    "服务器地址需以 https:// 开头（本机地址可用 http://），且不能带用户名、密码、反斜杠、空格、? 或 #";

// The user's server address as the fetch takes it (trailing slashes dropped), or nothing when the
// address rule refuses it (or it holds a query or fragment, which CalDAV addresses never need).
std::optional<std::string> users_caldav_base(const std::string& server);

// Answers {ics, error, found}: `found` is true once a discovery request was answered by a WebDAV
// server (a multi-status answer), so that the page keeps credentials only for a server that is one.
Json fetch_caldav(HttpTransport& transport, const CaldavAccount& account, std::chrono::system_clock::time_point now,
                  const CaldavLimits& limits = {});

// Exposed for the tests.
std::string basic_authorization(const std::string& user, const std::string& pass);
std::string caldav_time(std::chrono::system_clock::time_point t);  // yyyyMMddTHHmmssZ, UTC

}  // namespace tafu
