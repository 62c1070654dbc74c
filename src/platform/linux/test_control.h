#pragma once
// Test builds only: a line protocol on stdin/stdout through which the desktop tests run script in
// the page. Never part of the shipped host.
#include <chrono>
#include <optional>
#include <string>

#include "platform/linux/frame_path.h"

namespace tafu {

class LinuxPlatform;
void start_test_control(LinuxPlatform& platform);
// The CalDAV base a desktop test asks for (TAFU_TEST_CALDAV_BASE, a loopback address), or empty.
std::string test_caldav_base();
// The minisign public key a desktop test signs its installers with (TAFU_TEST_UPDATE_KEY), or empty.
std::string test_update_key();
// TAFU_TEST_WINDOW_FOLLOWS=1 or 0: an X11 window follows what the page shows, or covers the work
// area, whatever the session; nullopt leaves the session's choice. For tests and benchmarks.
std::optional<bool> test_window_follows();
// TAFU_TEST_FRAME_PATH=gpu or processor: the web view's frame path whatever the machine has; nullopt
// leaves the machine's choice. For tests that compare the two, and benchmarks.
std::optional<FramePath> test_frame_path();
// TAFU_TEST_SECRET_DEADLINE_MS: how long one secret-store call may wait, shorter than the user's, for
// tests of a store that never answers; nullopt leaves the host's own.
std::optional<std::chrono::milliseconds> test_secret_deadline();

}  // namespace tafu
