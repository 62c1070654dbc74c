// Start-up of the pet: the desktop, the shared record, the overlay window with its page, then the
// setup step.
#include <cstdio>
#include <string>

#include "bridge/envelope.h"
#include "host.h"
#include "platform/backend.h"
#include "screens.h"
#include "tray/tray_icon.h"
#include "tray/tray_menu.h"
#include "watcher/desktop_watcher.h"

namespace {

int fail(const std::string& description) {
  std::fprintf(stderr, "error while running Tafu pet: %s\n", description.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  tafu::DesktopPlatform platform;
  auto started = platform.start(argc, argv);
  if (!started.ok()) return fail(started.error());

  tafu::DesktopSecretStore secrets;
#ifdef TAFU_TEST_CONTROL
  auto services = tafu::make_desktop_services(platform, tafu::test_caldav_base());
#else
  auto services = tafu::make_desktop_services(platform);
#endif
  tafu::Host host(platform, secrets, *services);

  auto created = platform.create_window([&host](const std::string& message, std::function<void(std::string)> reply) {
    tafu::answer_page(host, message, std::move(reply));
  });
  if (!created.ok()) return fail(created.error());
  tafu::feed_dropped_files(platform, *services);

  // Setup step, once the window exists.
  tafu::place_on_primary_screen(platform);
  platform.set_click_through(true);
  auto tray =
      tafu::create_tray_icon([&host](const std::string& id) { tafu::handle_tray_item(host.platform, host.state, id); });
  if (!tray.ok()) return fail(tray.error());
  // Declared after the platform, so the threads are stopped before it goes away.
  tafu::SystemClock watcher_clock;
  tafu::DesktopWatcher watcher(platform, host.state, tafu::desktop_probes(platform), watcher_clock,
                               platform.process_id());

#ifdef TAFU_TEST_CONTROL
  tafu::start_test_control(platform);
#endif
  return platform.run();
}
