#include "page_files.h"

#include <gtest/gtest.h>

namespace tafu {
namespace {

TEST(PageFiles, EveryServedFileDecompressesWithItsContentType) {
  struct Case {
    const char* path;
    const char* type;
    const char* marker;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8", "<canvas id=\"tafu-canvas\">"},
      {"/style.css", "text/css; charset=utf-8", "--tafu-orange"},
      {"/app.js", "text/javascript; charset=utf-8", ""},
      {"/tafu-engine.js", "text/javascript; charset=utf-8", "lerp"},
      {"/tafu-dialogues.js", "text/javascript; charset=utf-8", "TAFU_DIALOGUES"},
  };
  ASSERT_EQ(page_files().size(), 5u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto file = serve_page_file(c.path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->content_type, c.type);
    EXPECT_NE(file->body.find(c.marker), std::string::npos);
  }
  EXPECT_EQ(serve_page_file("/")->body, serve_page_file("/index.html")->body);
}

TEST(PageFiles, UnknownPathsAreNotServed) {
  for (const char* path : {"/missing.js", "/../index.html", "index.html", "/INDEX.HTML", "/index.html/"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(serve_page_file(path));
  }
}

TEST(PageFiles, CorruptDataIsNotServed) {
  static const unsigned char junk[] = {1, 2, 3, 4};
  PageFile broken[] = {{"/index.html", junk, sizeof junk, 100}};
  EXPECT_FALSE(serve_page_file("/index.html", broken));
}

}  // namespace
}  // namespace tafu
