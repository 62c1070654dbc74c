/*
 * Pins the exact JavaScript text that the host evaluates in the page. The script builders return
 * strings that are compared character by character, including the guard that skips a hook the page
 * has not defined. The event emitters run against a FakePlatform, whose list of scripts stays
 * empty until drain has run the posted work. Rewording a script therefore fails here even if it
 * would behave the same.
 */
#include "bridge/hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "bridge/events.h"
#include "bridge/script_number.h"
#include "fake_platform.h"

namespace tafu {
namespace {

TEST(ScriptNumber, ShortestRoundTripWithoutExponent) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {100, "100"},
      {-7.5, "-7.5"},
      {333.3333333333333, "333.3333333333333"},
      {1000.0 / 3.0, "333.3333333333333"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      {0.1, "0.1"},
      {0, "0"},
      {-0.0, "0"},
      {-1280, "-1280"},
      {2.5e-5, "0.000025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = script_number(c.value);
    EXPECT_EQ(text, c.text);
    // The zero case passes although -0.0 is written as "0", because 0.0 == -0.0 holds for doubles.
    // The sign of zero is the one thing lost.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << "must read back as the same double";
  }
}

TEST(Hooks, ExactScriptTexts) {
  EXPECT_EQ(hit_test_script(200, 100.5), "window.__tafuWinHitTest && window.__tafuWinHitTest(200, 100.5)");
  EXPECT_EQ(hit_test_script(-7.5, 1000.0 / 3.0),
            "window.__tafuWinHitTest && window.__tafuWinHitTest(-7.5, 333.3333333333333)");
  EXPECT_EQ(global_key_script(), "window.__tafuOnGlobalKey && window.__tafuOnGlobalKey()");
  EXPECT_EQ(moved_to_screen_script(), "window.__tafuMovedToScreen && window.__tafuMovedToScreen(-1, -1)");
  EXPECT_EQ(work_area_script({0, -32, 1280, 768}), "window.__tafuWorkArea && window.__tafuWorkArea(0, -32, 1280, 768)");
}

TEST(Events, PostedToTheMainThreadAndDeliveredAsJson) {
  testing::FakePlatform platform;
  // The lone \xff byte is not valid UTF-8. The expected text has U+FFFD (bytes EF BF BD) in its
  // place, with the quote and the line break escaped.
  emit_files_eaten(platform, Json{{"count", 2}, {"firstName", "a\"b\n\xff.txt"}});
  emit_tray_action(platform, "reset-pos");
  EXPECT_TRUE(platform.scripts.empty()) << "nothing is evaluated off the main loop";
  // One task per emit call, run in posting order, which the indexes below depend on.
  EXPECT_EQ(platform.drain(), 2);
  ASSERT_EQ(platform.scripts.size(), 2u);
  EXPECT_EQ(platform.scripts[0],
            "window.__TAFU_BRIDGE__ && window.__TAFU_BRIDGE__.deliver(\"tafu:files-eaten\", "
            "{\"count\":2,\"firstName\":\"a\\\"b\\n\xEF\xBF\xBD.txt\"})")
      << "invalid UTF-8 in a file name is replaced, never thrown";
  EXPECT_EQ(platform.scripts[1],
            "window.__TAFU_BRIDGE__ && window.__TAFU_BRIDGE__.deliver(\"tafu:tray-action\", \"reset-pos\")");
}

}  // namespace
}  // namespace tafu
