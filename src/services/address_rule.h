#pragma once
// The one rule for an address a user can enter (a chat service of their own, a calendar server),
// judged on the address as libcurl reads it, which is where the relay connects: no user info, no
// backslash, space, control character or other character outside printable ASCII (the page sends
// the address in its normalised form), and https, or plain http to this machine only. A page's URL
// parser and libcurl read "http://127.0.0.1\@evil.example/" differently; by this rule neither is asked.
#include <optional>
#include <string>
#include <string_view>

namespace tafu {

// Why the relay may not fetch `url`, or nothing when it may.
std::optional<std::string> address_refusal(std::string_view url);
// A host name of this machine as libcurl reports it: 127.0.0.0/8, [::1] or localhost.
bool is_loopback_host(std::string_view host);
// A connected peer's address as libcurl reports it ("127.0.0.1", "::1", "::ffff:127.0.0.1").
bool is_loopback_ip(std::string_view ip);

}  // namespace tafu
