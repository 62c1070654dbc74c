/*
 * Exercises window placement against the fake platform: filling the primary work area, cycling
 * through the screens, and cutting panel bars out of a monitor's rectangle. The placement
 * functions read screens and position from the fake, then issue a move followed by a resize, which
 * the tests compare as logged text. The bar arithmetic is a pure function and needs no platform.
 */
#include "screens.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace tafu {
namespace {

TEST(PlaceOnPrimaryScreen, MovesThenSizesToTheWorkArea) {
  testing::FakePlatform platform;
  platform.primary = Rect{0, 0, 1280, 752};  // a 48 px panel at the bottom
  place_on_primary_screen(platform);
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"move 0,0", "resize 1280x752"}));
}

TEST(PlaceOnPrimaryScreen, UnknownPrimaryLeavesTheWindowAsCreated) {
  testing::FakePlatform platform;
  // primary is left unset, and without a target neither a move nor a resize may be attempted.
  place_on_primary_screen(platform);
  EXPECT_TRUE(platform.calls.empty());
}

TEST(PlaceOnPrimaryScreen, FailedMoveStillSizes) {
  testing::FakePlatform platform;
  platform.primary = Rect{10, 20, 800, 600};
  platform.fail_window_ops = true;
  place_on_primary_screen(platform);
  // Both calls are logged even though each is refused: a failed move must not skip the resize.
  EXPECT_EQ(platform.calls.size(), 2u);
}

}  // namespace
}  // namespace tafu

namespace tafu {
namespace {

// Evaluated directly rather than posted, so the tests that expect it find it in scripts without
// calling drain.
const std::string kMoved = "window.__tafuMovedToScreen && window.__tafuMovedToScreen(-1, -1)";

// Screens A, B, C side by side, B with a 48 px bar at its bottom, C below-right of B.
const std::vector<Rect> kThree{{0, 0, 1280, 800}, {1280, 0, 1920, 1032}, {3200, 200, 1024, 768}};

// A screen also claims positions up to 40 px left of or above it: B starts at x = 1280, so 1240
// counts as B and 1239 does not. Screens are tried in order and A is first, so 1250,0 is on A
// although it lies within B's margin. Right edges are exclusive: at 1280,0 the window is on B, or
// the target would be B instead of C. A position on no screen, or an unreadable one, leads to the
// second screen.
TEST(SwitchToNextScreen, NextInEnumerationOrderWrapping) {
  struct Case {
    const char* name;
    std::optional<Point> at;
    Rect target;
  } cases[] = {
      {"on A", Point{0, 0}, kThree[1]},
      {"on B", Point{1280, 0}, kThree[2]},
      {"on C wraps to A", Point{3200, 200}, kThree[0]},
      {"30 px left of B, below A, counts as B", Point{1250, 900}, kThree[2]},
      {"40 px left of B counts as B", Point{1240, 900}, kThree[2]},
      {"41 px left of B is on none", Point{1239, 900}, kThree[1]},
      {"left of B but on A: the first match wins", Point{1250, 0}, kThree[1]},
      {"30 px above C counts as C", Point{3300, 170}, kThree[0]},
      {"41 px above C is on none", Point{3300, 159}, kThree[1]},
      {"in A's lower right corner", Point{1279, 799}, kThree[1]},
      {"off every screen", Point{-5000, -5000}, kThree[1]},
      {"position unreadable", std::nullopt, kThree[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform platform;
    platform.screens = kThree;
    platform.position = c.at;
    switch_to_next_screen(platform);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{
                                  "move " + std::to_string(c.target.x) + "," + std::to_string(c.target.y),
                                  "resize " + std::to_string(c.target.width) + "x" + std::to_string(c.target.height)}))
        << "move first, then size";
    EXPECT_EQ(platform.scripts, (std::vector<std::string>{kMoved}));
  }
}

TEST(SwitchToNextScreen, TwoScreensAlternate) {
  testing::FakePlatform platform;
  // The second screen lies left of the origin, so negative coordinates must work as ordinary
  // positions.
  platform.screens = std::vector<Rect>{{0, 0, 1280, 752}, {-1024, 0, 1024, 768}};
  platform.position = Point{0, 0};
  switch_to_next_screen(platform);
  EXPECT_EQ(platform.position, (Point{-1024, 0}));
  // Starts from the position the previous move stored in the fake, so the switches chain.
  switch_to_next_screen(platform);
  EXPECT_EQ(platform.position, (Point{0, 0}));
  switch_to_next_screen(platform);
  EXPECT_EQ(platform.position, (Point{-1024, 0}));
  EXPECT_EQ(platform.size, (Point{1024, 768}));
  EXPECT_EQ(platform.scripts.size(), 3u);
}

TEST(SwitchToNextScreen, OneScreenTellsThePageAndStays) {
  testing::FakePlatform platform;
  platform.screens = std::vector<Rect>{{0, 0, 1280, 752}};
  switch_to_next_screen(platform);
  EXPECT_TRUE(platform.calls.empty());
  // This notice travels as a posted event, unlike the moved script, so nothing is evaluated until
  // drain runs.
  EXPECT_TRUE(platform.scripts.empty());
  platform.drain();
  EXPECT_EQ(platform.scripts, (std::vector<std::string>{"window.__TAFU_BRIDGE__ && "
                                                        "window.__TAFU_BRIDGE__.deliver(\"tafu:tray-action\", "
                                                        "\"single-screen\")"}));
}

TEST(SwitchToNextScreen, FailedEnumerationDoesNothing) {
  testing::FakePlatform platform;
  switch_to_next_screen(platform);
  EXPECT_TRUE(platform.calls.empty());
  // Zero shows that not even the single-screen notice was posted: unknown screens differ from one
  // screen.
  EXPECT_EQ(platform.drain(), 0);
  EXPECT_TRUE(platform.scripts.empty());
}

TEST(SwitchToNextScreen, FailedMoveStillSizesAndTellsThePage) {
  testing::FakePlatform platform;
  platform.screens = kThree;
  platform.fail_window_ops = true;
  switch_to_next_screen(platform);
  EXPECT_EQ(platform.calls.size(), 2u);
  EXPECT_EQ(platform.scripts, (std::vector<std::string>{kMoved}));
}

TEST(WorkAreaWithin, StrutsReachOnlyTheMonitorsTheyTouch) {
  // A 1280x800 monitor at the origin and a 1920x1080 one to its right: the desktop is 3200x1080.
  const Rect a{0, 0, 1280, 800}, b{1280, 0, 1920, 1080};
  Strut bottom_of_b{};
  // Start and end are inclusive, so B's pixels run from 1280 to 3199. The bar takes 48 from the
  // desktop's 1080, leaving B a height of 1032.
  bottom_of_b.bottom = 48, bottom_of_b.bottom_start_x = 1280, bottom_of_b.bottom_end_x = 3199;
  Strut bottom_of_a{};
  // A ends at 800, 280 px above the desktop's bottom edge, so only the last 40 px of this bar cut
  // into A: 800 - 40 = 760.
  bottom_of_a.bottom = 280 + 40, bottom_of_a.bottom_start_x = 0, bottom_of_a.bottom_end_x = 1279;
  Strut left_of_a{};
  left_of_a.left = 64, left_of_a.left_start_y = 0, left_of_a.left_end_y = 799;
  Strut right_of_b{};
  // Touches 200 px of the edge, yet the whole height of B loses the 100 px, because a work area
  // stays one rectangle: 1920 - 100 = 1820.
  right_of_b.right = 100, right_of_b.right_start_y = 100, right_of_b.right_end_y = 299;
  Strut top_everywhere{};
  top_everywhere.top = 24, top_everywhere.top_start_x = 0, top_everywhere.top_end_x = 3199;
  Strut covers_a{};
  // As wide as A itself, so applying it would leave no width; the monitor is then returned uncut.
  covers_a.left = 1280, covers_a.left_start_y = 0, covers_a.left_end_y = 799;
  struct Case {
    const char* name;
    Rect monitor;
    std::vector<Strut> struts;
    Rect area;
  } cases[] = {
      {"no bars", b, {}, b},
      {"bar at the bottom of B", b, {bottom_of_b}, {1280, 0, 1920, 1032}},
      {"B's bar leaves A alone", a, {bottom_of_b}, a},
      {"A's bar, measured from the desktop's taller bottom edge", a, {bottom_of_a}, {0, 0, 1280, 760}},
      {"A's bar leaves B alone", b, {bottom_of_a}, b},
      {"left bar on A", a, {left_of_a}, {64, 0, 1216, 800}},
      {"left bar of A does not reach B", b, {left_of_a}, b},
      {"right bar on part of B's edge", b, {right_of_b}, {1280, 0, 1820, 1080}},
      {"top bar across both", a, {top_everywhere, left_of_a}, {64, 24, 1216, 776}},
      {"top and bottom bars on B", b, {top_everywhere, bottom_of_b}, {1280, 24, 1920, 1008}},
      {"a bar over the whole monitor is ignored", a, {covers_a}, a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(work_area_within(c.monitor, 3200, 1080, c.struts), c.area);
  }
}

}  // namespace
}  // namespace tafu
