#pragma once
// The desktop watcher's probes on X11. Every probe opens its own display connection on the thread
// that makes it, never GDK's, and closes it when destroyed.
#include <atomic>
#include <memory>

#include "platform/linux/page_origin.h"
#include "watcher/desktop_watcher.h"

namespace tafu {

class LinuxPlatform;

// The overlay as the watcher threads see it: its X window, GTK's scale factor for it and the page's
// origin on the screen, which the UI thread keeps up to date.
struct OverlayHandle {
  unsigned long window = 0;
  std::shared_ptr<std::atomic<int>> scale = std::make_shared<std::atomic<int>>(1);
  std::shared_ptr<const SharedOrigin> page_origin;
};

// UI thread, once the window is shown.
OverlayHandle overlay_handle(LinuxPlatform& platform);

DesktopProbes x11_desktop_probes(OverlayHandle overlay);

}  // namespace tafu
