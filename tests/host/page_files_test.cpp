/*
 * Checks the lookup that turns a request path into a decompressed page file with its content type,
 * against the built-in table and against a damaged one passed in by the test. It also ties the
 * policy in the start page and in the not-found page to one shared constant.
 */
#include "page_files.h"

#include <gtest/gtest.h>

#include <regex>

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
  // Equals the number of rows above, so adding a served file means adding a row here.
  ASSERT_EQ(page_files().size(), 5u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto file = serve_page_file(c.path);
    // Stops the test before the dereferences below if the path is not served.
    ASSERT_TRUE(file);
    EXPECT_EQ(file->content_type, c.type);
    EXPECT_NE(file->body.find(c.marker), std::string::npos);
  }
  EXPECT_EQ(serve_page_file("/")->body, serve_page_file("/index.html")->body);
}

TEST(PageFiles, UnknownPathsAreNotServed) {
  // Lookup is by exact string: letter case, the leading slash and a trailing slash all count, and
  // ".." is not resolved.
  for (const char* path : {"/missing.js", "/../index.html", "index.html", "/INDEX.HTML", "/index.html/"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(serve_page_file(path));
  }
}

TEST(PageFiles, TheStartPageAndTheNotFoundPageShareOnePolicy) {
  std::string page = serve_page_file("/index.html")->body;
  // Holds iterators into page, so page must stay a named string that outlives it.
  std::smatch meta;
  ASSERT_TRUE(
      std::regex_search(page, meta, std::regex(R"re(http-equiv="Content-Security-Policy"\s+content="([^"]*)")re")));
  EXPECT_EQ(meta[1], kPagePolicy)
      << "the start page's meta element must say what kPagePolicy says, which the host also sends as a header";

  ServedFile missing = not_found_page();
  EXPECT_EQ(missing.content_type, "text/html; charset=utf-8");
  EXPECT_NE(missing.body.find("content=\"" + std::string(kPagePolicy) + "\""), std::string::npos);
  EXPECT_EQ(missing.body.find("<script"), std::string::npos) << "the fixed document runs nothing";
}

TEST(PageFiles, CorruptDataIsNotServed) {
  static const unsigned char junk[] = {1, 2, 3, 4};
  PageFile broken[] = {{"/index.html", junk, sizeof junk, 100}};
  // The path is in this table, so the refusal comes from the bytes and not from the lookup.
  EXPECT_FALSE(serve_page_file("/index.html", broken));
}

}  // namespace
}  // namespace tafu
