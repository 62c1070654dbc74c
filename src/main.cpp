// Start-up of the pet: the desktop, the shared record, the overlay window with its page, then the
// setup step.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app_identity.h"
#include "bridge/envelope.h"
#include "bridge/events.h"
#include "build_settings.h"
#include "host.h"
#include "platform/backend.h"
#include "screens.h"
#include "tray/tray_menu.h"
#include "ui_thread.h"
#include "watcher/desktop_watcher.h"

namespace {

using Backend = tafu::DesktopBackend;

int fail(const std::string& description) {
  std::fprintf(stderr, "error while running Tafu pet: %s\n", description.c_str());
  return 1;
}

constexpr const char* kUsage =
    "用法 Usage: %s [--help] [--version] [--action=ITEM]\n"
    "\n"
    "塔芙 Tafu，桌面上的小伙伴。不带参数启动；已在运行时，再次启动会让它出现。\n"
    "Tafu, a desktop pet. Start it without arguments; starting it again while it runs shows it.\n"
    "\n"
    "  -h, --help       显示本帮助 / show this help\n"
    "  --version        显示版本 / print the version\n"
    "  --action=ITEM    让正在运行的塔芙执行托盘菜单的一项 / have the running pet do a tray item:\n"
    "                   toggle, open-settings, quit, ...（菜单项见手册 / see the manual）\n";

// The desktop entry's actions start the program with a tray item's id, which a running pet carries
// out; without one the pet starts and does it (a start with "quit" and no pet running ends at once).
bool is_tray_item(std::string_view id) {
  for (const tafu::TrayMenuItem& item : tafu::kTrayMenu)
    if (item.id && id == item.id) return true;
  return false;
}

struct CommandLine {
  std::optional<int> exit_status;  // set: answered, end with it
  std::string tray_item;           // --action's item; empty: none
};

// Options answered without starting the desktop (an exit status), or the pet to start, with a tray item.
CommandLine answer_command_line(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--version") {
      std::printf("%s %s\n", tafu::kPackageName, tafu::kProductVersion);
      return {0, {}};
    }
    if (arg == "--help" || arg == "-h") {
      std::printf(kUsage, tafu::kPackageName);
      return {0, {}};
    }
    if (arg == "--action" || arg.starts_with("--action=")) {
      std::string_view item = arg == "--action" ? (i + 1 < argc ? argv[++i] : "") : arg.substr(9);
      if (!is_tray_item(item)) {
        std::fprintf(stderr, "%s: 没有这个托盘菜单项 no tray item '%.*s'\n", tafu::kPackageName,
                     static_cast<int>(item.size()), item.data());
        std::fprintf(stderr, "试试 Try '%s --help'\n", tafu::kPackageName);
        return {2, {}};
      }
      line.tray_item = item;
      continue;
    }
    // The desktop toolkit's own options are left for it to take.
    if (int span = Backend::toolkit_option_span(arg)) {
      i += span - 1;
      continue;
    }
    std::fprintf(stderr, "%s: 无法识别的参数 unknown option '%s'\n", tafu::kPackageName, argv[i]);
    std::fprintf(stderr, "试试 Try '%s --help'\n", tafu::kPackageName);
    return {2, {}};
  }
  return line;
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

// Whether the pet says so when no tray host shows its icon. The test host, whose desktops have none,
// checks only when a test asks.
bool checks_tray_host() {
#ifdef TAFU_TEST_CONTROL
  const char* wanted = std::getenv("TAFU_TRAY_HOST_CHECK");
  return wanted && std::string_view(wanted) == "1";
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line = answer_command_line(argc, argv);
  if (line.exit_status) return *line.exit_status;
#ifdef TAFU_TEST_CONTROL
  tafu::check_ui_thread_always();  // a toolkit or web-view call off the UI thread stops the test host
#endif
  // A later start shows the running pet, or hands it the tray item, and ends.
  Backend::SingleInstance instance;
  if (!keeps_single_instance())
    instance.register_alone();
  else if (!instance.claim(line.tray_item))
    return 0;
  if (line.tray_item == "quit") return 0;

  Backend::Platform platform;
  auto started = platform.start(argc, argv);
  if (!started.ok()) return fail(started.error());

#ifdef TAFU_TEST_CONTROL
  Backend::apply_test_settings(platform);
  Backend::SecretStore secrets(Backend::test_secret_deadline());
  auto services = Backend::make_services(platform, Backend::test_caldav_base(), Backend::test_update_key());
#else
  Backend::SecretStore secrets;
  auto services = Backend::make_services(platform, {}, {});
#endif
  tafu::Host host(platform, secrets, *services);
  instance.on_second_start([&host](const std::string& tray_item) {
    if (tray_item.empty()) return tafu::show_pet(host.platform, host.state);
    tafu::handle_tray_item(host.platform, host.state, tray_item);
  });
  auto notifier = Backend::make_notifier(
      instance, [&host](const std::string& about) { tafu::open_notice(host.platform, host.state, about); });
  host.notifier = notifier.get();

  // A first start made for a tray item (a menu-entry action) does it once the page listens; "toggle"
  // would hide the pet it has just shown.
  if (!line.tray_item.empty() && line.tray_item != "toggle")
    platform.after_first_load(
        [&host, item = line.tray_item] { tafu::handle_tray_item(host.platform, host.state, item); });

  auto created = platform.create_window([&host](const std::string& message, std::function<void(std::string)> reply) {
    tafu::answer_page(host, message, std::move(reply));
  });
  if (!created.ok()) return fail(created.error());
  Backend::feed_dropped_files(platform, *services);

  // Setup step, once the window exists.
  tafu::place_on_primary_screen(platform);
  platform.set_click_through(true);
  // Shown only once placed and sized: mutter never lets an XWayland window that is resized before its
  // first frame show a frame at all (it leaves _XWAYLAND_ALLOW_COMMITS at 0).
  platform.show_window();
  auto tray = Backend::create_tray_icon(
      [&host](const std::string& id) { tafu::handle_tray_item(host.platform, host.state, id); },
      checks_tray_host()
          ? std::function<void()>([&host] { tafu::emit_event(host.platform, "tafu:tray-unseen", nullptr); })
          : std::function<void()>());
  if (!tray.ok()) return fail(tray.error());
  // Declared after the platform, so the threads are stopped before it goes away.
  tafu::SystemClock watcher_clock;
  tafu::DesktopWatcher watcher(platform, host.state, Backend::desktop_probes(platform), watcher_clock,
                               platform.process_id());

#ifdef TAFU_TEST_CONTROL
  Backend::start_test_control(platform);
#endif
  return platform.run();
}
