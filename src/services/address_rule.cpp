/*
 * Judges an address before it is fetched and gives the reason for a refusal, or nothing when it
 * may be used. address_refusal checks the raw bytes first, then lets libcurl parse them and checks
 * scheme, user info and host in turn; the loopback helpers decide whether plain http is allowed.
 */
#include "services/address_rule.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace tafu {

namespace {

constexpr size_t kMaxAddressLength = 8192;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// One part of a parsed address, or nothing when the address has none.
std::optional<std::string> part(CURLU* url, CURLUPart which) {
  // libcurl allocates the text, so it is copied and then released with curl_free.
  char* value = nullptr;
  if (curl_url_get(url, which, &value, 0) != CURLUE_OK || !value) return std::nullopt;
  std::string out = value;
  curl_free(value);
  return out;
}

}  // namespace

bool is_loopback_ip(std::string_view ip) {
  std::string text(ip);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  // A mapped address keeps its IPv4 octets in bytes 12 to 15, so byte 12 is the 127 of
  // ::ffff:127.0.0.1.
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

bool is_loopback_host(std::string_view host) {
  std::string h = lower(std::string(host));
  if (h == "localhost") return true;
  // IPv6 hosts come in brackets: "[::1]" is judged as "::1".
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') return is_loopback_ip(h.substr(1, h.size() - 2));
  in_addr v4{};
  return inet_pton(AF_INET, h.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

std::optional<std::string> address_refusal(std::string_view url) {
  if (url.empty() || url.size() > kMaxAddressLength) return "no address, or one too long";
  bool printable = std::all_of(url.begin(), url.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b > 0x20 && b < 0x7F && c != '\\';
  });
  if (!printable) return "a space, control character, backslash or character outside ASCII";
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  std::string text(url);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return "not an address";
  std::string scheme = lower(part(parsed.get(), CURLUPART_SCHEME).value_or(""));
  if (scheme != "http" && scheme != "https") return "neither http nor https";
  // Any user info at all, even an empty one: the host is then not where a reader of the address looks.
  size_t start = url.find("://");
  if (start == std::string_view::npos) return "not an address";
  std::string_view authority = url.substr(start + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos || part(parsed.get(), CURLUPART_USER) ||
      part(parsed.get(), CURLUPART_PASSWORD) || part(parsed.get(), CURLUPART_OPTIONS))
    return "user info in the address";
  std::string host = part(parsed.get(), CURLUPART_HOST).value_or("");
  if (host.empty()) return "no host";
  if (scheme == "http" && !is_loopback_host(host)) return "plain http to another machine";
  return std::nullopt;
}

}  // namespace tafu
