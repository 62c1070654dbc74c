// Start-up of the pet: the desktop, the shared record, the overlay window with its page, then the
// setup step.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app_identity.h"
#include "bridge/envelope.h"
#include "build_settings.h"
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

constexpr const char* kUsage =
    "用法 Usage: %s [--help] [--version]\n"
    "\n"
    "塔芙 Tafu，桌面上的小伙伴。不带参数启动；已在运行时，再次启动会让它出现。\n"
    "Tafu, a desktop pet. Start it without arguments; starting it again while it runs shows it.\n"
    "\n"
    "  -h, --help     显示本帮助 / show this help\n"
    "  --version      显示版本 / print the version\n";

// GTK's own options (--display, --gtk-debug, --g-fatal-warnings, ...) are left for GTK to take.
bool is_toolkit_option(std::string_view arg) {
  return arg.starts_with("--g") || arg.starts_with("--display") || arg.starts_with("--class") ||
         arg.starts_with("--name");
}

// All of them but --g-fatal-warnings take a value, given after '=' or as the next argument.
bool takes_next_argument(std::string_view arg) {
  return arg != "--g-fatal-warnings" && arg.find('=') == std::string_view::npos;
}

// Options answered without starting the desktop: the exit status, or nullopt to start the pet.
std::optional<int> answer_command_line(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--version") {
      std::printf("%s %s\n", tafu::kPackageName, tafu::kProductVersion);
      return 0;
    }
    if (arg == "--help" || arg == "-h") {
      std::printf(kUsage, tafu::kPackageName);
      return 0;
    }
    if (is_toolkit_option(arg)) {
      if (takes_next_argument(arg)) ++i;
      continue;
    }
    std::fprintf(stderr, "%s: 无法识别的参数 unknown option '%s'\n", tafu::kPackageName, argv[i]);
    std::fprintf(stderr, "试试 Try '%s --help'\n", tafu::kPackageName);
    return 2;
  }
  return std::nullopt;
}

// One pet per user session. The test host runs several side by side unless a test asks for the check.
bool keeps_single_instance() {
#ifdef TAFU_TEST_CONTROL
  const char* wanted = std::getenv("TAFU_SINGLE_INSTANCE");
  return wanted && std::string_view(wanted) == "1";
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = answer_command_line(argc, argv)) return *status;
  // A later start shows the running pet and ends.
  tafu::DesktopSingleInstance instance;
  if (!keeps_single_instance())
    instance.register_alone();
  else if (!instance.claim())
    return 0;

  tafu::DesktopPlatform platform;
  auto started = platform.start(argc, argv);
  if (!started.ok()) return fail(started.error());

#ifdef TAFU_TEST_CONTROL
  if (auto follows = tafu::test_window_follows()) platform.set_window_follows(*follows);
#endif
  tafu::DesktopSecretStore secrets;
#ifdef TAFU_TEST_CONTROL
  auto services = tafu::make_desktop_services(platform, tafu::test_caldav_base(), tafu::test_update_key());
#else
  auto services = tafu::make_desktop_services(platform);
#endif
  tafu::Host host(platform, secrets, *services);
  instance.on_second_start([&host] { tafu::show_pet(host.platform, host.state); });
  auto notifier = tafu::make_desktop_notifier(
      instance, [&host](const std::string& about) { tafu::open_notice(host.platform, host.state, about); });
  host.notifier = notifier.get();

  auto created = platform.create_window([&host](const std::string& message, std::function<void(std::string)> reply) {
    tafu::answer_page(host, message, std::move(reply));
  });
  if (!created.ok()) return fail(created.error());
  tafu::feed_dropped_files(platform, *services);

  // Setup step, once the window exists.
  tafu::place_on_primary_screen(platform);
  platform.set_click_through(true);
  // Shown only once placed and sized: mutter never lets an XWayland window that is resized before its
  // first frame show a frame at all (it leaves _XWAYLAND_ALLOW_COMMITS at 0).
  platform.show_window();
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
