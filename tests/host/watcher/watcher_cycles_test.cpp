/*
 * Drives the hit-test, key and foreground cycles one look at a time against fakes, with no thread
 * or timer. Each fixture joins one cycle to a FakePlatform, a FakeDesktop and an AppState. A step
 * clears the old scripts, runs the cycle once and drains the platform, which puts the queued
 * scripts into platform.scripts. Tests change the desktop or the shared flags between steps. What
 * a cycle remembers, such as the last position or report, carries over from step to step, so the
 * order of steps within a test matters.
 */
#include "watcher/watcher_cycles.h"

#include <gtest/gtest.h>

#include "../fake_platform.h"
#include "app_state.h"
#include "bridge/hooks.h"
#include "fake_desktop.h"

namespace tafu {
namespace {

using testing::FakeDesktop;
using testing::FakePlatform;

// The cycle is built from the members above it, so it must stay declared after them.
struct HitTestFixture {
  FakePlatform platform;
  FakeDesktop desktop;
  AppState state;
  HitTestCycle cycle{platform, desktop, state.hidden};

  // Runs one cycle and returns the scripts it had evaluated on the UI thread.
  std::vector<std::string> step() {
    // Clearing first limits the result to this step. The check between run() and drain() proves
    // the cycle only queued its script.
    platform.scripts.clear();
    cycle.run();
    EXPECT_TRUE(platform.scripts.empty()) << "a watcher never evaluates off the UI thread";
    platform.drain();
    return platform.scripts;
  }
};

// The limit of two pixels applies to each axis by itself, not to the sum: from (100, 100), a move
// to (99, 99) totals two pixels but sends nothing, while (100, 98) sends.
TEST(HitTestCycle, FirstCycleAlwaysAsksThenOnlyMovesOfTwoPixels) {
  struct Case {
    const char* name;
    Point to;
    bool sends;
  } cases[] = {
      {"one pixel on both axes", {101, 101}, false},
      {"two pixels right", {102, 100}, true},
      {"two pixels up", {100, 98}, true},
      {"one pixel left and one up", {99, 99}, false},
      {"no move", {100, 100}, false},
      {"far away", {900, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitTestFixture f;
    f.desktop.move_cursor({100, 100});
    EXPECT_EQ(f.step(), (std::vector<std::string>{"window.__tafuWinHitTest && window.__tafuWinHitTest(100, 100)"}))
        << "the first cycle after start always counts";
    f.desktop.move_cursor(c.to);
    auto sent = f.step();
    if (c.sends) {
      // The literal text checked above pins the format, so hit_test_script can be relied on here.
      EXPECT_EQ(sent, (std::vector<std::string>{hit_test_script(c.to.x, c.to.y)}));
    } else {
      EXPECT_TRUE(sent.empty());
    }
  }
}

TEST(HitTestCycle, SmallMovesDoNotAddUp) {
  HitTestFixture f;
  f.desktop.move_cursor({100, 100});
  f.step();
  // One pixel from (100, 100) is neither sent nor stored. Had (101, 100) been stored, the next
  // move to (102, 100) would count as one pixel and stay silent.
  f.desktop.move_cursor({101, 100});
  EXPECT_TRUE(f.step().empty());
  f.desktop.move_cursor({102, 100});
  EXPECT_EQ(f.step().size(), 1u) << "two pixels from the last position that was sent";
}

TEST(HitTestCycle, HeldButtonSendsNothingUntilReleased) {
  HitTestFixture f;
  f.desktop.move_cursor({100, 100});
  f.step();
  f.desktop.set_buttons(true);
  for (int x : {150, 300, 450}) {
    f.desktop.move_cursor({x, 300});
    EXPECT_TRUE(f.step().empty()) << "dragging at x " << x;
  }
  // The cursor rests at (450, 300) across the release, so a script now proves that positions seen
  // during the drag were not stored.
  f.desktop.set_buttons(false);
  EXPECT_EQ(f.step(), (std::vector<std::string>{hit_test_script(450, 300)}))
      << "after release the cursor is compared with the last position sent before the press";
}

TEST(HitTestCycle, HiddenPausesAndShowingResumes) {
  HitTestFixture f;
  f.state.hidden->store(true);
  f.desktop.move_cursor({10, 10});
  EXPECT_TRUE(f.step().empty());
  EXPECT_EQ(f.desktop.pointer_reads, 0) << "a hidden pet does not even read the cursor";
  // The hidden cycle stored nothing, so this one still counts as the first and sends without any
  // move.
  f.state.hidden->store(false);
  EXPECT_EQ(f.step().size(), 1u);
}

TEST(HitTestCycle, UnreadableCursorSkipsAndKeepsTheLastPosition) {
  HitTestFixture f;
  f.desktop.move_cursor({100, 100});
  f.step();
  // A failed read must not clear the stored position, or (101, 100) would count as a first cycle
  // and be sent.
  f.desktop.cursor.reset();
  EXPECT_TRUE(f.step().empty());
  f.desktop.move_cursor({101, 100});
  EXPECT_TRUE(f.step().empty()) << "compared with (100, 100), still the last position";
}

TEST(HitTestCycle, UnreadableOverlayStoresThePositionWithoutAsking) {
  HitTestFixture f;
  // The cursor can be read but not converted. The position is stored all the same, so (101, 101)
  // is one pixel away on each axis and silent, while (103, 101) is three away on x and sent.
  f.desktop.placement.reset();
  f.desktop.move_cursor({100, 100});
  EXPECT_TRUE(f.step().empty());
  f.desktop.placement = OverlayPlacement{{0, 0}, 1.0};
  f.desktop.move_cursor({101, 101});
  EXPECT_TRUE(f.step().empty()) << "(100, 100) was stored although nothing was sent";
  f.desktop.move_cursor({103, 101});
  EXPECT_EQ(f.step().size(), 1u);
}

// The page position is (cursor - overlay origin) / scale, neither rounded nor clamped to the
// window: (1275 - 1280) / 2 = -2.5 and 3 / 2 = 1.5. Whole results are written without a decimal
// point.
TEST(HitTestCycle, ConvertsPhysicalToPagePixels) {
  struct Case {
    const char* name;
    OverlayPlacement overlay;
    Point cursor;
    const char* script;
  } cases[] = {
      {"scale 1.5 at the origin",
       {{0, 0}, 1.5},
       {300, 150},
       "window.__tafuWinHitTest && window.__tafuWinHitTest(200, 100)"},
      {"second screen to the left",
       {{-1920, 0}, 1.0},
       {-1900, 40},
       "window.__tafuWinHitTest && window.__tafuWinHitTest(20, 40)"},
      {"left of the window",
       {{1280, 0}, 2.0},
       {1275, 3},
       "window.__tafuWinHitTest && window.__tafuWinHitTest(-2.5, 1.5)"},
      {"thirds",
       {{0, 0}, 1.5},
       {1, 500},
       "window.__tafuWinHitTest && window.__tafuWinHitTest(0.6666666666666666, 333.3333333333333)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitTestFixture f;
    f.desktop.placement = c.overlay;
    f.desktop.move_cursor(c.cursor);
    EXPECT_EQ(f.step(), (std::vector<std::string>{c.script}));
  }
}

TEST(HitTestCycle, ZeroScaleCountsAsAFailedRead) {
  HitTestFixture f;
  // The conversion divides by the scale. The cursor is readable and this is a first cycle, so the
  // zero scale alone keeps it silent.
  f.desktop.placement = OverlayPlacement{{0, 0}, 0.0};
  f.desktop.move_cursor({100, 100});
  EXPECT_TRUE(f.step().empty());
}

struct KeyFixture {
  FakePlatform platform;
  FakeDesktop desktop;
  AppState state;
  KeyCycle cycle{platform, desktop, state.hidden};

  // Runs one cycle and returns how many scripts it sent. The expected text has no argument, so the
  // page learns that typing happened but not which key.
  int calls() {
    platform.scripts.clear();
    cycle.run();
    platform.drain();
    for (const auto& s : platform.scripts) EXPECT_EQ(s, "window.__tafuOnGlobalKey && window.__tafuOnGlobalKey()");
    return static_cast<int>(platform.scripts.size());
  }
};

TEST(KeyCycle, OneCallPerCycleWithTyping) {
  KeyFixture f;
  EXPECT_EQ(f.calls(), 0) << "no typing";
  f.desktop.press_key();
  f.desktop.press_key();
  f.desktop.press_key();
  EXPECT_EQ(f.calls(), 1) << "several keys between two polls";
  EXPECT_EQ(f.calls(), 0) << "the poll consumed them";
}

TEST(KeyCycle, HiddenDropsTheKeysUnreported) {
  KeyFixture f;
  // While hidden the cycle takes the drop path instead of the read path. key_drops still being 1
  // at the end shows that a visible cycle reads the keys and no longer drops them.
  f.state.hidden->store(true);
  f.desktop.press_key();
  EXPECT_EQ(f.calls(), 0);
  EXPECT_EQ(f.desktop.key_drops, 1) << "what arrives while hidden is drained, not left to pile up";
  EXPECT_EQ(f.desktop.key_reads, 0) << "no key is reported while hidden";
  f.state.hidden->store(false);
  EXPECT_EQ(f.calls(), 0) << "keys typed while hidden are not reported once shown";
  f.desktop.press_key();
  EXPECT_EQ(f.calls(), 1);
  EXPECT_EQ(f.desktop.key_drops, 1);
}

// Unlike the other two cycles, this one takes the whole AppState, because it depends on the
// perching switches as well as on hidden. The constructor turns perching on, since nothing is
// reported without it.
struct ForegroundFixture {
  static constexpr std::int64_t kOwnPid = 4242;
  FakePlatform platform;
  FakeDesktop desktop;
  AppState state;
  ForegroundCycle cycle{platform, desktop, state, kOwnPid};

  ForegroundFixture() { state.perch_enabled->store(true); }
  void show(std::int64_t pid, Rect outer, bool shown = true) { desktop.front = ForegroundWindow{pid, outer, shown}; }
  std::vector<std::string> step() {
    platform.scripts.clear();
    cycle.run();
    EXPECT_TRUE(platform.scripts.empty()) << "a watcher never evaluates off the UI thread";
    platform.drain();
    return platform.scripts;
  }
};

// The payload is inserted unquoted, so the page receives a JSON object and not a string.
std::string active_window(const char* payload) {
  return std::string("window.__TAFU_BRIDGE__ && window.__TAFU_BRIDGE__.deliver(\"tafu:active-window\", ") + payload +
         ")";
}

// A perch must be wider than 260 and higher than 180, both at once: 260 x 900 and 900 x 180 each
// fail on one side. It also needs a readable rectangle, must not be minimized, and must have a
// known owner other than the host; pid 0 means unknown.
TEST(ForegroundCycle, WhichWindowsArePerches) {
  struct Case {
    const char* name;
    std::optional<ForegroundWindow> front;
    bool reported;
  } cases[] = {
      {"261 x 181", ForegroundWindow{77, Rect{10, 20, 261, 181}}, true},
      {"260 wide", ForegroundWindow{77, Rect{10, 20, 260, 900}}, false},
      {"180 high", ForegroundWindow{77, Rect{10, 20, 900, 180}}, false},
      {"minimized", ForegroundWindow{77, Rect{10, 20, 900, 700}, false}, false},
      {"rectangle unreadable", ForegroundWindow{77, std::nullopt}, false},
      {"the host's own window", ForegroundWindow{ForegroundFixture::kOwnPid, Rect{0, 0, 1280, 752}}, false},
      {"owner unknown", ForegroundWindow{0, Rect{10, 20, 900, 700}}, false},
      {"no window in front", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so no earlier report can hide this one as unchanged.
    ForegroundFixture f;
    f.desktop.front = c.front;
    EXPECT_EQ(f.step().size(), c.reported ? 1u : 0u);
  }
}

// Position is taken relative to the overlay origin and then divided by the scale, while size is
// only divided: 300 / 1.5 = 200 and 600 / 1.5 = 400, then 1900 - 1920 = -20. Whole numbers keep
// their ".0" here, unlike in the hit-test script.
TEST(ForegroundCycle, ReportsInPagePixelsRelativeToTheOverlay) {
  ForegroundFixture f;
  f.desktop.placement = OverlayPlacement{{0, 0}, 1.5};
  f.show(31337, {300, 150, 600, 450});
  EXPECT_EQ(f.step(), (std::vector<std::string>{active_window(
                          R"({"appName":"win-31337","x":200.0,"y":100.0,"width":400.0,"height":300.0})")}));

  ForegroundFixture g;
  g.desktop.placement = OverlayPlacement{{1920, 100}, 1.0};
  g.show(5, {1900, 90, 400, 300});
  EXPECT_EQ(g.step(), (std::vector<std::string>{
                          active_window(R"({"appName":"win-5","x":-20.0,"y":-10.0,"width":400.0,"height":300.0})")}));
}

// A report is due when the pid or any part of the rectangle differs from the stored one. The
// host's own window does not replace the stored report, so coming back to pid 78 in the same place
// is no change.
TEST(ForegroundCycle, ReportsOnlyChanges) {
  ForegroundFixture f;
  f.show(77, {10, 20, 400, 300});
  EXPECT_EQ(f.step().size(), 1u);
  EXPECT_TRUE(f.step().empty()) << "a window that keeps still is reported once";
  f.show(77, {11, 20, 400, 300});
  EXPECT_EQ(f.step().size(), 1u) << "moved by one pixel";
  f.show(77, {11, 20, 401, 300});
  EXPECT_EQ(f.step().size(), 1u) << "resized";
  f.show(78, {11, 20, 401, 300});
  EXPECT_EQ(f.step().size(), 1u) << "another program's window in the same place";
  f.show(ForegroundFixture::kOwnPid, {0, 0, 1280, 752});
  EXPECT_TRUE(f.step().empty()) << "clicking the overlay sends nothing";
  f.show(78, {11, 20, 401, 300});
  EXPECT_TRUE(f.step().empty()) << "the last report stays in force while the host was in front";
}

TEST(ForegroundCycle, PerchingOffForgetsTheLastReport) {
  ForegroundFixture f;
  f.show(77, {10, 20, 400, 300});
  EXPECT_EQ(f.step().size(), 1u);
  // The step after this is needed: the cycle forgets its report when it sees the switch off.
  f.state.perch_enabled->store(false);
  EXPECT_TRUE(f.step().empty()) << "nothing while perching is off";
  f.state.perch_enabled->store(true);
  EXPECT_EQ(f.step().size(), 1u) << "the same window again, at once";

  // Off and on again between two looks: the look never saw it off, yet reports again.
  f.state.perch_switched_on->fetch_add(1);
  // perch_enabled stayed true throughout, so only the raised perch_switched_on count can make the
  // next step report the same window again. watching() is non-zero while there is something to
  // watch.
  EXPECT_NE(f.cycle.watching(), 0u);
  EXPECT_EQ(f.step().size(), 1u) << "switched on again unseen";
  EXPECT_TRUE(f.step().empty());
  f.state.hidden->store(true);
  EXPECT_EQ(f.cycle.watching(), 0u) << "nothing is watched while hidden";
}

TEST(ForegroundCycle, HiddenPausesAndKeepsTheLastReport) {
  ForegroundFixture f;
  f.show(77, {10, 20, 400, 300});
  EXPECT_EQ(f.step().size(), 1u);
  f.state.hidden->store(true);
  // The move to x 50 happens while hidden and must not be stored, or the return to x 10 would look
  // like a change and be reported. Turning perching off forgets the report; hiding keeps it.
  f.show(77, {50, 20, 400, 300});
  EXPECT_TRUE(f.step().empty());
  f.show(77, {10, 20, 400, 300});
  f.state.hidden->store(false);
  EXPECT_TRUE(f.step().empty()) << "back where it was reported before hiding";
}

TEST(ForegroundCycle, UnreadableOverlayKeepsTheReportStored) {
  ForegroundFixture f;
  // The window is stored as seen before the overlay read fails, so its report is lost, not
  // postponed. The next one comes only when the window changes, here from x 10 to 12.
  f.desktop.placement.reset();
  f.show(77, {10, 20, 400, 300});
  EXPECT_TRUE(f.step().empty());
  f.desktop.placement = OverlayPlacement{{0, 0}, 1.0};
  EXPECT_TRUE(f.step().empty()) << "the unchanged window is not retried";
  f.show(77, {12, 20, 400, 300});
  EXPECT_EQ(f.step().size(), 1u);
}

}  // namespace
}  // namespace tafu
