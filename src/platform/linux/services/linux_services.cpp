#include "platform/linux/services/linux_services.h"

#include <cstdlib>
#include <filesystem>

#include "platform/linux/linux_platform.h"
#include "platform/linux/services/gtk_feeding_desktop.h"
#include "services/curl_transport.h"

namespace tafu {

std::unique_ptr<NativeServices> make_linux_services(LinuxPlatform& platform, std::string caldav_base) {
  ServiceSettings settings = built_in_service_settings();
  if (!caldav_base.empty()) settings.caldav_base = std::move(caldav_base);
  // The entry starts the program that is running now, wherever it was installed.
  std::error_code failed;
  settings.autostart = {autostart_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                        std::filesystem::read_symlink("/proc/self/exe", failed).string()};
  if (failed) settings.autostart.folder.clear();
  return std::make_unique<NativeServices>(platform, std::make_shared<CurlTransport>(),
                                          std::make_shared<PosixProcessRunner>(),
                                          std::make_shared<GtkFeedingDesktop>(platform), std::move(settings));
}

void feed_dropped_files(LinuxPlatform& platform, NativeServices& services) {
  accept_file_drops(platform, [&services](std::vector<std::string> paths) { services.feed_dropped(std::move(paths)); });
}

}  // namespace tafu
