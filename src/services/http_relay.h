#pragma once
// The HTTP relay behind "http_request": one exchange, answered with {ok, status, text, error}.
#include "json.h"
#include "services/http_transport.h"
#include "services/services.h"

namespace tafu {

inline constexpr std::chrono::milliseconds kRelayTimeout{15000};

// The exchange the relay makes for a page request, or nothing when the request cannot be sent
// (an address that is not http or https, a method that is not an HTTP token). The standard methods
// go in upper case whatever case the page wrote them in.
std::optional<HttpExchange> relay_exchange(const HttpRequest& request);
// The result record for what came back.
Json relay_record(const HttpResponse& response);
// Both, through `transport`.
Json relay_http(HttpTransport& transport, const HttpRequest& request);

}  // namespace tafu
