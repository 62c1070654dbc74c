#pragma once
// Which keys count as typing for the key watcher: Backspace, Enter, Space, the top-row digits and
// the letters. Modifiers, arrows, function keys and the keypad's digits do not.
#include <X11/keysym.h>

namespace tafu {

// `keysym` is one symbol of a key (any level: on some layouts the digits are the shifted symbols).
inline bool is_typing_keysym(unsigned long keysym) {
  return keysym == XK_BackSpace || keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_space ||
         (keysym >= XK_0 && keysym <= XK_9) || (keysym >= XK_a && keysym <= XK_z) || (keysym >= XK_A && keysym <= XK_Z);
}

}  // namespace tafu
