// The tray icon through libayatana-appindicator3: a StatusNotifier item where a watcher runs, an
// XEmbed tray icon otherwise. Indicators have no click events and no tooltip: every click opens
// the menu, and the tooltip text becomes the indicator's title.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <system_error>

#include "app_identity.h"
#include "platform/linux/program_prefix.h"
#include "tray/tray_icon.h"
#include "tray/tray_menu.h"

namespace tafu {

namespace {

// The icon ships in <prefix>/share/tafu-pet/icons. Empty when it is not there.
std::string icon_directory() {
  std::filesystem::path prefix = program_prefix();
  if (prefix.empty()) return {};
  std::filesystem::path dir = prefix / "share" / kPackageName / "icons";
  std::error_code error;
  if (!std::filesystem::exists(dir / (std::string(kPackageName) + ".svg"), error)) return {};
  return dir.string();
}

// Panels start beside the pet at login: they get this long before the icon counts as unseen.
constexpr guint kTrayHostGraceSeconds = 8;

// Whether anything can show the icon: a StatusNotifier watcher on the session bus, or on X11 a
// system tray (the XEmbed fallback libayatana-appindicator uses without a watcher).
bool tray_host_present() {
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    GVariant* owned =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
                                    G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    g_object_unref(bus);
    gboolean has_owner = FALSE;
    if (owned) {
      g_variant_get(owned, "(b)", &has_owner);
      g_variant_unref(owned);
    }
    if (has_owner) return true;
  }
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
  return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

class IndicatorTray : public TrayIcon {
 public:
  IndicatorTray(std::function<void(const std::string&)> on_item, std::function<void()> on_unseen)
      : on_item_(std::move(on_item)), on_unseen_(std::move(on_unseen)) {}
  ~IndicatorTray() override {
    if (check_) g_source_remove(check_);
    if (indicator_) g_object_unref(indicator_);
    if (menu_) g_object_unref(menu_);
  }

  VoidResult build() {
    std::string icons = icon_directory();
    if (!icons.empty()) {
      // The window's icon name resolves from the same folder.
      gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icons.c_str());
    }
    indicator_ = app_indicator_new(kAppId, kPackageName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!indicator_) return Error{"cannot create the tray icon"};
    if (!icons.empty()) app_indicator_set_icon_theme_path(indicator_, icons.c_str());
    app_indicator_set_icon_full(indicator_, kPackageName, kTrayTooltip);
    app_indicator_set_title(indicator_, kTrayTooltip);

    menu_ = GTK_MENU(gtk_menu_new());
    g_object_ref_sink(menu_);
    for (const TrayMenuItem& entry : kTrayMenu) {
      GtkWidget* item = entry.id ? gtk_menu_item_new_with_label(entry.label) : gtk_separator_menu_item_new();
      if (!item) return Error{"cannot create the tray menu"};
      if (entry.id) {
        g_object_set_data(G_OBJECT(item), "tafu-item-id", const_cast<char*>(entry.id));
        g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer self) {
                           auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(chosen), "tafu-item-id"));
                           static_cast<IndicatorTray*>(self)->on_item_(id);
                         }),
                         this);
      }
      gtk_widget_show(item);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    }
    app_indicator_set_menu(indicator_, menu_);
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    if (on_unseen_) {
      check_ = g_timeout_add_seconds(
          kTrayHostGraceSeconds,
          +[](gpointer self) -> gboolean {
            auto* tray = static_cast<IndicatorTray*>(self);
            tray->check_ = 0;
            if (!tray_host_present()) tray->on_unseen_();
            return G_SOURCE_REMOVE;
          },
          this);
    }
    return Ok{};
  }

 private:
  std::function<void(const std::string&)> on_item_;
  std::function<void()> on_unseen_;
  guint check_ = 0;
  AppIndicator* indicator_ = nullptr;
  GtkMenu* menu_ = nullptr;
};

}  // namespace

Result<std::unique_ptr<TrayIcon>> create_tray_icon(std::function<void(const std::string& id)> on_item,
                                                   std::function<void()> on_unseen) {
  auto tray = std::make_unique<IndicatorTray>(std::move(on_item), std::move(on_unseen));
  auto built = tray->build();
  if (!built.ok()) return Error{built.error()};
  return std::unique_ptr<TrayIcon>(std::move(tray));
}

}  // namespace tafu
