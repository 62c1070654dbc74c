#pragma once
// The Linux backend under the names start-up uses (see platform/backend.h).
#include <memory>

#include "platform/linux/linux_platform.h"
#include "platform/linux/secret_store.h"
#include "platform/linux/services/linux_services.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/test_control.h"
#include "platform/linux/toolkit_options.h"
#include "platform/linux/x11_desktop.h"
#include "tray/tray_icon.h"

namespace tafu {

using DesktopPlatform = LinuxPlatform;
using DesktopSecretStore = LibsecretStore;
using DesktopSingleInstance = SingleInstance;

inline std::unique_ptr<NativeServices> make_desktop_services(LinuxPlatform& platform, std::string caldav_base = {},
                                                             std::string update_key = {}) {
  return make_linux_services(platform, std::move(caldav_base), std::move(update_key));
}

inline DesktopProbes desktop_probes(LinuxPlatform& platform) { return x11_desktop_probes(overlay_handle(platform)); }

}  // namespace tafu
