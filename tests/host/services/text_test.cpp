/*
 * Tables and single checks for the text helpers: repairing UTF-8, detecting blank text, and taking
 * hosts and last components out of addresses and paths.
 */
#include "services/text.h"

#include <gtest/gtest.h>

namespace tafu {
namespace {

TEST(Text, InvalidUtf8IsReplaced) {
  struct Case {
    const char* name;
    std::string in;
    // EF BF BD is U+FFFD, the replacement character. A sequence that starts well but is cut off
    // becomes one mark, so E4 B8 gives one. Bytes that can never form a character get one each: C0
    // AF gives two and ED A0 80 gives three.
    std::string out;
  } cases[] = {
      {"ascii", "abc", "abc"},
      {"chinese", "中文", "中文"},
      {"lone continuation", "a\x80z", "a\xEF\xBF\xBDz"},
      {"latin-1 byte", "caf\xE9", "caf\xEF\xBF\xBD"},
      {"truncated three-byte", "\xE4\xB8", "\xEF\xBF\xBD"},
      {"truncated then ascii", "\xE4\xB8x", "\xEF\xBF\xBDx"},
      {"overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"four-byte emoji", "\xF0\x9F\x90\x99", "\xF0\x9F\x90\x99"},
      {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_valid_utf8(c.in), c.out);
  }
}

TEST(Text, BlankMeansOnlyUnicodeWhiteSpace) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\r\n"));
  EXPECT_TRUE(is_blank("\xE3\x80\x80\xC2\xA0"));  // ideographic space, no-break space
  EXPECT_FALSE(is_blank(" x "));
  EXPECT_FALSE(is_blank("\xE2\x80\x8B"));  // zero-width space is not white space
}

TEST(Text, AddressesAndPaths) {
  EXPECT_EQ(host_of("https://caldav.feishu.cn"), "caldav.feishu.cn");
  // User name and port are both stripped from the host.
  EXPECT_EQ(host_of("http://user@127.0.0.1:8080/x"), "127.0.0.1");
  EXPECT_TRUE(is_http_url("HTTPS://example.com"));
  EXPECT_TRUE(is_http_url("http://a"));
  EXPECT_FALSE(is_http_url("file:///etc/passwd"));
  EXPECT_FALSE(is_http_url("example.com"));
  EXPECT_FALSE(is_http_url("http://"));
  EXPECT_EQ(last_path_component("/home/a/b.txt"), "b.txt");
  // A trailing slash is ignored, so a folder still has a name, while the root has none.
  EXPECT_EQ(last_path_component("/home/a/dir/"), "dir");
  EXPECT_EQ(last_path_component("/"), "");
}

}  // namespace
}  // namespace tafu
