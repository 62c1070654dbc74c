/*
 * Collects the events of a CalDAV account into one text. fetch_caldav goes from the base address
 * to the principal, from there to the calendar home, lists the calendars and asks each for events,
 * with a fallback at each stage. Its requests all pass through one Fetch, which holds the
 * credentials, the request count, the deadline and what the server has shown of itself so far. A
 * failed request yields an empty string, so a stage that fails looks like one that found nothing
 * and the next fallback takes over.
 */
#include "services/caldav_fetch.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <optional>
#include <unordered_set>

#include "services/address_rule.h"
#include "services/pattern.h"
#include "services/text.h"

namespace tafu {

namespace {

constexpr const char* kPrincipalQuery =
    R"(<?xml version="1.0" encoding="utf-8"?><D:propfind xmlns:D="DAV:"><D:prop><D:current-user-principal/></D:prop></D:propfind>)";
constexpr const char* kHomeQuery =
    R"(<?xml version="1.0" encoding="utf-8"?><D:propfind xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><C:calendar-home-set/></D:prop></D:propfind>)";
constexpr const char* kCollectionQuery =
    R"(<?xml version="1.0" encoding="utf-8"?><D:propfind xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:resourcetype/></D:prop></D:propfind>)";
// Leaves calendar-query, filter and the VCALENDAR comp-filter open; the tail closes them. The
// VEVENT filter, with or without a time range, goes in between.
constexpr const char* kEventQueryHead =
    R"(<?xml version="1.0" encoding="utf-8"?><C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/><C:calendar-data/></D:prop><C:filter><C:comp-filter name="VCALENDAR">)";
constexpr const char* kEventQueryTail = R"(</C:comp-filter></C:filter></C:calendar-query>)";
constexpr const char* kTagQuery =
    R"(<?xml version="1.0" encoding="utf-8"?><D:propfind xmlns:D="DAV:"><D:prop><D:getetag/></D:prop></D:propfind>)";
constexpr const char* kMultigetHead =
    R"(<?xml version="1.0" encoding="utf-8"?><C:calendar-multiget xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/><C:calendar-data/></D:prop>)";
constexpr const char* kMultigetTail = "</C:calendar-multiget>";

constexpr const char* kCredentialsError = "用户名或专属密码不正确";

const Pattern& principal_pattern() {
  // Tags are matched by local name with anything before it, because servers choose their own
  // namespace prefixes. The lazy gap takes the first href after the opening tag:
  // "<d:current-user-principal><d:href>/p/1/</d:href>" gives "/p/1/".
  static const Pattern p(R"((?is)<[^>]*current-user-principal[^>]*>.*?<[^>]*href[^>]*>([^<]+)</[^>]*href>)");
  return p;
}
const Pattern& home_pattern() {
  static const Pattern p(R"((?is)<[^>]*calendar-home-set[^>]*>.*?<[^>]*href[^>]*>([^<]+)</[^>]*href>)");
  return p;
}
const Pattern& response_pattern() {
  // One group for each response block, so that an href is judged together with the properties
  // listed beside it.
  static const Pattern p(R"((?is)<[^>]*response[^>]*>(.*?)</[^>]*response>)");
  return p;
}
const Pattern& href_pattern() {
  static const Pattern p(R"((?i)<[^>]*href[^>]*>([^<]+)</[^>]*href>)");
  return p;
}
const Pattern& calendar_word() {
  static const Pattern p("(?i)calendar");
  return p;
}
const Pattern& multistatus_pattern() {
  static const Pattern p("(?i)<[^>]*multistatus");
  return p;
}
const Pattern& mailbox_pattern() {
  // The scheduling inbox and outbox hold invitations, not a calendar's events, yet they can
  // mention the word calendar too.
  static const Pattern p("(?i)schedule-(in|out)box");
  return p;
}

std::string trim(std::string_view s) {
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Addresses compare without trailing slashes and without regard to letter case.
std::string comparable(std::string_view address) {
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  return lower(std::string(address));
}

// One fetch: the requests share the account, the credentials and the origin they may go to.
class Fetch {
 public:
  // Account, limits and transport are kept by reference and must outlive this object. The slash
  // added to the base gives a bare host a path before its origin is read. The time allowance
  // starts here, not at the first request.
  Fetch(HttpTransport& transport, const CaldavAccount& account, const CaldavLimits& limits)
      : transport_(transport),
        account_(account),
        limits_(limits),
        authorization_(basic_authorization(account.user, account.pass)),
        origin_(origin_of(account.base + "/")),
        origin_text_(origin_text(account.base)),
        deadline_(std::chrono::steady_clock::now() + limits.max_total) {}

  bool refused() const { return refused_; }

  // The answer as UTF-8 text; "" for any failure. A 401 or 403 ends the whole fetch.
  std::string req(const std::string& address, const char* method, const char* depth, const std::string& body) {
    if (refused_ || address.empty() || requests_ >= limits_.max_requests) return "";
    // Credentials go only to the base's own scheme, host and port.
    if (!origin_ || origin_of(address) != origin_ || !is_http_url(address)) return "";
    HttpExchange exchange;
    exchange.url = address;
    exchange.method = method;
    exchange.headers = {
        {"Authorization", authorization_}, {"Depth", depth}, {"Content-Type", "application/xml; charset=utf-8"}};
    exchange.body = body;
    exchange.timeout = kCaldavTimeout;
    exchange.max_body = limits_.max_answer;
    exchange.address_rule = account_.users_server;
    // Each request gets only what is left of the shared allowance. Less than a millisecond rounds
    // down to 0 and counts as used up.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    exchange.total_timeout = left;
    // Counted before the outcome is known, so failed requests use up the limit too.
    ++requests_;
    HttpResponse response = transport_.exchange(exchange);
    if (response.status == 401 || response.status == 403) {
      // Later calls return at once, so wrong credentials are not sent again and again.
      refused_ = true;
      return "";
    }
    // Set for a 404 or 500 as well: the server was there, even if it gave nothing useful. This
    // later decides between "not CalDAV" and "cannot connect".
    if (response.completed) reached_ = true;
    if (!response.completed || response.status < 200 || response.status > 299) return "";
    return to_valid_utf8(response.body);
  }

  // A discovery request: its answer, noting whether a WebDAV server gave it.
  std::string discover(const std::string& address, const char* depth, const std::string& body) {
    std::string answer = req(address, "PROPFIND", depth, body);
    // Only a multistatus body counts as proof; an ordinary web page sent with status 200 does not.
    if (multistatus_pattern().matches(answer)) found_ = true;
    return answer;
  }

  bool found() const { return found_; }
  bool reached() const { return reached_; }

  // An address in an answer: absolute as it is, a path on the server's origin, anything else below the base.
  std::string res(const std::string& h) const {
    if (h.empty()) return "";
    if (is_http_url(h)) return h;
    if (h.front() == '/') return origin_text_ + h;
    return account_.base + "/" + h;
  }

  std::vector<std::string> calendars_in(const std::string& listing, const std::string& excluded) const {
    std::vector<std::string> out;
    // A Depth 1 listing includes the collection that was asked. Entering it as already taken keeps
    // it out of its own list of calendars, whatever its trailing slashes.
    std::unordered_set<std::string> taken{comparable(excluded)};
    for (const std::string& block : response_pattern().all_groups(listing)) {
      if (out.size() >= limits_.max_calendars) break;
      // The word may stand anywhere in the block, in the resource type or in the href.
      if (!calendar_word().matches(block) || mailbox_pattern().matches(block)) continue;
      auto href = href_pattern().first_group(block);
      if (!href) continue;
      std::string address = res(trim(*href));
      if (!address.empty() && taken.insert(comparable(address)).second) out.push_back(address);
    }
    return out;
  }

  std::vector<std::string> event_addresses_in(const std::string& answer, const std::string& calendar) const {
    std::vector<std::string> out;
    std::unordered_set<std::string> taken{comparable(calendar)};
    for (const std::string& match : href_pattern().all_groups(answer)) {
      if (out.size() >= kMaxMultigetEvents) break;
      std::string href = trim(match);
      // The same event may be listed again in another form: it keeps the place it took first.
      if (!href.empty() && taken.insert(comparable(res(href))).second) out.push_back(href);
    }
    return out;
  }

 private:
  HttpTransport& transport_;
  const CaldavAccount& account_;
  const CaldavLimits& limits_;
  int requests_ = 0;
  std::string authorization_;
  std::optional<std::string> origin_;
  std::string origin_text_;
  // On the steady clock, so that setting the system time neither shortens nor extends a fetch.
  std::chrono::steady_clock::time_point deadline_;
  bool refused_ = false;
  bool found_ = false;
  bool reached_ = false;

  // The scheme and authority of `base` as written ("https://dav.example:8443" of ".../remote.php/dav").
  static std::string origin_text(const std::string& base) {
    size_t start = base.find("://");
    if (start == std::string::npos) return base;
    // The search starts behind "://", whose slashes would otherwise end the text too early.
    // Without a path, the whole base is the origin.
    return base.substr(0, base.find('/', start + 3));
  }
};

// Whether the address goes on past its host ("https://a.example/dav" does, "https://a.example" not).
bool has_path(const std::string& base) {
  size_t start = base.find("://");
  return start != std::string::npos && base.find('/', start + 3) != std::string::npos;
}

// Looks for the event data itself: an answer that merely lists event addresses counts as having
// none.
bool has_event(const std::string& answer) { return answer.find("BEGIN:VEVENT") != std::string::npos; }

std::string percent_encoded(const std::string& s) {
  char* escaped = curl_easy_escape(nullptr, s.data(), static_cast<int>(s.size()));
  std::string out = escaped ? escaped : "";
  curl_free(escaped);
  return out;
}

}  // namespace

std::string basic_authorization(const std::string& user, const std::string& pass) {
  std::string raw = user + ":" + pass;
  // The length includes the closing NUL: "a:b" is 3 bytes, needs 5 here, and after the resize
  // below leaves the 4 characters "YTpi".
  std::string b64(sodium_base64_encoded_len(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(b64.data(), b64.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  b64.resize(b64.find('\0'));
  return "Basic " + b64;
}

std::string caldav_time(std::chrono::system_clock::time_point t) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // Eight digits, T, six digits and Z make 16 characters, 17 with the NUL.
  char out[20];
  std::strftime(out, sizeof out, "%Y%m%dT%H%M%SZ", &utc);
  return out;
}

// Failures are reported in the record's error field. `now` only sets the time window of the query;
// the time limit runs on Fetch's own clock.
Json fetch_caldav(HttpTransport& transport, const CaldavAccount& account, std::chrono::system_clock::time_point now,
                  const CaldavLimits& limits) {
  using namespace std::chrono_literals;
  Fetch fetch(transport, account, limits);
  const std::string& base = account.base;
  const std::string full_query = std::string(kEventQueryHead) + R"(<C:comp-filter name="VEVENT"/>)" + kEventQueryTail;
  // Five days in UTC: from one day before now to four days after.
  const std::string ranged_query = std::string(kEventQueryHead) +
                                   R"(<C:comp-filter name="VEVENT"><C:time-range start=")" + caldav_time(now - 24h) +
                                   R"(" end=")" + caldav_time(now + 96h) + R"("/></C:comp-filter>)" + kEventQueryTail;

  // Used as it is when the server names no principal.
  std::string principal = base + "/";
  std::optional<std::string> found_principal;
  // A server named by its host alone says where its CalDAV lives at the well-known address (RFC 6764),
  // usually by a redirect the transport follows on the same origin.
  if (account.users_server && !has_path(base)) {
    std::string w = fetch.discover(base + "/.well-known/caldav", "0", kPrincipalQuery);
    if (auto m = principal_pattern().first_group(w)) found_principal = fetch.res(trim(*m));
  }
  if (!found_principal) {
    std::string p = fetch.discover(base + "/", "0", kPrincipalQuery);
    if (auto m = principal_pattern().first_group(p)) found_principal = fetch.res(trim(*m));
  }
  if (found_principal) principal = *found_principal;

  // Without a home set in the answer, the principal's own address is listed instead.
  std::string home = principal;
  std::string h = fetch.discover(principal, "0", kHomeQuery);
  if (auto m = home_pattern().first_group(h)) home = fetch.res(trim(*m));

  std::vector<std::string> calendars = fetch.calendars_in(fetch.discover(home, "1", kCollectionQuery), home);
  if (calendars.empty()) {
    // Guessed paths, tried only when the home lists no calendar; the first one that lists any
    // wins.
    for (const std::string& fallback :
         {base + "/calendars/", base + "/calendars/" + percent_encoded(account.user) + "/"}) {
      calendars = fetch.calendars_in(fetch.discover(fallback, "1", kCollectionQuery), fallback);
      if (!calendars.empty()) break;
    }
  }
  // A refusal also leaves found() false, so it is excluded here and reported as a credentials
  // error at the end.
  if (account.users_server && !fetch.refused() && !fetch.found()) {
    // Nothing there answered as CalDAV: no events are asked for, and the page keeps nothing.
    std::string error = fetch.reached() ? kNotCaldavError : "无法连接 " + host_of(base);
    return Json{{"ics", ""}, {"error", error}, {"found", false}};
  }
  // The home may itself be a calendar, for instance when the user entered a calendar's own
  // address; the listing left it out on purpose.
  if (calendars.empty()) calendars.push_back(home);

  std::string output;
  for (const std::string& calendar : calendars) {
    std::string r = fetch.req(calendar, "REPORT", "1", ranged_query);
    if (!has_event(r)) {
      std::string f = fetch.req(calendar, "REPORT", "1", full_query);
      // The full answer replaces the ranged one only if it brings events. Otherwise the ranged
      // answer stays, as its hrefs are still of use below.
      if (has_event(f)) r = f;
    }
    if (!has_event(r)) {
      // Some answers name events without their data. Their addresses are taken from the ranged
      // answer or, failing that, from a plain listing, and the data is then requested by address.
      auto hrefs = fetch.event_addresses_in(r, calendar);
      if (hrefs.empty()) hrefs = fetch.event_addresses_in(fetch.req(calendar, "PROPFIND", "1", kTagQuery), calendar);
      if (!hrefs.empty()) {
        std::string multiget = kMultigetHead;
        // The hrefs were cut from XML without decoding, so an "&amp;" in one is still escaped and
        // can go back in as it is.
        for (const std::string& href : hrefs) multiget += "<D:href>" + href + "</D:href>\n";
        multiget += kMultigetTail;
        r = fetch.req(calendar, "REPORT", "1", multiget);
      }
    }
    // Whole answers only, since a cut could split an event. With a limit of 100 and 60 bytes held,
    // an answer of 39 fits with its line break and one of 40 ends the loop, later calendars
    // included.
    if (output.size() + r.size() + 1 > limits.max_output) break;  // the page gets what fitted
    output += r + "\n";
  }
  // A refusal partway drops the events already collected, so the page does not take a partial
  // result for the whole calendar.
  if (fetch.refused()) return Json{{"ics", ""}, {"error", kCredentialsError}, {"found", false}};
  // An empty error does not mean that CalDAV was found: for an account not on the user's own
  // server, `found` can be false here.
  return Json{{"ics", output + "\n"}, {"error", ""}, {"found", fetch.found()}};
}

std::optional<std::string> users_caldav_base(const std::string& server) {
  // A value from address_refusal is a reason against the address. A query or fragment is rejected
  // because paths are appended to the base and would end up inside it.
  if (address_refusal(server) || server.find_first_of("?#") != std::string::npos) return std::nullopt;
  std::string base = server;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace tafu
