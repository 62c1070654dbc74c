/*
 * Builds the parts a backend without a desktop hands to the rest of the program. make_services
 * starts from the built-in settings, applies the caller's overrides and joins them with a curl
 * transport, so network requests have a real carrier while dialogs, child processes and the tray
 * get objects that decline or do nothing. Those objects hold no state.
 */
#include "platform/stub/backend.h"
#include "services/curl_transport.h"

namespace tafu {

namespace {

class NoFeedingDesktop : public FeedingDesktop {
 public:
  std::vector<std::string> choose_files(const std::string&) override { return {}; }
  // With nobody to ask, the answer is no, so silence never counts as consent.
  bool confirm(const std::string&, const std::string&) override { return false; }
  TrashOutcome move_to_trash(const std::string&) override { return TrashOutcome::failed; }
  void inform(const std::string&, const std::string&) override {}
};

class NoProcessRunner : public ProcessRunner {
 public:
  // An error, not an empty string, so that a program that never ran differs from one that printed
  // nothing.
  Result<std::string> run_captured(const std::vector<std::string>&, const std::optional<Json>&) override {
    return Error{kNone};
  }
  Result<int> run_for_status(const std::vector<std::string>&, const std::optional<Json>&) override {
    return Error{kNone};
  }
  VoidResult start_detached(const std::vector<std::string>&) override { return Error{kNone}; }

 private:
  static constexpr const char* kNone = "this desktop starts no programs";
};

class NoTrayIcon : public TrayIcon {};

}  // namespace

std::unique_ptr<NativeServices> StubBackend::make_services(StubPlatform& platform, std::string caldav_base,
                                                           std::string update_key) {
  ServiceSettings settings = built_in_service_settings();
  // An empty argument means not given: the built-in value stays.
  if (!caldav_base.empty()) settings.caldav_base = std::move(caldav_base);
  if (!update_key.empty()) settings.update.public_key = std::move(update_key);
  // No autostart folder: the entry cannot be set. No per-user install: nothing updates itself.
  settings.autostart = {};
  settings.update.running_program = "stub";
  settings.update.user_program.clear();
  return std::make_unique<NativeServices>(platform, std::make_shared<CurlTransport>(),
                                          std::make_shared<NoProcessRunner>(), make_feeding_desktop(platform),
                                          std::move(settings));
}

std::shared_ptr<FeedingDesktop> StubBackend::make_feeding_desktop(StubPlatform&) {
  return std::make_shared<NoFeedingDesktop>();
}

// No tray host shows an icon here: the pet is told so at once.
Result<std::unique_ptr<TrayIcon>> StubBackend::create_tray_icon(std::function<void(const std::string&)>,
                                                                std::function<void()> on_unseen) {
  // Runs before this function returns, so the callback cannot count on the caller holding the icon
  // yet.
  if (on_unseen) on_unseen();
  // Success with an inert icon, not an error.
  return std::unique_ptr<TrayIcon>(std::make_unique<NoTrayIcon>());
}

}  // namespace tafu
