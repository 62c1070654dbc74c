#include "platform/linux/desktop_notifications.h"

#include <memory>

namespace tafu {

namespace {

constexpr const char* kOpenAction = "notification-open";
constexpr int kServiceQueryMs = 3000;

struct Sending {
  GApplication* application;
  std::string id;
  Notice notice;
  std::function<void(bool)> done;
};

// Inside a sandbox GIO goes through the portal, which is always there; the session bus is filtered.
bool sandboxed() { return g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS) || g_getenv("SNAP") != nullptr; }

void hand_over(const Sending& s) {
  GNotification* notification = g_notification_new(s.notice.title.c_str());
  g_notification_set_body(notification, s.notice.body.c_str());
  g_notification_set_default_action_and_target_value(notification, (std::string("app.") + kOpenAction).c_str(),
                                                     g_variant_new_string(s.notice.about.c_str()));
  g_application_send_notification(s.application, s.id.c_str(), notification);
  g_object_unref(notification);
}

}  // namespace

GioNotifier::GioNotifier(GApplication* application, std::function<void(const std::string&)> on_open)
    : application_(application), on_open_(std::move(on_open)) {
  GSimpleAction* action = g_simple_action_new(kOpenAction, G_VARIANT_TYPE_STRING);
  g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* about, gpointer self) {
                     auto* notifier = static_cast<GioNotifier*>(self);
                     if (about && notifier->on_open_) notifier->on_open_(g_variant_get_string(about, nullptr));
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action));
  g_object_unref(action);
}

void GioNotifier::send(const Notice& notice, std::function<void(bool)> done) {
  auto sending =
      std::make_unique<Sending>(Sending{application_, "tafu-" + std::to_string(++sent_), notice, std::move(done)});
  GDBusConnection* bus = g_application_get_dbus_connection(application_);
  if (sandboxed()) {
    hand_over(*sending);
    return sending->done(true);
  }
  if (!bus) return sending->done(false);
  // GIO hands a notice to a desktop without a service silently: ask the service first (the bus starts
  // one that is installed but not running), so that the page can say there is none.
  g_dbus_connection_call(
      bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
      "GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"), G_DBUS_CALL_FLAGS_NONE, kServiceQueryMs, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Sending> s(static_cast<Sending*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (error) g_error_free(error);
        if (reply) {
          g_variant_unref(reply);
          hand_over(*s);
        }
        s->done(reply != nullptr);
      },
      sending.release());
}

}  // namespace tafu
