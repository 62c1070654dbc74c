/*
 * Checks when WorkerPool::post accepts a job and which text a refusal carries, once with a full
 * queue and once with a thread that cannot start. Jobs report back through atomics, which the
 * tests poll for a limited time, so a lost job fails the test instead of hanging it.
 */
#include "worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace tafu {
namespace {

TEST(WorkerPool, AFullQueueRefusesTheExtraJobsWithATextAndRunsTheRest) {
  std::promise<void> release;
  // Shared, because several workers wait on the same release at once.
  auto released = release.get_future().share();
  std::atomic<int> ran{0};
  {
    // Two workers and room for three waiting jobs: of 20 posts, 2 + 3 = 5 are accepted and 15
    // refused.
    WorkerPool pool("http_request", 2, 3);
    int accepted = 0;
    std::vector<std::string> refusals;
    for (int i = 0; i < 20; ++i) {
      VoidResult posted = pool.post([&] {
        released.wait();
        ++ran;
      });
      posted.ok() ? void(++accepted) : refusals.push_back(posted.error());
      // Let the workers take their jobs, so the queue holds only what waits.
      if (i < 2) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(accepted, 5) << "two running and three waiting";
    ASSERT_EQ(refusals.size(), 15u);
    EXPECT_EQ(refusals[0], "http_request refused: too many calls are waiting");
    release.set_value();
    for (int i = 0; i < 200 && ran < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ran, 5);
    EXPECT_TRUE(pool.post([&] { ++ran; }).ok()) << "room again once the queue has drained";
    for (int i = 0; i < 200 && ran < 6; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ran, 6);
  }
}

TEST(WorkerPool, ARefusedThreadRefusesOnlyThatJob) {
  bool refuse = true;
  // The starter captures refuse by reference, so changing the flag later lets the same pool start
  // its thread.
  WorkerPool pool("sync_feishu_caldav", 1, 4, [&](std::function<void()> body) {
    return refuse ? false : WorkerPool::start_detached(std::move(body));
  });
  std::atomic<bool> ran{false};
  VoidResult refused = pool.post([&] { ran = true; });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "sync_feishu_caldav refused: the system has no thread for it");
  refuse = false;
  EXPECT_TRUE(pool.post([&] { ran = true; }).ok()) << "a later job gets its thread";
  for (int i = 0; i < 200 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace tafu
