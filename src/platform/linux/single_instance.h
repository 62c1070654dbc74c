#pragma once
// One pet per user session: the first start owns the application id on the session bus, and a later
// start asks it to show itself and ends.
#include <gio/gio.h>

#include <functional>

namespace tafu {

class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Before the event loop runs. False when another start of this user session already runs: it has
  // been asked to show itself, and this one should end. Without a session bus every start is first.
  bool claim();
  // Instead of claim(): registers without owning the id, so that starts run side by side (the test
  // host) and still have an application for their notifications.
  void register_alone();
  // The registered application this start runs as, or null (no session bus, or not the first).
  GApplication* application() const;
  // UI thread: what the first start does each time a later one asks.
  void on_second_start(std::function<void()> handler) { handler_ = std::move(handler); }

 private:
  GApplication* application_ = nullptr;
  std::function<void()> handler_;
};

}  // namespace tafu
