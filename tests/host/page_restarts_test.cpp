/*
 * Drives the restart limiter with a hand-moved clock.
 */
#include "page_restarts.h"

#include <gtest/gtest.h>

namespace tafu {
namespace {

using namespace std::chrono_literals;

TEST(PageRestarts, AFewRestartsAMinuteThenNoneUntilTheOldestIsAMinuteOld) {
  std::chrono::steady_clock::time_point now{};
  // Captures now by reference, so each += moves the limiter's time.
  PageRestarts restarts([&] { return now; });
  for (int i = 0; i < PageRestarts::kMaxRestarts; ++i) {
    EXPECT_TRUE(restarts.allow()) << "restart " << i + 1 << " of a minute";
    now += 10s;
  }
  EXPECT_FALSE(restarts.allow()) << "a page that keeps ending stays down";
  EXPECT_FALSE(restarts.allow()) << "a refused restart does not count, and is refused again";
  now += 31s;  // the first restart is now a minute old
  EXPECT_TRUE(restarts.allow()) << "once the first restart is a minute old, one more";
  // Three passes of 10 s plus 31 s make the first restart 61 s old, but the second only 51 s.
  EXPECT_FALSE(restarts.allow());
}

}  // namespace
}  // namespace tafu
