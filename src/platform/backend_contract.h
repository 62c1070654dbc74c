#pragma once
// What every desktop backend offers start-up, checked by the compiler. A backend is one type (its
// backend.h names it DesktopBackend) with the hooks below; platform/backend.h asserts each group, so
// a backend that misses one, or gives it another form, does not build and the error names the hook.
#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/notifier.h"
#include "platform/platform.h"
#include "result.h"
#include "services/file_feeding.h"
#include "services/native_services.h"
#include "tray/tray_icon.h"
#include "watcher/desktop_watcher.h"

namespace tafu {

using PageCommandSink = std::function<void(const std::string& command_json, std::function<void(std::string)> reply)>;

// The Platform: started before anything else (it may take its toolkit's options from the command
// line), then the window with the page, then the event loop until the pet quits.
template <class B>
concept BackendWindow = std::derived_from<typename B::Platform, Platform> &&
    requires(typename B::Platform& platform, int& argc, char**& argv, PageCommandSink sink) {
  { platform.start(argc, argv) } -> std::same_as<VoidResult>;
  { platform.create_window(sink) } -> std::same_as<VoidResult>;
  { platform.run() } -> std::same_as<int>;
  { platform.process_id() } -> std::convertible_to<std::int64_t>;
  platform.after_first_load(std::function<void()>());
};

// The secret store, with the deadline of each call (none: the backend's own).
template <class B>
concept BackendSecretStore =
    std::derived_from<typename B::SecretStore, SecretStore> && std::constructible_from<typename B::SecretStore> &&
    std::constructible_from<typename B::SecretStore, std::optional<std::chrono::milliseconds>>;

// One pet per user session: a later start hands the first its tray item and ends.
template <class B>
concept BackendSingleInstance = std::default_initializable<typename B::SingleInstance> &&
    requires(typename B::SingleInstance& instance, std::function<void(const std::string&)> handler) {
  { instance.claim(std::string()) } -> std::same_as<bool>;
  instance.on_second_start(handler);
};

// The native services (the CalDAV base and update key a test host gives; empty: the build's), and
// files dropped on the window fed to the pet.
template <class B>
concept BackendServices = requires(typename B::Platform& platform, NativeServices& services) {
  { B::make_services(platform, std::string(), std::string()) } -> std::same_as<std::unique_ptr<NativeServices>>;
  B::feed_dropped_files(platform, services);
};

// The desktop that file feeding moves files on and asks about them.
template <class B>
concept BackendFeedingDesktop = requires(typename B::Platform& platform) {
  { B::make_feeding_desktop(platform) } -> std::convertible_to<std::shared_ptr<FeedingDesktop>>;
};

// The tray icon with its menu, and the word that no tray host shows it.
template <class B>
concept BackendTray = requires(std::function<void(const std::string&)> on_item, std::function<void()> on_unseen) {
  { B::create_tray_icon(on_item, on_unseen) } -> std::same_as<Result<std::unique_ptr<TrayIcon>>>;
};

// The desktop's notifications, on the application the single instance registered; null where the
// desktop has none.
template <class B>
concept BackendNotifier = requires(typename B::SingleInstance& instance,
                                   std::function<void(const std::string&)> on_open) {
  { B::make_notifier(instance, on_open) } -> std::same_as<std::unique_ptr<Notifier>>;
};

// The desktop watcher's probes, once the window is shown.
template <class B>
concept BackendProbes = requires(typename B::Platform& platform) {
  { B::desktop_probes(platform) } -> std::same_as<DesktopProbes>;
};

// The command-line options the backend's toolkit takes: how many arguments the one at `arg` spans,
// 0 when it is not the toolkit's.
template <class B>
concept BackendCommandLine = requires(std::string_view arg) {
  { B::toolkit_option_span(arg) } -> std::same_as<int>;
};

// The test host's control channel and the settings a desktop test asks for (linked into it alone).
template <class B>
concept BackendTestControl = requires(typename B::Platform& platform) {
  B::start_test_control(platform);
  B::apply_test_settings(platform);
  { B::test_caldav_base() } -> std::same_as<std::string>;
  { B::test_update_key() } -> std::same_as<std::string>;
  { B::test_secret_deadline() } -> std::same_as<std::optional<std::chrono::milliseconds>>;
};

// Asserts each group of hooks for backend B; the messages name the missing hook.
template <class B>
constexpr bool check_backend() {
  static_assert(BackendWindow<B>,
                "the backend lacks a window hook: start, create_window, run, process_id, after_first_load");
  static_assert(BackendSecretStore<B>, "the backend lacks its SecretStore");
  static_assert(BackendSingleInstance<B>,
                "the backend lacks its SingleInstance: claim, register_alone, on_second_start");
  static_assert(BackendServices<B>, "the backend lacks a services hook: make_services, feed_dropped_files");
  static_assert(BackendFeedingDesktop<B>, "the backend lacks make_feeding_desktop");
  static_assert(BackendTray<B>, "the backend lacks create_tray_icon");
  static_assert(BackendNotifier<B>, "the backend lacks make_notifier");
  static_assert(BackendProbes<B>, "the backend lacks desktop_probes");
  static_assert(BackendCommandLine<B>, "the backend lacks toolkit_option_span");
  static_assert(BackendTestControl<B>,
                "the backend lacks a test-control hook: start_test_control, apply_test_settings, test_caldav_base, "
                "test_update_key, test_secret_deadline");
  return true;
}

}  // namespace tafu
