#pragma once
// The page files compiled into the executable, Brotli-compressed, and their lookup.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tafu {

struct PageFile {
  const char* path;  // "/index.html"
  const unsigned char* data;
  std::size_t compressed_size;
  std::size_t size;
};

// Defined in the generated source.
const std::span<const PageFile> page_files();

struct ServedFile {
  std::string body;
  std::string content_type;
};

// The content security policy of every document the app serves. The start page repeats it in its
// own meta element, so that it holds in a plain browser too. Connections go to https anywhere, and
// over plain http only to this machine (a model server of the user's own, reached without the relay).
inline constexpr const char* kPagePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; media-src 'self' data: "
    "blob:; font-src 'self' data:; connect-src 'self' https: http://127.0.0.1:* http://localhost:*; object-src 'none'; "
    "frame-src 'none'; base-uri 'none'; form-action 'none'";

// What a path of the app's origin that names no file gets: one fixed document, without script and
// under the same policy, whatever the path says.
ServedFile not_found_page();

// The decompressed file for a request path ("/" means the start page); nullopt when unknown.
std::optional<ServedFile> serve_page_file(std::string_view path, std::span<const PageFile> files = page_files());
std::string content_type_for(std::string_view path);

}  // namespace tafu
