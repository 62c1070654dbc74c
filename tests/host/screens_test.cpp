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
  place_on_primary_screen(platform);
  EXPECT_TRUE(platform.calls.empty());
}

TEST(PlaceOnPrimaryScreen, FailedMoveStillSizes) {
  testing::FakePlatform platform;
  platform.primary = Rect{10, 20, 800, 600};
  platform.fail_window_ops = true;
  place_on_primary_screen(platform);
  EXPECT_EQ(platform.calls.size(), 2u);
}

}  // namespace
}  // namespace tafu
