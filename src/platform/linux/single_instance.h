#pragma once
// One pet per user session: the first start owns the application id on the session bus, and a later
// start hands it what it was started for (show the pet, or one of the tray's items) and ends.
#include <gio/gio.h>

#include <functional>
#include <string>

namespace tafu {

class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Before the event loop runs. False when another start of this user session already runs: it has
  // been handed `tray_item` (a kTrayMenu id; empty: show the pet), and this one should end. Without
  // a session bus every start is first.
  bool claim(const std::string& tray_item = {});
  // Instead of claim(): registers without owning the id, so that starts run side by side (the test
  // host) and still have an application for their notifications.
  void register_alone();
  // The registered application this start runs as, or null (no session bus, or not the first).
  GApplication* application() const;
  // UI thread: what the first start does each time a later one hands it a tray item ("" to show the pet).
  void on_second_start(std::function<void(const std::string&)> handler) { handler_ = std::move(handler); }

 private:
  GApplication* application_ = nullptr;
  std::function<void(const std::string&)> handler_;
};

}  // namespace tafu
