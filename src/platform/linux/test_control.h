#pragma once
// Test builds only: a line protocol on stdin/stdout through which the desktop tests run script in
// the page. Never part of the shipped host.
#include <string>

namespace tafu {

class LinuxPlatform;
void start_test_control(LinuxPlatform& platform);
// The CalDAV base a desktop test asks for (TAFU_TEST_CALDAV_BASE, a loopback address), or empty.
std::string test_caldav_base();
// The minisign public key a desktop test signs its installers with (TAFU_TEST_UPDATE_KEY), or empty.
std::string test_update_key();

}  // namespace tafu
