/*
 * Tests the loops that pace the desktop watcher, first alone and then on the watcher's own
 * threads. Most tests use a clock that grants sleeps at once until a thread's budget would be
 * exceeded and then refuses, which ends the loop, so cycle counts follow from budget and period.
 * Scripted wakes stand in for desktop events in the loops that wait for changes. The
 * DesktopWatcher tests that inspect results let the watcher be destroyed first, then drain the
 * platform and read the scripts it was given.
 */
#include "watcher/desktop_watcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../fake_platform.h"
#include "bridge/hooks.h"
#include "fake_desktop.h"

namespace tafu {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakeDesktop;
using testing::FakePlatform;

TEST(WatcherLoop, SleepsBeforeEveryCycle) {
  FakeClock clock(1000ms);
  std::vector<std::string> order;
  std::stop_source stop;
  // Twenty sleeps of 50 ms use up the 1000 ms and the next is refused. A loop that ran its cycle
  // before sleeping would reach 21 cycles.
  run_watcher_loop(clock, 50ms, stop.get_token(), [&] { order.push_back("cycle"); });
  EXPECT_EQ(order.size(), 20u) << "twenty 50 ms cycles in a second";
  // The clock keeps one list per thread, and this loop ran on the test's own thread.
  ASSERT_EQ(clock.sleeps().size(), 1u);
  EXPECT_EQ(clock.sleeps()[0], std::vector<std::chrono::milliseconds>(20, 50ms));
}

TEST(WatcherLoop, EndsWhenStopped) {
  FakeClock clock(1000ms);
  std::stop_source stop;
  int cycles = 0;
  run_watcher_loop(clock, 50ms, stop.get_token(), [&] {
    // The cycle that asks for the stop still finishes, but no fourth one starts.
    if (++cycles == 3) stop.request_stop();
  });
  EXPECT_EQ(cycles, 3);
}

TEST(WatcherLoop, EventLoopRunsOneCycleAFramePerBurstAndNoneWhileQuiet) {
  FakeClock clock(1000ms);
  std::stop_source stop;
  // Three bursts of events, then the probe is asked to stop.
  std::vector<Wake> wakes{Wake::kEvent, Wake::kEvent, Wake::kEvent, Wake::kStop};
  size_t next = 0;
  int cycles = 0;
  // The final kStop ends the loop and keeps `next` within the four scripted wakes.
  run_event_loop(
      clock, 16ms, stop.get_token(), [&] { return wakes[next++]; }, [&] { ++cycles; });
  EXPECT_EQ(cycles, 3) << "one cycle for each wake with events, none after the stop";
  ASSERT_EQ(clock.sleeps().size(), 1u);
  // These sleeps add up to 48 ms, far below the budget, so it is the stop and not the clock that
  // ends the loop.
  EXPECT_EQ(clock.sleeps()[0], std::vector<std::chrono::milliseconds>(3, 16ms)) << "a frame after every cycle";
}

// A foreground probe whose waits answer from a script; it counts the looks at the desktop.
struct ScriptedForeground : ForegroundProbe {
  std::vector<Wake> wakes;
  size_t next = 0;
  std::function<void()> on_wait;
  std::optional<ForegroundWindow> foreground() override { return std::nullopt; }
  std::optional<OverlayPlacement> overlay() override { return std::nullopt; }
  bool reports_changes() const override { return true; }
  Wake wait_for_change(std::chrono::milliseconds timeout, std::stop_token) override {
    // The wait must be given the 50 ms period and not the 16 ms frame.
    EXPECT_EQ(timeout, 50ms);
    // Runs before the answer is given, so the count already includes this wait when the loop reads
    // the watching state.
    if (on_wait) on_wait();
    // A used-up script answers kStop, so three scripted wakes mean four waits.
    return next < wakes.size() ? wakes[next++] : Wake::kStop;
  }
};

TEST(WatcherLoop, ForegroundLoopLooksOnlyAtChangesWhileWatching) {
  struct Case {
    const char* name;
    std::vector<Wake> wakes;
    std::vector<std::uint64_t> watching;  // as read after each wait: 0 off or hidden, else a switch count
    // In the "switched on" row the two zeros give a cycle each, the change to 1 gives a third, and
    // the last timeout at an unchanged 1 gives none. In the last row 1 and the change to 2 are
    // each looked at, and the repeated 2 is not.
    int cycles;
  } cases[] = {
      {"watching: the first wait's timeout looks once, later timeouts never",
       {Wake::kTimeout, Wake::kTimeout, Wake::kTimeout},
       {1, 1, 1},
       1},
      {"watching: every change is looked at", {Wake::kTimeout, Wake::kEvent, Wake::kEvent}, {1, 1, 1}, 3},
      {"perching off: a cycle every period, which forgets the last report",
       {Wake::kTimeout, Wake::kTimeout, Wake::kEvent},
       {0, 0, 0},
       3},
      {"switched on while nothing changes: looked at once, at once",
       {Wake::kTimeout, Wake::kTimeout, Wake::kTimeout, Wake::kTimeout},
       {0, 0, 1, 1},
       3},
      {"switched off and on between two looks: looked at again",
       {Wake::kTimeout, Wake::kTimeout, Wake::kTimeout},
       {1, 2, 2},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ten seconds is more than these few cycles can use, so the script decides when the loop ends.
    FakeClock clock(10s);
    std::stop_source stop;
    ScriptedForeground probe;
    probe.wakes = c.wakes;
    size_t waited = 0;
    probe.on_wait = [&] { ++waited; };
    int cycles = 0;
    // After wait n the callback returns entry n - 1, and the minimum holds it at the last entry
    // during the extra wait that stops the loop. It must not be called before the first wait, when
    // `waited` is still 0.
    run_foreground_loop(
        clock, probe, 50ms, 16ms, stop.get_token(), [&] { return c.watching[std::min(waited, c.watching.size()) - 1]; },
        [&] { ++cycles; });
    EXPECT_EQ(cycles, c.cycles);
  }
}

TEST(SystemClock, StopCutsTheSleepShort) {
  SystemClock clock;
  std::stop_source stop;
  // The request may arrive before the sleep starts or during it, and the result has to be false
  // either way.
  std::jthread stopper([&] { stop.request_stop(); });
  // An hour-long sleep that must end when asked; the test would hang otherwise.
  EXPECT_FALSE(clock.sleep_for(std::chrono::hours(1), stop.get_token()));
  // A stop request cannot be taken back, so the undisturbed sleep needs a source of its own.
  std::stop_source idle;
  EXPECT_TRUE(clock.sleep_for(1ms, idle.get_token()));
}

// Each thread's probe is a view of the one fake desktop; the views note which thread made them.
template <typename Probe>
std::function<std::unique_ptr<Probe>()> view_of(FakeDesktop& desktop, std::mutex& mutex,
                                                std::set<std::thread::id>& threads) {
  // The factory keeps references, so desktop, mutex and set must outlive the watcher. The id it
  // notes is that of the thread that calls it.
  return [&desktop, &mutex, &threads]() -> std::unique_ptr<Probe> {
    {
      // Several watcher threads may insert at once. The inner block releases the lock before the
      // probe is made.
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    }
    // The branches not chosen are dropped at compile time; their pointers to other probe types
    // would not convert to the return type.
    if constexpr (std::is_same_v<Probe, PointerProbe>) {
      struct P : PointerProbe {
        // A view owns nothing, so destroying the probe leaves the shared desktop in place.
        FakeDesktop& d;
        explicit P(FakeDesktop& x) : d(x) {}
        std::optional<PointerSample> pointer() override { return d.pointer(); }
        std::optional<OverlayPlacement> overlay() override { return d.overlay(); }
      };
      return std::make_unique<P>(desktop);
    } else if constexpr (std::is_same_v<Probe, ForegroundProbe>) {
      struct F : ForegroundProbe {
        FakeDesktop& d;
        explicit F(FakeDesktop& x) : d(x) {}
        std::optional<ForegroundWindow> foreground() override { return d.foreground(); }
        std::optional<OverlayPlacement> overlay() override { return d.overlay(); }
      };
      return std::make_unique<F>(desktop);
    } else {
      struct K : KeyProbe {
        FakeDesktop& d;
        explicit K(FakeDesktop& x) : d(x) {}
        bool take_key_pressed() override { return d.take_key_pressed(); }
        void drop_keys() override { d.drop_keys(); }
      };
      return std::make_unique<K>(desktop);
    }
  };
}

TEST(DesktopWatcher, ThreeThreadsEachWithItsOwnProbeAndPeriod) {
  FakePlatform platform;
  FakeDesktop desktop;
  desktop.step = {5, 0};  // the cursor keeps moving
  desktop.front = ForegroundWindow{77, Rect{10, 20, 400, 300}};
  desktop.press_key();
  AppState state;
  state.perch_enabled->store(true);
  FakeClock clock(1000ms);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  {
    // The inner block destroys the watcher, which joins its threads before the test reads what
    // they left behind.
    DesktopWatcher watcher(
        platform, state,
        {view_of<PointerProbe>(desktop, mutex, threads), view_of<ForegroundProbe>(desktop, mutex, threads),
         view_of<KeyProbe>(desktop, mutex, threads)},
        clock, 4242);
    // Waits until three loops have been refused a sleep, which means their cycles are done.
    clock.wait_until_spent(3);
  }

  EXPECT_EQ(threads.size(), 3u) << "each probe is made on a thread of its own";
  EXPECT_FALSE(threads.count(std::this_thread::get_id()));
  auto sleeps = clock.sleeps();
  std::vector<size_t> counts;
  for (const auto& list : sleeps) {
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(std::all_of(list.begin(), list.end(), [&](auto p) { return p == list[0]; }));
    // Packs number and period into one value, so 4 sleeps of 220 ms become 4220. Sorting then
    // makes the result independent of the order of thread ids.
    counts.push_back(list.size() * 1000 + static_cast<size_t>(list[0].count()));
  }
  std::sort(counts.begin(), counts.end());
  // Four key periods take 880 ms and a fifth would reach 1100, over the budget of 1000.
  EXPECT_EQ(counts, (std::vector<size_t>{4 * 1000 + 220, 20 * 1000 + 50, 20 * 1000 + 50}))
      << "cycles and periods: keys 4 x 220 ms, the other two 20 x 50 ms";

  platform.drain();
  auto count = [&](const std::string& prefix) {
    return std::count_if(platform.scripts.begin(), platform.scripts.end(),
                         [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("window.__tafuWinHitTest"), 20) << "the cursor moved before every cycle";
  // Taking the key press clears it, so the later key cycles find nothing to report.
  EXPECT_EQ(count(global_key_script()), 1);
  // The front window stays the same through the 20 looks, so it is reported once.
  EXPECT_EQ(count("window.__TAFU_BRIDGE__ && window.__TAFU_BRIDGE__.deliver(\"tafu:active-window\""), 1);
}

TEST(DesktopWatcher, ThreadWithoutProbeEndsAndTheOthersRun) {
  FakePlatform platform;
  FakeDesktop desktop;
  desktop.press_key();
  AppState state;
  // Room for two key cycles of 220 ms.
  FakeClock clock(440ms);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  {
    // One factory returns no probe and the next is itself empty; both must leave the key thread
    // unaffected.
    DesktopWatcher watcher(
        platform, state,
        {[] { return std::unique_ptr<PointerProbe>(); }, nullptr, view_of<KeyProbe>(desktop, mutex, threads)}, clock,
        1);
    // Just the key loop sleeps here, so waiting for more than one would hang.
    clock.wait_until_spent(1);
  }
  platform.drain();
  // Comparing the whole list also shows that the two threads without a probe sent nothing.
  EXPECT_EQ(platform.scripts, (std::vector<std::string>{global_key_script()}));
}

TEST(DesktopWatcher, DestructionStopsRealSleeps) {
  FakePlatform platform;
  FakeDesktop desktop;
  AppState state;
  // Declared before the watcher and so destroyed after it, as are the desktop, mutex and set that
  // its threads use.
  SystemClock clock;
  std::mutex mutex;
  std::set<std::thread::id> threads;
  // Would run forever on the system clock: the destructor must stop and join all three.
  DesktopWatcher watcher(
      platform, state,
      {view_of<PointerProbe>(desktop, mutex, threads), view_of<ForegroundProbe>(desktop, mutex, threads),
       view_of<KeyProbe>(desktop, mutex, threads)},
      clock, 1);
}

}  // namespace
}  // namespace tafu
