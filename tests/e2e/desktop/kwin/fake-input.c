// Pointer and keyboard for a KWin session that has no input devices, through KWin's fake-input
// protocol (KWin lets any client use it under KWIN_WAYLAND_NO_PERMISSION_CHECKS=1). Binding it gives
// the seat a pointer and a keyboard while this program runs. Commands are read line by line from
// standard input, each answered "ok" once KWin has it:
//   move X Y         the cursor to the desktop pixel (X, Y)
//   press [BUTTON]   a button down (left unless BUTTON is "right" or "middle")
//   release [BUTTON]
//   type TEXT        types TEXT (printable ASCII on a US layout), each key pressed and released
//   key NAME         one key pressed and released: Escape, Return, Tab or BackSpace
#include <ctype.h>
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-protocol.h"

static struct org_kde_kwin_fake_input* fake_input;

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
  (void)data;
  // Version 4 brings keys; absolute motion came with 3.
  if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
    fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static uint32_t button_code(const char* name) {
  if (strcmp(name, "right") == 0) return BTN_RIGHT;
  if (strcmp(name, "middle") == 0) return BTN_MIDDLE;
  return BTN_LEFT;
}

// The evdev key that types `c` on a US layout, and whether Shift goes with it; 0 for none.
static uint32_t key_for_char(char c, int* shift) {
  static const char row_digits[] = "1234567890";
  static const uint32_t digit_keys[] = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0};
  static const char shifted_digits[] = "!@#$%^&*()";
  static const uint32_t letter_keys[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                         KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                         KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
  static const struct {
    char plain, shifted;
    uint32_t key;
  } punctuation[] = {{' ', 0, KEY_SPACE},       {'-', '_', KEY_MINUS},       {'=', '+', KEY_EQUAL},
                     {'[', '{', KEY_LEFTBRACE}, {']', '}', KEY_RIGHTBRACE},  {'\\', '|', KEY_BACKSLASH},
                     {';', ':', KEY_SEMICOLON}, {'\'', '"', KEY_APOSTROPHE}, {'`', '~', KEY_GRAVE},
                     {',', '<', KEY_COMMA},     {'.', '>', KEY_DOT},         {'/', '?', KEY_SLASH}};
  *shift = 0;
  if (islower((unsigned char)c)) return letter_keys[c - 'a'];
  if (isupper((unsigned char)c)) return (*shift = 1, letter_keys[c - 'A']);
  const char* at = strchr(row_digits, c);
  if (c && at) return digit_keys[at - row_digits];
  if (c && (at = strchr(shifted_digits, c))) return (*shift = 1, digit_keys[at - shifted_digits]);
  for (size_t i = 0; i < sizeof punctuation / sizeof punctuation[0]; ++i) {
    if (c == punctuation[i].plain) return punctuation[i].key;
    if (c && c == punctuation[i].shifted) return (*shift = 1, punctuation[i].key);
  }
  return 0;
}

static uint32_t key_named(const char* name) {
  if (strcmp(name, "Escape") == 0) return KEY_ESC;
  if (strcmp(name, "Return") == 0) return KEY_ENTER;
  if (strcmp(name, "Tab") == 0) return KEY_TAB;
  if (strcmp(name, "BackSpace") == 0) return KEY_BACKSPACE;
  return 0;
}

// Sends one key stroke and waits until KWin has handled it, so that strokes keep their order and
// clients see distinct presses.
static int stroke(struct wl_display* display, uint32_t key, int shift) {
  if (shift) org_kde_kwin_fake_input_keyboard_key(fake_input, KEY_LEFTSHIFT, WL_KEYBOARD_KEY_STATE_PRESSED);
  org_kde_kwin_fake_input_keyboard_key(fake_input, key, WL_KEYBOARD_KEY_STATE_PRESSED);
  org_kde_kwin_fake_input_keyboard_key(fake_input, key, WL_KEYBOARD_KEY_STATE_RELEASED);
  if (shift) org_kde_kwin_fake_input_keyboard_key(fake_input, KEY_LEFTSHIFT, WL_KEYBOARD_KEY_STATE_RELEASED);
  return wl_display_roundtrip(display);
}

static void answer(const char* text) {
  printf("%s\n", text);
  fflush(stdout);
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "fake-input: no Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (!fake_input) {
    fprintf(stderr, "fake-input: the compositor offers no fake input (version 4)\n");
    return 1;
  }
  // KWin ignores a device's events until it has said who it is.
  org_kde_kwin_fake_input_authenticate(fake_input, "tafu-tests", "drives the desktop tests");
  if (wl_display_roundtrip(display) < 0) return 1;
  answer("ready");

  char line[512];
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\n")] = '\0';
    char verb[32] = "", arg[32] = "left";
    double x = 0, y = 0;
    int ok = 1;
    if (sscanf(line, "move %lf %lf", &x, &y) == 2) {
      org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x), wl_fixed_from_double(y));
    } else if (strncmp(line, "type ", 5) == 0) {
      for (const char* c = line + 5; *c && ok; ++c) {
        int shift;
        uint32_t key = key_for_char(*c, &shift);
        ok = key && stroke(display, key, shift) >= 0;
      }
    } else if (sscanf(line, "key %31s", arg) == 1) {
      uint32_t key = key_named(arg);
      ok = key && stroke(display, key, 0) >= 0;
    } else if (sscanf(line, "%31s %31s", verb, arg) >= 1 &&
               (strcmp(verb, "press") == 0 || strcmp(verb, "release") == 0)) {
      org_kde_kwin_fake_input_button(
          fake_input, button_code(arg),
          strcmp(verb, "press") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
      ok = 0;
    }
    if (!ok) {
      answer("error: cannot do that");
      continue;
    }
    if (wl_display_roundtrip(display) < 0) return 1;
    answer("ok");
  }
  org_kde_kwin_fake_input_destroy(fake_input);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
