#pragma once
// The tray icon's menu and what each item does. The backend draws the menu from kTrayMenu and
// calls handle_tray_item with the chosen id on the UI thread.
#include <array>
#include <string>

#include "app_state.h"
#include "platform/platform.h"

namespace tafu {

struct TrayMenuItem {
  const char* id;  // nullptr for a separator
  const char* label;
};

inline constexpr std::array<TrayMenuItem, 9> kTrayMenu{{
    {"toggle", "隐藏 / 显示塔芙"},
    {"reset-pos", "召唤回底边中央"},
    {"switch-screen", "切换显示屏"},
    {nullptr, nullptr},
    {"open-wardrobe", "衣橱换装"},
    {"open-assistant", "工作助手与每日战报"},
    {"open-settings", "设置"},
    {nullptr, nullptr},
    {"quit", "退出塔芙"},
}};

inline constexpr const char* kTrayTooltip = "塔芙 Tafu · Harbor Nine";

// UI thread: shows the pet if hidden, as the "toggle" item does; a second start of the program asks this.
void show_pet(Platform& platform, AppState& state);

// UI thread. Failing window operations are ignored; the handler goes on with its next step.
void handle_tray_item(Platform& platform, AppState& state, const std::string& id);

}  // namespace tafu
