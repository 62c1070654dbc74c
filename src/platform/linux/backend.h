/*
 * Binds the platform's hooks to their Linux parts at compile time: type aliases name the concrete
 * classes, and static functions forward to free functions or build the Linux objects. It holds no
 * state, so whatever a hook needs, such as the platform object, is passed in on each call. Order
 * matters in two places: test settings go in before the window is created, and a notifier can be
 * made only once the single instance has its GApplication.
 */
#pragma once
// The Linux backend under the hooks of platform/backend_contract.h.
#include <memory>
#include <string>

#include "platform/backend_contract.h"
#include "platform/linux/desktop_notifications.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/secret_store.h"
#include "platform/linux/services/gtk_feeding_desktop.h"
#include "platform/linux/services/linux_services.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/test_control.h"
#include "platform/linux/toolkit_options.h"
#include "platform/linux/x11_desktop.h"
#include "tray/tray_icon.h"

namespace tafu {

struct LinuxBackend {
  using Platform = LinuxPlatform;
  using SecretStore = LibsecretStore;
  using SingleInstance = tafu::SingleInstance;

  static std::unique_ptr<NativeServices> make_services(LinuxPlatform& platform, std::string caldav_base = {},
                                                       std::string update_key = {}) {
    return make_linux_services(platform, std::move(caldav_base), std::move(update_key));
  }
  static void feed_dropped_files(LinuxPlatform& platform, NativeServices& services) {
    // The qualifier is needed: a bare feed_dropped_files would find this member first and call
    // itself without end. The other hooks that share a name with a free function are qualified
    // likewise.
    tafu::feed_dropped_files(platform, services);
  }
  static std::shared_ptr<FeedingDesktop> make_feeding_desktop(LinuxPlatform& platform) {
    return std::make_shared<GtkFeedingDesktop>(platform);
  }
  static Result<std::unique_ptr<TrayIcon>> create_tray_icon(std::function<void(const std::string&)> on_item,
                                                            std::function<void()> on_unseen) {
    return tafu::create_tray_icon(std::move(on_item), std::move(on_unseen));
  }
  static DesktopProbes desktop_probes(LinuxPlatform& platform) { return x11_desktop_probes(overlay_handle(platform)); }
  static int toolkit_option_span(std::string_view arg) { return tafu::toolkit_option_span(arg); }

  // The desktop's notifications on the application `instance` registered, or none without one.
  static std::unique_ptr<Notifier> make_notifier(tafu::SingleInstance& instance,
                                                 std::function<void(const std::string&)> on_open) {
    GApplication* application = instance.application();
    if (!application) return nullptr;
    // The notifier stores the application pointer without taking a reference, so the application
    // must outlive it.
    return std::make_unique<GioNotifier>(application, std::move(on_open));
  }

  static void start_test_control(LinuxPlatform& platform) { tafu::start_test_control(platform); }
  // Before create_window: the window path and frame path a test or benchmark asks for.
  static void apply_test_settings(LinuxPlatform& platform) {
    // Tests whether a setting is present, not what it holds; without one the platform keeps the
    // choice it already has.
    if (auto follows = test_window_follows()) platform.set_window_follows(*follows);
    if (auto path = test_frame_path()) platform.set_frame_path(*path);
  }
  static std::string test_caldav_base() { return tafu::test_caldav_base(); }
  static std::string test_update_key() { return tafu::test_update_key(); }
  static std::optional<std::chrono::milliseconds> test_secret_deadline() { return tafu::test_secret_deadline(); }
};

using DesktopBackend = LinuxBackend;

}  // namespace tafu
