#pragma once
// The desktop backend of this build. Start-up is written against the names every backend's
// header offers in namespace tafu:
//   DesktopPlatform        the Platform, with start(argc, argv) before anything else,
//                          create_window(on_command), run(), and process_id()
//   DesktopSecretStore     the SecretStore
//   make_desktop_services(platform), feed_dropped_files(platform, services)
//   create_tray_icon(on_item)  (declared in tray/tray_icon.h)
//   desktop_probes(platform)   the watcher's probes, once the window is shown
//   start_test_control(platform)  linked into the test host only
//   toolkit_option_span(arg)   the arguments the desktop toolkit takes from the command line
#if defined(__linux__)
#include "platform/linux/backend.h"
#else
#error "Tafu has no desktop backend for this platform"
#endif
