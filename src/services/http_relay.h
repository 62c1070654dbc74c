#pragma once
// The HTTP relay behind "http_request": one exchange, answered with {ok, status, text, error}.
#include "json.h"
#include "services/http_transport.h"
#include "services/services.h"

namespace tafu {

inline constexpr std::chrono::milliseconds kRelayTimeout{15000};

// The bounds of one relayed exchange; the tests shorten them.
struct RelayLimits {
  std::chrono::milliseconds silence = kRelayTimeout;  // for the answer to start, and between its pieces
  std::chrono::milliseconds total{60000};             // for the whole exchange
  size_t max_body = 16 * 1024 * 1024;                 // bytes delivered, after decoding
};

// The error of the record for an address the address rule refuses (address_rule.h): the page names
// the rule instead of a network fault.
inline constexpr const char* kRefusedAddressError = "bad_url";
Json refused_address_record();

// The exchange the relay makes for a page request, or nothing when the request cannot be sent
// (an address that is not http or https, a method that is not an HTTP token). The standard methods
// go in upper case whatever case the page wrote them in.
std::optional<HttpExchange> relay_exchange(const HttpRequest& request, const RelayLimits& limits = {});
// The result record for what came back.
Json relay_record(const HttpResponse& response);
// Both, through `transport`, after the address rule: a refused address is never sent anywhere and
// answers the refused-address record. Never throws: whatever goes wrong is the failure record.
Json relay_http(HttpTransport& transport, const HttpRequest& request, const RelayLimits& limits = {});

}  // namespace tafu
