/*
 * Checks how a queue splits posted tasks into turns with a time budget. push tells the caller
 * whether a turn must be scheduled, and run_turn tells whether another has to follow. Two tests
 * advance a fake clock from inside the tasks, and the last uses real threads to look for lost or
 * repeated tasks.
 */
#include "turn_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tafu {
namespace {

using namespace std::chrono_literals;

// A clock that moves only when a task says it took time.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  // The returned function points back at this object, so the clock has to outlive the queue.
  TurnQueue::Clock reader() {
    return [this] { return now; };
  }
};

TEST(TurnQueue, ATurnRunsTasksInOrderUntilItsBudgetIsSpent) {
  FakeClock clock;
  TurnQueue queue(5ms, clock.reader());
  std::vector<int> ran;
  EXPECT_TRUE(queue.push([&] { ran.push_back(0), clock.now += 1ms; })) << "the first task asks for a turn";
  for (int i = 1; i < 12; ++i)
    EXPECT_FALSE(queue.push([&, i] { ran.push_back(i), clock.now += 1ms; })) << "a turn is already asked for";

  EXPECT_TRUE(queue.run_turn()) << "tasks are left";
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4})) << "five 1 ms tasks fill a 5 ms turn";
  // Twelve tasks of 1 ms take three turns, of 5, 5 and 2 tasks.
  EXPECT_TRUE(queue.run_turn());
  EXPECT_FALSE(queue.run_turn()) << "the last turn empties the queue";
  ASSERT_EQ(ran.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(ran[i], i) << "tasks run in the order they were posted";

  EXPECT_TRUE(queue.push([] {})) << "after the queue ran dry, the next task asks for a new turn";
}

TEST(TurnQueue, ATaskLongerThanTheBudgetStillRunsAndTasksItPostsAreKept) {
  FakeClock clock;
  TurnQueue queue(5ms, clock.reader());
  int ran = 0;
  std::function<void()> slow = [&] {
    ++ran;
    clock.now += 50ms;
    // The third run posts nothing, which lets the queue run empty.
    if (ran < 3) EXPECT_FALSE(queue.push(slow)) << "a task posted during a turn needs no new turn";
  };
  queue.push(slow);
  EXPECT_TRUE(queue.run_turn());
  EXPECT_EQ(ran, 1) << "every turn runs one task, however long";
  EXPECT_TRUE(queue.run_turn());
  EXPECT_FALSE(queue.run_turn());
  EXPECT_EQ(ran, 3);
}

TEST(TurnQueue, TasksPostedFromManyThreadsEachRunOnce) {
  TurnQueue queue(1ms);
  std::atomic<int> turns_asked{0};
  std::atomic<bool> posting{true};
  int ran = 0;  // only the turns touch it
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i)
        if (queue.push([&] { ++ran; })) ++turns_asked;
    });
  // The UI thread's part: run a turn whenever one was asked for and not yet finished.
  int turns_running = 0;
  std::thread ui([&] {
    // `posting` is read first. It turns false after the posting threads are joined, so turns_asked
    // is final by then and no requested turn is missed.
    while (posting || turns_running < turns_asked) {
      if (turns_running < turns_asked) {
        // One requested turn goes on until run_turn reports an empty queue; after that a new push
        // has to ask again.
        while (queue.run_turn()) {
        }
        ++turns_running;
      }
      std::this_thread::yield();
    }
  });
  for (auto& t : threads) t.join();
  posting = false;
  ui.join();
  // Four threads post 5000 tasks each. Reading the plain int is fine here because the thread that
  // changed it has been joined.
  EXPECT_EQ(ran, 20000) << "no task lost or run twice";
  EXPECT_FALSE(queue.run_turn()) << "nothing left over";
}

}  // namespace
}  // namespace tafu
