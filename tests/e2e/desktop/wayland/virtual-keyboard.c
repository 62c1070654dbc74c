// A keyboard for a compositor that has no input devices: it creates one virtual keyboard with a US
// layout and keeps it while it runs (the seat offers a keyboard only while a device exists, and a
// client that binds it late misses the keys sent before), then follows commands read line by line
// from standard input, answering "ok" once the compositor has them:
//   key NAME    presses and releases the key of the keysym NAME (xkb's names: a, space, Escape)
//   type TEXT   presses and releases the key of each character of TEXT (lower-case letters, digits)
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-protocol.h"

static struct zwp_virtual_keyboard_manager_v1* manager;
static struct wl_seat* seat;

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
    manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
  else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static uint32_t now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// The evdev code of the key whose first level gives `sym`, or -1.
static int key_of(struct xkb_keymap* keymap, xkb_keysym_t sym) {
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
    const xkb_keysym_t* syms = NULL;
    int n = xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms);
    for (int i = 0; i < n; ++i)
      if (syms[i] == sym) return (int)code - 8;
  }
  return -1;
}

static int tap(struct zwp_virtual_keyboard_v1* keyboard, struct xkb_keymap* keymap, xkb_keysym_t sym) {
  int key = key_of(keymap, sym);
  if (key < 0) return 0;
  zwp_virtual_keyboard_v1_key(keyboard, now_ms(), (uint32_t)key, WL_KEYBOARD_KEY_STATE_PRESSED);
  zwp_virtual_keyboard_v1_key(keyboard, now_ms(), (uint32_t)key, WL_KEYBOARD_KEY_STATE_RELEASED);
  return 1;
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "virtual-keyboard: no Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (!manager || !seat) {
    fprintf(stderr, "virtual-keyboard: the compositor offers no virtual keyboards\n");
    return 1;
  }
  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  struct xkb_rule_names names = {.layout = "us"};
  struct xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
  char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
  if (!text) {
    fprintf(stderr, "virtual-keyboard: cannot make a keymap\n");
    return 1;
  }
  // The compositor reads the keymap from a file, with its terminating zero.
  size_t size = strlen(text) + 1;
  int fd = memfd_create("virtual-keyboard-keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text, size) != (ssize_t)size) {
    fprintf(stderr, "virtual-keyboard: cannot hand over the keymap\n");
    return 1;
  }
  struct zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
  close(fd);
  if (wl_display_roundtrip(display) < 0) return 1;
  printf("ready\n");
  fflush(stdout);

  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\n")] = 0;
    int done = 0;
    if (strncmp(line, "key ", 4) == 0) {
      done = tap(keyboard, keymap, xkb_keysym_from_name(line + 4, XKB_KEYSYM_NO_FLAGS));
    } else if (strncmp(line, "type ", 5) == 0) {
      done = 1;
      for (const char* c = line + 5; *c && done; ++c) done = tap(keyboard, keymap, xkb_utf32_to_keysym((uint32_t)*c));
    }
    if (!done) {
      printf("error: unknown command or key\n");
      fflush(stdout);
      continue;
    }
    if (wl_display_roundtrip(display) < 0) return 1;
    printf("ok\n");
    fflush(stdout);
  }
  zwp_virtual_keyboard_v1_destroy(keyboard);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
