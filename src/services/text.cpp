/*
 * Cleans and inspects text byte by byte, and takes addresses and paths apart. The UTF-8 half rests
 * on sequence_length, which judges the front of the view: to_valid_utf8 copies what it accepts and
 * uses bad_length to step over the rest, while is_blank decodes what it accepts. Both consume the
 * view from the front until it is empty. The address helpers work separately, by regular
 * expression, prefix comparison or libcurl's URL parser.
 */
#include "services/text.h"

#include <curl/curl.h>

#include <cctype>
#include <regex>

namespace tafu {

namespace {

// Length of the well-formed UTF-8 sequence at `s`, or 0 (the Unicode "maximal subpart" rules).
size_t sequence_length(std::string_view s) {
  // Reads without a bounds check, so `s` must not be empty.
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  if (c < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF)
    n = 2;
  else if (c == 0xE0)
    n = 3, lo = 0xA0;
  else if (c == 0xED)
    n = 3, hi = 0x9F;
  else if (c >= 0xE1 && c <= 0xEF)
    n = 3;
  else if (c == 0xF0)
    n = 4, lo = 0x90;
  else if (c == 0xF4)
    n = 4, hi = 0x8F;
  else if (c >= 0xF1 && c <= 0xF3)
    n = 4;
  else
    return 0;
  // lo and hi narrow only the second byte: after E0 or F0 they shut out overlong forms, after ED
  // surrogates, after F4 values above U+10FFFF.
  if (s.size() < 2 || b(1) < lo || b(1) > hi) return 0;
  for (size_t i = 2; i < n; ++i)
    if (i >= s.size() || b(i) < 0x80 || b(i) > 0xBF) return 0;
  return n;
}

// Length of the ill-formed run to replace by one U+FFFD: the lead byte and the continuation bytes
// that still fitted it.
size_t bad_length(std::string_view s) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  size_t n = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
  size_t i = 1;
  // E2 82 41 gives 2, so the 41 survives as "A"; ED A0 80 stops at 1, and its two stray
  // continuation bytes are then replaced one by one.
  while (i < n && i < s.size() && (b(i) & 0xC0) == 0x80) {
    if (i == 1 && ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F) || (c == 0xF0 && b(1) < 0x90) ||
                   (c == 0xF4 && b(1) > 0x8F)))
      break;
    ++i;
  }
  return i;
}

// `n` must come from sequence_length, since nothing is checked here; E3 80 80 with n = 3 gives
// 0x3000, which is_space accepts.
char32_t decode(std::string_view s, size_t n) {
  auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  if (n == 1) return b(0);
  if (n == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (n == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    size_t n = sequence_length(bytes);
    if (n) {
      out.append(bytes.substr(0, n));
    } else {
      out.append("\xEF\xBF\xBD");
      // At least 1, so the loop always advances.
      n = bad_length(bytes);
    }
    bytes.remove_prefix(n);
  }
  return out;
}

bool is_blank(std::string_view s) {
  while (!s.empty()) {
    size_t n = sequence_length(s);
    // Ill-formed bytes count as content, not as blank.
    if (!n || !is_space(decode(s, n))) return false;
    s.remove_prefix(n);
  }
  return true;
}

std::string host_of(const std::string& url) {
  static const std::regex re(R"(^[A-Za-z][A-Za-z0-9+.-]*://(?:[^@/?#]*@)?(\[[^\]]*\]|[^:/?#]*))");
  std::smatch m;
  return std::regex_search(url, m, re) ? m[1].str() : url;
}

bool is_http_url(std::string_view url) {
  auto starts = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

std::optional<std::string> origin_of(const std::string& url) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  CURLU* parsed = curl_url();
  std::optional<std::string> out;
  if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
      out = lower(scheme) + "://" + lower(host) + ":" + port;
    // The strings are libcurl's allocations; those never filled are still null, which curl_free
    // accepts.
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(parsed);
  return out;
}

std::string last_path_component(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace tafu
