#pragma once
// Test builds only: a line protocol on stdin/stdout through which the desktop tests run script in
// the page. Never part of the shipped host.
namespace tafu {

class LinuxPlatform;
void start_test_control(LinuxPlatform& platform);

}  // namespace tafu
