/*
 * Checks the tray menu's table and what handle_tray_item does with each id, using a fake platform
 * and a fresh AppState. An item may change the hidden flag, the window and its click-through, and
 * send scripts to the page. The tests call drain() before they read those scripts, and they
 * compare the whole list, so an extra or reordered message fails as well.
 */
#include "tray/tray_menu.h"

#include <gtest/gtest.h>

#include <set>

#include "../fake_platform.h"

namespace tafu {
namespace {

using testing::FakePlatform;

// Builds the exact script expected for an item. The && makes it do nothing on a page where the
// bridge does not exist yet. The id goes in unescaped, which suits the fixed ids used here.
std::string tray_action(const char* id) {
  return std::string("window.__TAFU_BRIDGE__ && window.__TAFU_BRIDGE__.deliver(\"tafu:tray-action\", \"") + id + "\")";
}

// Unlike the tray action, the payload is an object and not a string: visibility(false) ends in
// {"visible":false}).
std::string visibility(bool visible) {
  return std::string("window.__TAFU_BRIDGE__ && window.__TAFU_BRIDGE__.deliver(\"tafu:visibility\", {\"visible\":") +
         (visible ? "true" : "false") + "})";
}

TEST(TrayMenu, ItemsInOrderWithTwoSeparators) {
  std::vector<std::string> ids;
  std::set<std::string> labels;
  for (const auto& item : kTrayMenu) {
    // A separator has a null id, and building a std::string from a null pointer is undefined, so
    // it is replaced by "-".
    ids.push_back(item.id ? item.id : "-");
    if (item.id) labels.insert(item.label);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"toggle", "reset-pos", "switch-screen", "-", "open-wardrobe",
                                           "open-assistant", "open-settings", "-", "quit"}));
  // The set merges equal labels, so 7 is reached only if the nine entries minus two separators all
  // differ.
  EXPECT_EQ(labels.size(), 7u) << "every item has a label of its own";
  EXPECT_STREQ(kTrayMenu[0].label, "隐藏 / 显示塔芙");
  EXPECT_STREQ(kTrayMenu[8].label, "退出塔芙");
}

TEST(TrayHandler, ToggleHidesThenShowsAndKeepsClickThrough) {
  FakePlatform platform;
  AppState state;
  platform.click_through = true;
  handle_tray_item(platform, state, "toggle");
  EXPECT_TRUE(state.hidden->load());
  EXPECT_FALSE(platform.visible);
  handle_tray_item(platform, state, "toggle");
  EXPECT_FALSE(state.hidden->load());
  EXPECT_TRUE(platform.visible);
  EXPECT_TRUE(platform.click_through);
  // The count also catches a click-through that was switched off and back on, which the flag alone
  // would not show.
  EXPECT_EQ(platform.click_through_calls, 0) << "toggling leaves click-through alone";
  platform.drain();
  EXPECT_EQ(platform.scripts, (std::vector<std::string>{visibility(false), visibility(true)}))
      << "the page hears each change, and nothing else";
}

TEST(TrayHandler, PageItemsShowTakeInputAndTellThePage) {
  for (const char* id : {"reset-pos", "open-wardrobe", "open-assistant", "open-settings"}) {
    SCOPED_TRACE(id);
    FakePlatform platform;
    AppState state;
    // The state's flag and the platform's window are set together, because the handler has to
    // bring both back.
    state.hidden->store(true);
    platform.visible = false;
    platform.click_through = true;
    handle_tray_item(platform, state, id);
    EXPECT_FALSE(state.hidden->load());
    EXPECT_TRUE(platform.visible);
    EXPECT_FALSE(platform.click_through) << "the window takes input at once";
    platform.drain();
    // The order matters: the page learns that it is visible before it receives the action.
    EXPECT_EQ(platform.scripts, (std::vector<std::string>{visibility(true), tray_action(id)}));

    // Shown already: only the item.
    platform.scripts.clear();
    handle_tray_item(platform, state, id);
    platform.drain();
    EXPECT_EQ(platform.scripts, (std::vector<std::string>{tray_action(id)}));
  }
}

// Unlike the page items, this one leaves click-through on. With a single screen there is nowhere
// to move, so the page is sent "single-screen" instead of the item's own id.
TEST(TrayHandler, SwitchScreenShowsAndSwitches) {
  FakePlatform platform;
  AppState state;
  state.hidden->store(true);
  platform.visible = false;
  platform.click_through = true;
  platform.screens = std::vector<Rect>{{0, 0, 1280, 752}};
  handle_tray_item(platform, state, "switch-screen");
  EXPECT_FALSE(state.hidden->load());
  EXPECT_TRUE(platform.visible);
  EXPECT_TRUE(platform.click_through);
  platform.drain();
  EXPECT_EQ(platform.scripts, (std::vector<std::string>{visibility(true), tray_action("single-screen")}));
}

TEST(TrayHandler, QuitEndsTheProgramEvenWithoutAWindow) {
  FakePlatform platform;
  AppState state;
  // An empty position is how the fake platform reports that there is no window.
  platform.position.reset();
  handle_tray_item(platform, state, "quit");
  EXPECT_EQ(platform.quit_status, 0);
}

TEST(TrayHandler, WithoutAWindowOtherItemsDoNothing) {
  for (const char* id : {"toggle", "switch-screen", "reset-pos", "open-settings"}) {
    SCOPED_TRACE(id);
    FakePlatform platform;
    AppState state;
    platform.position.reset();
    // Two screens side by side, the second starting at x = 800, give switch-screen a real target,
    // so only the missing window can stop it.
    platform.screens = std::vector<Rect>{{0, 0, 800, 600}, {800, 0, 800, 600}};
    handle_tray_item(platform, state, id);
    EXPECT_FALSE(state.hidden->load());
    EXPECT_EQ(platform.click_through_calls, 0);
    EXPECT_TRUE(platform.calls.empty());
    // Zero means nothing was queued for the page either.
    EXPECT_EQ(platform.drain(), 0);
    EXPECT_FALSE(platform.quit_status.has_value());
  }
}

TEST(TrayHandler, UnknownIdDoesNothing) {
  FakePlatform platform;
  AppState state;
  state.hidden->store(true);
  // This is an action name sent to the page, not a menu id. Starting hidden makes a mistaken show
  // visible in the flag.
  handle_tray_item(platform, state, "single-screen");
  EXPECT_TRUE(state.hidden->load());
  EXPECT_EQ(platform.drain(), 0);
}

}  // namespace
}  // namespace tafu
