/*
 * Checks how visible_frame turns a client rectangle into the visible one, and that unusable
 * extents leave it unchanged.
 */
#include "platform/linux/x11_frame.h"

#include <gtest/gtest.h>

namespace tafu {
namespace {

TEST(VisibleFrame, AddsTheManagersFrameAndTakesOffTheShadowMargin) {
  using List = std::vector<unsigned long>;
  const Rect client{100, 200, 800, 600};
  // Extents run left, right, top, bottom. A frame of {1, 1, 23, 4} grows the client outwards: x
  // 100 - 1 = 99, y 200 - 23 = 177, width 800 + 2 = 802, height 600 + 27 = 627. A margin shrinks
  // it the same way.
  struct Case {
    const char* name;
    List wm_frame;
    List client_margin;
    Rect visible;
  } cases[] = {
      {"no extents", {}, {}, client},
      {"frame of the window manager", {1, 1, 23, 4}, {}, {99, 177, 802, 627}},
      {"own title bar with a shadow", {}, {23, 23, 15, 31}, {123, 215, 754, 554}},
      {"both", {0, 0, 0, 0}, {10, 10, 10, 10}, {110, 210, 780, 580}},
      {"frame extents that are not four numbers", {1, 1, 23}, {10, 10}, client},
      {"a margin that leaves nothing", {}, {400, 400, 0, 0}, client},
      {"a margin past what X can place", {}, {0, 0, 0xffffffffUL, 0}, client},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visible_frame(client, c.wm_frame, c.client_margin), c.visible);
  }
}

}  // namespace
}  // namespace tafu
