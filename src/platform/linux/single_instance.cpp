#include "platform/linux/single_instance.h"

#include <cstdio>

#include "app_identity.h"
#include "tray/tray_menu.h"

namespace tafu {

SingleInstance::~SingleInstance() {
  if (application_) g_object_unref(application_);
}

bool SingleInstance::claim(const std::string& tray_item) {
  // GApplication owns the well-known name kAppId on the session bus; a later start finds it taken and
  // sends the owner "Activate", or activates the action named after the tray item (exported under
  // org.gtk.Actions and org.freedesktop.Application alike). The first start's event loop dispatches it.
  application_ = g_application_new(kAppId, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(application_, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                     auto* instance = static_cast<SingleInstance*>(self);
                     if (instance->handler_) instance->handler_("");
                   }),
                   this);
  for (const TrayMenuItem& item : kTrayMenu) {
    if (!item.id) continue;
    GSimpleAction* action = g_simple_action_new(item.id, nullptr);
    g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction* action, GVariant*, gpointer self) {
                       auto* instance = static_cast<SingleInstance*>(self);
                       if (instance->handler_) instance->handler_(g_action_get_name(G_ACTION(action)));
                     }),
                     this);
    g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action));
    g_object_unref(action);
  }
  GError* error = nullptr;
  if (!g_application_register(application_, nullptr, &error)) {
    std::fprintf(stderr, "Tafu pet: cannot check for another running pet (%s)\n", error->message);
    g_error_free(error);
    return true;
  }
  if (!g_application_get_is_remote(application_)) {
    // The shared session connection ends the program with SIGTERM when the bus drops it by default;
    // the pet outlives its bus (only the second-start check and the secrets need it).
    if (GDBusConnection* bus = g_application_get_dbus_connection(application_))
      g_dbus_connection_set_exit_on_close(bus, FALSE);
    return true;
  }
  if (tray_item.empty()) {
    g_application_activate(application_);
  } else {
    g_action_group_activate_action(G_ACTION_GROUP(application_), tray_item.c_str(), nullptr);
  }
  // The call is sent asynchronously: deliver it before this process ends.
  if (GDBusConnection* bus = g_application_get_dbus_connection(application_))
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  return false;
}

void SingleInstance::register_alone() {
  application_ = g_application_new(kAppId, G_APPLICATION_NON_UNIQUE);
  if (!g_application_register(application_, nullptr, nullptr)) return;
  if (GDBusConnection* bus = g_application_get_dbus_connection(application_))
    g_dbus_connection_set_exit_on_close(bus, FALSE);
}

GApplication* SingleInstance::application() const {
  if (!application_ || !g_application_get_is_registered(application_) || g_application_get_is_remote(application_))
    return nullptr;
  return application_;
}

}  // namespace tafu
