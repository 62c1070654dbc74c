/*
 * Answers a request path from a table of compressed files: an exact, case-sensitive match is
 * decompressed into a new body, and the content type follows from the path's ending alone.
 */
#include "page_files.h"

#include <brotli/decode.h>

namespace tafu {

std::string content_type_for(std::string_view path) {
  auto ends = [&](std::string_view ext) { return path.ends_with(ext); };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".js")) return "text/javascript; charset=utf-8";
  if (ends(".json")) return "application/json";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  return "application/octet-stream";
}

ServedFile not_found_page() {
  return {std::string("<!doctype html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"UTF-8\" />\n"
                      "<meta http-equiv=\"Content-Security-Policy\" content=\"") +
              kPagePolicy +
              "\" />\n<title>找不到页面</title>\n</head>\n<body>\n<p>找不到这个页面。</p>\n</body>\n</html>\n",
          content_type_for(".html")};
}

std::optional<ServedFile> serve_page_file(std::string_view path, std::span<const PageFile> files) {
  // Rewritten before the lookup, so the content type also comes from ".html".
  if (path.empty() || path == "/") path = "/index.html";
  for (const PageFile& f : files) {
    if (path != f.path) continue;
    // The body gets its full decompressed size up front, because the one-shot decoder cannot grow
    // it.
    ServedFile out{std::string(f.size, '\0'), content_type_for(path)};
    std::size_t size = f.size;
    // `size` goes in as the buffer's room and comes back as the bytes written, so a result shorter
    // than the table says is refused too.
    if (BrotliDecoderDecompress(f.compressed_size, f.data, &size, reinterpret_cast<uint8_t*>(out.body.data())) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        size != f.size)
      return std::nullopt;
    return out;
  }
  return std::nullopt;
}

}  // namespace tafu
