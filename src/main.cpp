// Start-up of the pet: the shared record, the overlay window with its page, then the setup step.
#include <X11/Xlib.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bridge/commands.h"
#include "host.h"
#include "json.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/secret_store.h"
#include "platform/linux/services/linux_services.h"
#include "platform/linux/tray_indicator.h"
#include "platform/linux/x11_desktop.h"
#include "screens.h"
#include "services/services.h"
#include "tray/tray_menu.h"
#include "watcher/desktop_watcher.h"

#ifdef TAFU_TEST_CONTROL
#include "platform/linux/test_control.h"
#endif

namespace {

int fail(const std::string& description) {
  std::fprintf(stderr, "error while running Tafu pet: %s\n", description.c_str());
  return 1;
}

// A watched window can vanish between two X calls: such errors must not end the program.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Without a compositing manager the transparent window would paint the screen black: wait briefly
// for one to appear, then give up rather than cover the desktop.
bool wait_for_compositor(GdkScreen* screen) {
  for (int waited_ms = 0; !gdk_screen_is_composited(screen); waited_ms += 50) {
    if (waited_ms >= 3000) return false;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(50 * 1000);
  }
  return true;
}

// One page message {"command", "args"} through the dispatcher; the answer is a JSON envelope.
void answer_page(tafu::Host& host, const std::string& message, std::function<void(std::string)> reply) {
  using tafu::Json;
  auto resolve = [reply](Json value) { reply(tafu::to_json_text(Json{{"ok", true}, {"value", std::move(value)}})); };
  auto reject = [reply](std::string error) {
    reply(tafu::to_json_text(Json{{"ok", false}, {"error", std::move(error)}}));
  };
  Json parsed = Json::parse(message, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("command") || !parsed["command"].is_string())
    return reject("malformed bridge message");
  tafu::dispatch_command(host, parsed["command"].get<std::string>(), parsed.value("args", Json::object()),
                         {resolve, reject});
}

}  // namespace

int main(int argc, char** argv) {
  // Positioning, keep-above and the global cursor need X11; on Wayland this runs through XWayland.
  if (std::getenv("WAYLAND_DISPLAY"))
    std::fprintf(stderr, "Tafu pet: running through XWayland; perching on other windows may be limited\n");
  gdk_set_allowed_backends("x11");
  XInitThreads();  // the watcher threads open their own connections
  XSetErrorHandler(ignore_x_error);
  if (!gtk_init_check(&argc, &argv)) return fail("cannot open the display");
  if (!wait_for_compositor(gdk_screen_get_default()))
    return fail("no compositing manager is running, so the window cannot be transparent");

  tafu::LinuxPlatform platform;
  tafu::LibsecretStore secrets;
  auto services = tafu::make_linux_services(platform);
  tafu::Host host(platform, secrets, *services);

  auto created = platform.create_window([&host](const std::string& message, std::function<void(std::string)> reply) {
    answer_page(host, message, std::move(reply));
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
  tafu::DesktopWatcher watcher(platform, host.state, tafu::x11_desktop_probes(tafu::overlay_handle(platform)),
                               watcher_clock, getpid());

#ifdef TAFU_TEST_CONTROL
  tafu::start_test_control(platform);
#endif
  return platform.run();
}
