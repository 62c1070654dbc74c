#pragma once
// The Linux backend under the names start-up uses (see platform/backend.h).
#include <memory>

#include "platform/linux/desktop_notifications.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/secret_store.h"
#include "platform/linux/services/linux_services.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/test_control.h"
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

// The desktop's notifications on the application `instance` registered, or none without one.
inline std::unique_ptr<Notifier> make_desktop_notifier(SingleInstance& instance,
                                                       std::function<void(const std::string&)> on_open) {
  GApplication* application = instance.application();
  if (!application) return nullptr;
  return std::make_unique<GioNotifier>(application, std::move(on_open));
}

inline DesktopProbes desktop_probes(LinuxPlatform& platform) { return x11_desktop_probes(overlay_handle(platform)); }

}  // namespace tafu
