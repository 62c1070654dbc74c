/*
 * Lays the caller's overrides and the paths of this process and user over the built-in settings,
 * then hands them to NativeServices with the Linux transport, process runner and desktop. File
 * drops are wired in a separate call, which needs those finished services.
 */
#include "platform/linux/services/linux_services.h"

#include <cstdlib>
#include <filesystem>

#include "platform/linux/linux_platform.h"
#include "platform/linux/services/gtk_feeding_desktop.h"
#include "platform/posix/process_runner.h"
#include "platform/posix/user_places.h"
#include "platform/posix/xdg_autostart.h"
#include "services/curl_transport.h"

namespace tafu {

std::unique_ptr<NativeServices> make_linux_services(LinuxPlatform& platform, std::string caldav_base,
                                                    std::string update_key) {
  ServiceSettings settings = built_in_service_settings();
  if (!caldav_base.empty()) settings.caldav_base = std::move(caldav_base);
  if (!update_key.empty()) {
    settings.update.public_key = std::move(update_key);
    // Loopback http is switched on only along with a caller's key.
    settings.update.allow_loopback_http = true;
  }
  // The entry starts the program that is running now, wherever it was installed.
  std::error_code failed;
  // The error_code overload reports failure without throwing; `running` is then empty.
  std::string running = std::filesystem::read_symlink("/proc/self/exe", failed).string();
  settings.autostart = {autostart_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), running};
  if (failed) settings.autostart.folder.clear();
  // Only the per-user install updates itself; a packaged copy is left to the package manager.
  settings.update.running_program = failed ? "/proc/self/exe" : running;
  settings.update.user_program = user_program_path(std::getenv("HOME"));
  // GtkFeedingDesktop keeps a reference to `platform`, which must therefore outlive it.
  return std::make_unique<NativeServices>(platform, std::make_shared<CurlTransport>(),
                                          std::make_shared<PosixProcessRunner>(),
                                          std::make_shared<GtkFeedingDesktop>(platform), std::move(settings));
}

void feed_dropped_files(LinuxPlatform& platform, NativeServices& services) {
  // The callback holds `services` by reference, so they must live as long as drops can arrive.
  accept_file_drops(platform, [&services](std::vector<std::string> paths) { services.feed_dropped(std::move(paths)); });
}

}  // namespace tafu
