#include "services/http_relay.h"

#include <algorithm>
#include <cctype>

#include "services/address_rule.h"
#include "services/text.h"

namespace tafu {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// RFC 9110 token characters.
bool is_token(std::string_view s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

bool has_line_break_or_nul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

// Headers the transport manages itself (as the request object of the original relay did, which
// refused them through its header collection): the page's values for them are skipped.
bool is_managed_header(std::string_view name) {
  static const char* const managed[] = {"accept", "connection", "content-length",    "date",
                                        "expect", "host",       "if-modified-since", "proxy-connection",
                                        "range",  "referer",    "transfer-encoding", "user-agent"};
  std::string n = lower(name);
  return std::any_of(std::begin(managed), std::end(managed), [&](const char* m) { return n == m; });
}

// Methods are case-sensitive: servers refuse "post" for POST. The standard ones go in upper case,
// as the page means them; any other goes as written.
std::string method_to_send(std::string_view method) {
  static const char* const standard[] = {"GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS"};
  std::string upper(method);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool is_standard = std::any_of(std::begin(standard), std::end(standard), [&](const char* m) { return upper == m; });
  return is_standard ? upper : std::string(method);
}

}  // namespace

std::optional<HttpExchange> relay_exchange(const HttpRequest& request, const RelayLimits& limits) {
  if (!is_http_url(request.url) || has_line_break_or_nul(request.url) || !is_token(request.method)) return std::nullopt;
  HttpExchange exchange;
  exchange.url = request.url;
  exchange.method = method_to_send(request.method);
  exchange.timeout = limits.silence;
  exchange.total_timeout = limits.total;
  exchange.max_body = limits.max_body;
  exchange.address_rule = true;
  for (const auto& [name, value] : request.headers) {
    // A header that could not be sent as given is skipped; the others still go.
    if (!is_token(name) || has_line_break_or_nul(value) || is_managed_header(name)) continue;
    exchange.headers.emplace_back(lower(name) == "content-type" ? "Content-Type" : name, value);
  }
  if (request.body && !request.body->empty() && exchange.method != "GET") exchange.body = request.body;
  return exchange;
}

Json refused_address_record() {
  return Json{{"ok", false}, {"status", 0}, {"text", ""}, {"error", kRefusedAddressError}};
}

Json relay_record(const HttpResponse& response) {
  if (response.refused_address) return refused_address_record();
  // Success is the transfer's outcome, never a marker searched for in the body.
  if (!response.completed) return http_failure_record();
  if (response.status < 200 || response.status > 299) {
    // A refusal keeps its status: the page tells a busy line (402, 429) from a dead one.
    Json record = http_failure_record();
    if (response.status > 0) record["status"] = response.status;
    return record;
  }
  std::string_view body = response.body;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);  // a byte-order mark is not text
  std::string text = to_valid_utf8(body);
  if (is_blank(text)) return http_failure_record();
  return Json{{"ok", true}, {"status", 200}, {"text", text + "\n"}, {"error", ""}};
}

Json relay_http(HttpTransport& transport, const HttpRequest& request, const RelayLimits& limits) {
  try {
    // Judged before anything else, on the address as the transport will read it.
    if (address_refusal(request.url)) return refused_address_record();
    RelayLimits bounded = limits;
    if (request.timeout) bounded.silence = bounded.total = *request.timeout;
    auto exchange = relay_exchange(request, bounded);
    if (!exchange) return http_failure_record();
    return relay_record(transport.exchange(*exchange));
  } catch (const std::exception&) {  // out of memory, above all: the page still gets its record
    return http_failure_record();
  }
}

}  // namespace tafu
