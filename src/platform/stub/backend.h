#pragma once
// The stub backend under the hooks of platform/backend_contract.h: every call answers as a desktop
// without that feature would (no keyring, no tray host, no file dialog, no programs to start).
#include <memory>
#include <string>

#include "platform/backend_contract.h"
#include "platform/stub/stub_platform.h"

namespace tafu {

class StubSecretStore : public SecretStore {
 public:
  explicit StubSecretStore(std::optional<std::chrono::milliseconds> = std::nullopt) {}
  Result<std::string> read(const std::string&) override { return Error{kNoStore}; }
  VoidResult write(const std::string&, const std::string&) override { return Error{kNoStore}; }
  VoidResult remove(const std::string&) override { return Error{kNoStore}; }

 private:
  static constexpr const char* kNoStore = "this desktop has no secret store";
};

// Every start is the first, as without a session bus.
class StubSingleInstance {
 public:
  bool claim(const std::string& = {}) { return true; }
  void register_alone() {}
  void on_second_start(std::function<void(const std::string&)>) {}
};

struct StubBackend {
  using Platform = StubPlatform;
  using SecretStore = StubSecretStore;
  using SingleInstance = StubSingleInstance;

  static std::unique_ptr<NativeServices> make_services(StubPlatform& platform, std::string caldav_base,
                                                       std::string update_key);
  static void feed_dropped_files(StubPlatform&, NativeServices&) {}  // nothing is dropped without a window
  static std::shared_ptr<FeedingDesktop> make_feeding_desktop(StubPlatform& platform);
  static Result<std::unique_ptr<TrayIcon>> create_tray_icon(std::function<void(const std::string&)> on_item,
                                                            std::function<void()> on_unseen);
  // No notification service: notices are dropped.
  static std::unique_ptr<Notifier> make_notifier(StubSingleInstance&, std::function<void(const std::string&)>) {
    return nullptr;
  }
  static DesktopProbes desktop_probes(StubPlatform&) { return {}; }  // each watcher ends at once
  static int toolkit_option_span(std::string_view) { return 0; }

  // Its control channel is standard input already.
  static void start_test_control(StubPlatform&) {}
  static void apply_test_settings(StubPlatform&) {}
  static std::string test_caldav_base() { return {}; }
  static std::string test_update_key() { return {}; }
  static std::optional<std::chrono::milliseconds> test_secret_deadline() { return std::nullopt; }
};

using DesktopBackend = StubBackend;

}  // namespace tafu
