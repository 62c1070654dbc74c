// The tray icon through libayatana-appindicator3: a StatusNotifier item where a watcher runs, an
// XEmbed tray icon otherwise. Indicators have no click events and no tooltip: every click opens
// the menu, and the tooltip text becomes the indicator's title.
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

class IndicatorTray : public TrayIcon {
 public:
  explicit IndicatorTray(std::function<void(const std::string&)> on_item) : on_item_(std::move(on_item)) {}
  ~IndicatorTray() override {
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
    return Ok{};
  }

 private:
  std::function<void(const std::string&)> on_item_;
  AppIndicator* indicator_ = nullptr;
  GtkMenu* menu_ = nullptr;
};

}  // namespace

Result<std::unique_ptr<TrayIcon>> create_tray_icon(std::function<void(const std::string& id)> on_item) {
  auto tray = std::make_unique<IndicatorTray>(std::move(on_item));
  auto built = tray->build();
  if (!built.ok()) return Error{built.error()};
  return std::unique_ptr<TrayIcon>(std::move(tray));
}

}  // namespace tafu
