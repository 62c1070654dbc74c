/*
 * Checks one keysym at a time which keys is_typing_keysym counts as typing.
 */
#include "platform/linux/x11_keys.h"

#include <gtest/gtest.h>

namespace tafu {
namespace {

TEST(TypingKeys, TheListAndNothingElse) {
  // Digits and letters are tested at both ends of their ranges. The near misses matter most:
  // keypad Enter counts but keypad 1 does not, BackSpace counts but Delete does not, and letters
  // outside a to z and A to Z, such as e acute, are left out. Keysym 0 stands for a key without a
  // symbol.
  struct Case {
    const char* name;
    unsigned long keysym;
    bool typing;
  } cases[] = {
      {"BackSpace", XK_BackSpace, true},
      {"Return", XK_Return, true},
      {"keypad Enter", XK_KP_Enter, true},
      {"space", XK_space, true},
      {"0", XK_0, true},
      {"9", XK_9, true},
      {"a", XK_a, true},
      {"z", XK_z, true},
      {"A", XK_A, true},
      {"Z", XK_Z, true},
      {"Shift", XK_Shift_L, false},
      {"Control", XK_Control_R, false},
      {"Alt", XK_Alt_L, false},
      {"Super", XK_Super_L, false},
      {"Left", XK_Left, false},
      {"Up", XK_Up, false},
      {"F1", XK_F1, false},
      {"Escape", XK_Escape, false},
      {"Tab", XK_Tab, false},
      {"keypad 1", XK_KP_1, false},
      {"Delete", XK_Delete, false},
      {"ampersand", XK_ampersand, false},
      {"exclam", XK_exclam, false},
      {"e acute", XK_eacute, false},
      {"Cyrillic a", XK_Cyrillic_a, false},
      {"no symbol", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_typing_keysym(c.keysym), c.typing);
  }
}

}  // namespace
}  // namespace tafu
