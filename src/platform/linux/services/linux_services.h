#pragma once
// The native services of the Linux host: libcurl, POSIX processes, GTK dialogs and the GIO trash.
#include <memory>

#include "services/native_services.h"

namespace tafu {

class LinuxPlatform;

std::unique_ptr<NativeServices> make_linux_services(LinuxPlatform& platform);
// Once the window exists: files dropped on it are fed to the pet.
void feed_dropped_files(LinuxPlatform& platform, NativeServices& services);

}  // namespace tafu
