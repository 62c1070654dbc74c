#pragma once
// The desktop's notification service, as the host logic needs it (the page's reminders reach the user
// there while the pet is hidden).
#include <functional>
#include <string>

namespace tafu {

struct Notice {
  std::string title;
  std::string body;
  std::string about;  // what clicking it opens; handed back to the page as it was given
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // UI thread. Hands `notice` to the desktop; `done` runs later on the UI thread, with false when the
  // desktop has no notification service (the notice is then dropped).
  virtual void send(const Notice& notice, std::function<void(bool shown)> done) = 0;
};

}  // namespace tafu
