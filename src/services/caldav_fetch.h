#pragma once
// The Feishu calendar fetch behind "sync_feishu_caldav": discovers the user's calendars the
// standard CalDAV way, asks each for its events around now with fallbacks, and answers {ics, error}.
#include <chrono>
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
  std::string base;  // scheme and host, no trailing slash
  std::string user;
  std::string pass;
};

Json fetch_caldav(HttpTransport& transport, const CaldavAccount& account, std::chrono::system_clock::time_point now,
                  const CaldavLimits& limits = {});

// Exposed for the tests.
std::string basic_authorization(const std::string& user, const std::string& pass);
std::string caldav_time(std::chrono::system_clock::time_point t);  // yyyyMMddTHHmmssZ, UTC

}  // namespace tafu
