#pragma once
// The native services of the Linux host: libcurl, POSIX processes, GTK dialogs and the GIO trash.
#include <memory>
#include <string>

#include "services/native_services.h"

namespace tafu {

class LinuxPlatform;

// `caldav_base`: empty keeps the build setting (test hosts point it at a local server). `update_key`:
// empty keeps the built-in key; test hosts give their own and take installers from loopback http.
std::unique_ptr<NativeServices> make_linux_services(LinuxPlatform& platform, std::string caldav_base = {},
                                                    std::string update_key = {});
// Once the window exists: files dropped on it are fed to the pet.
void feed_dropped_files(LinuxPlatform& platform, NativeServices& services);

}  // namespace tafu
