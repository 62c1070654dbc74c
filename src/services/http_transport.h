#pragma once
// One HTTP exchange, behind an interface: the services' algorithms run against a fake in the unit
// tests and against libcurl (curl_transport.h) for real.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tafu {

struct HttpExchange {
  std::string url;
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;  // sent as given, in order
  std::optional<std::string> body;
  // Limit for the answer to start, and again for any silence while it is read.
  std::chrono::milliseconds timeout{15000};
  // Redirects are followed by the transport itself: to another origin (scheme, host, port) the
  // headers above are not sent, and an answer that would resend the body there ends the exchange.
  bool follow_redirects = true;
  // When set, the body is handed over in pieces instead of kept; returning false aborts.
  std::function<bool(std::string_view)> body_sink;
  // Limit for the whole exchange, redirects included; zero: none besides `timeout`.
  std::chrono::milliseconds total_timeout{0};
  // Most bytes of body taken, counted after decoding (a small compressed answer can inflate to
  // gigabytes); beyond it the exchange ends. Zero: no limit.
  size_t max_body = 0;
  // Refuses plain http, for the first request and every redirect.
  bool https_only = false;
  // Holds the first request and every redirect to the address rule (address_rule.h), and plain http
  // to a peer that turns out to be on this machine (what a name such as localhost resolved to).
  bool address_rule = false;
};

struct HttpResponse {
  bool completed = false;        // a whole answer arrived (any status)
  long status = 0;               // the final answer's status, 0 when none
  std::string body;              // unless a sink took it
  std::string failure;           // why the transfer did not complete, for diagnostics only
  bool too_large = false;        // ended because the body passed `max_body`
  bool refused_address = false;  // an address or peer the address rule refuses: nothing was sent
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Blocks until the exchange ends; safe to call from several threads at once.
  virtual HttpResponse exchange(const HttpExchange& request) = 0;
};

}  // namespace tafu
