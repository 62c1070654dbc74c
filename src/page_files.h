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

// The decompressed file for a request path ("/" means the start page); nullopt when unknown.
std::optional<ServedFile> serve_page_file(std::string_view path, std::span<const PageFile> files = page_files());
std::string content_type_for(std::string_view path);

}  // namespace tafu
