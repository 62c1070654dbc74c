#pragma once
// Desktop notifications through GIO's GNotification on the program's registered GApplication: GIO
// picks the desktop's way (GNOME's own service, org.freedesktop.Notifications, or the portal inside a
// sandbox). A click activates the application's action "notification-open" with what it is about.
#include <gio/gio.h>

#include <functional>
#include <string>

#include "platform/notifier.h"

namespace tafu {

class GioNotifier : public Notifier {
 public:
  // `application` must be registered and stay alive as long as this; `on_open` runs on the UI thread
  // with the clicked notice's `about`.
  GioNotifier(GApplication* application, std::function<void(const std::string& about)> on_open);
  GioNotifier(const GioNotifier&) = delete;
  GioNotifier& operator=(const GioNotifier&) = delete;

  void send(const Notice& notice, std::function<void(bool shown)> done) override;

 private:
  GApplication* application_;
  std::function<void(const std::string&)> on_open_;
  unsigned long long sent_ = 0;
};

}  // namespace tafu
