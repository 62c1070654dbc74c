#pragma once
// Text helpers shared by the services: bytes from outside become valid UTF-8 before they reach JSON.
#include <optional>
#include <string>
#include <string_view>

namespace tafu {

// Every invalid UTF-8 sequence becomes U+FFFD, as a decoder that replaces errors would do.
std::string to_valid_utf8(std::string_view bytes);
// True when the text is empty or made only of Unicode white space.
bool is_blank(std::string_view utf8);
// The host name of an absolute address ("https://caldav.feishu.cn/x" -> "caldav.feishu.cn").
std::string host_of(const std::string& url);
// Only absolute http:// and https:// addresses (any letter case) are fetched.
bool is_http_url(std::string_view url);
// Scheme, host and port ("http://a.example:80"), the parts that decide where credentials may go;
// nothing for an address that does not parse.
std::optional<std::string> origin_of(const std::string& url);
// The last component of a path, trailing separators ignored; "" for the root.
std::string last_path_component(std::string_view path);

}  // namespace tafu
