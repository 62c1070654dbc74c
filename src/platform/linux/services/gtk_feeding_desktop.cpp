/*
 * Asks the user for files or a yes or no, moves files to the trash, and takes files dropped on the
 * web view. The two questions block the calling worker: a posted function builds the dialog on the
 * UI thread, and the dialog's response handler fulfils the promise the worker waits on. Notices
 * are posted without waiting, and trashing runs on the calling thread. A drop takes two signals,
 * one that claims it and requests its data and one that receives the paths, joined by a shared
 * DropTarget.
 */
#include "platform/linux/services/gtk_feeding_desktop.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <future>
#include <memory>

#include "platform/linux/linux_platform.h"

namespace tafu {

namespace {

// Runs `show` on the UI thread and waits on this (worker) thread for the value it delivers.
template <typename T, typename Show>
T ask_on_main(Platform& platform, Show show) {
  // The promise sits in a shared_ptr because post_to_main takes a std::function, whose target must
  // be copyable, and a promise can only be moved.
  auto answer = std::make_shared<std::promise<T>>();
  std::future<T> future = answer->get_future();
  platform.post_to_main([answer, show]() mutable { show(answer); });
  // Blocks until the dialog is answered, so the UI thread must not come here: it would wait for
  // work that it has to run itself.
  return future.get();
}

// Dialogs over the overlay window, which is kept above everything else.
void place_dialog(GtkWidget* dialog, LinuxPlatform& platform) {
  if (platform.window()) gtk_window_set_transient_for(GTK_WINDOW(dialog), platform.window());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
}

// State of one open question, on the heap and owned by its signal connection. A null `answer`
// means the promise is already fulfilled; a second set_value would throw.
template <typename T>
struct Pending {
  std::shared_ptr<std::promise<T>> answer;
};

}  // namespace

std::vector<std::string> GtkFeedingDesktop::choose_files(const std::string& title) {
  using Paths = std::vector<std::string>;
  return ask_on_main<Paths>(platform_, [this, title](std::shared_ptr<std::promise<Paths>> answer) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "取消",
                                                    GTK_RESPONSE_CANCEL, "打开", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    place_dialog(dialog, platform_);
    // The connection's destroy notice frees the Pending and also covers a dialog destroyed without
    // a response, which would otherwise leave the worker waiting.
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
          auto* pending = static_cast<Pending<Paths>*>(data);
          Paths paths;
          // Cancelling or closing the window is a response too; it leaves the list empty, so an
          // empty result means nothing was chosen.
          if (response == GTK_RESPONSE_ACCEPT) {
            GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
            for (GSList* n = names; n; n = n->next) paths.emplace_back(static_cast<char*>(n->data));
            g_slist_free_full(names, g_free);
          }
          pending->answer->set_value(std::move(paths));
          // Cleared before the destroy, which drops this connection and so leads to the notice
          // below: that must find no answer left to give.
          pending->answer.reset();
          gtk_widget_destroy(GTK_WIDGET(d));
        }),
        new Pending<Paths>{answer},
        +[](gpointer data, GClosure*) {
          auto* pending = static_cast<Pending<Paths>*>(data);
          if (pending->answer) pending->answer->set_value({});  // closed without an answer
          delete pending;
        },
        GConnectFlags(0));
    chooser_ = dialog;
    g_object_add_weak_pointer(G_OBJECT(dialog), &chooser_);
    gtk_widget_show(dialog);
  });
}

void GtkFeedingDesktop::bring_forward() {
  if (chooser_) gtk_window_present(GTK_WINDOW(chooser_));
}

bool GtkFeedingDesktop::confirm(const std::string& text, const std::string& caption) {
  return ask_on_main<bool>(platform_, [this, text, caption](std::shared_ptr<std::promise<bool>> answer) {
    // The text goes through "%s" so that a percent sign in it, as in a file named 50%.txt, is
    // shown and not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "否(_N)", GTK_RESPONSE_NO, "是(_Y)", GTK_RESPONSE_YES, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    place_dialog(dialog, platform_);
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
          auto* pending = static_cast<Pending<bool>*>(data);
          // Only the yes button counts: Escape or closing the window gives another response and so
          // false.
          pending->answer->set_value(response == GTK_RESPONSE_YES);
          pending->answer.reset();
          gtk_widget_destroy(GTK_WIDGET(d));
        }),
        new Pending<bool>{answer},
        +[](gpointer data, GClosure*) {
          auto* pending = static_cast<Pending<bool>*>(data);
          if (pending->answer) pending->answer->set_value(false);
          delete pending;
        },
        GConnectFlags(0));
    gtk_widget_show(dialog);
  });
}

void GtkFeedingDesktop::inform(const std::string& text, const std::string& caption) {
  platform_.post_to_main([this, text, caption] {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                               GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    place_dialog(dialog, platform_);
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
  });
}

TrashOutcome GtkFeedingDesktop::move_to_trash(const std::string& path) { return trash_path(path); }

TrashOutcome trash_path(const std::string& path) {
  // The path itself, not what a link points to, and no wildcard expansion.
  struct stat info;
  // lstat succeeds on a link whose target is gone, so a dangling link goes on to the trash and is
  // not reported missing.
  if (::lstat(path.c_str(), &info) != 0) return TrashOutcome::missing;
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  // g_file_trash never falls back to deleting: an item it cannot trash stays where it is.
  gboolean moved = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (error) g_error_free(error);
  return moved ? TrashOutcome::moved : TrashOutcome::failed;
}

namespace {

// Shared by both drag handlers. `dropping` is true from the moment a file drop is claimed until
// its data arrives.
struct DropTarget {
  std::function<void(std::vector<std::string>)> feed;
  bool dropping = false;
};

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, int, int, guint time, gpointer data) {
  auto* target = static_cast<DropTarget*>(data);
  if (!g_list_find(gdk_drag_context_list_targets(context), GDK_ATOM_TO_POINTER(uri_list_atom()))) return FALSE;
  // Set before the request, so that the URI list it brings is taken as this drop's data and not as
  // the web view's.
  target->dropping = true;
  gtk_drag_get_data(widget, context, uri_list_atom(), time);
  return TRUE;  // the web view never sees it (it would try to open the file)
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, int, int, GtkSelectionData* selection, guint,
                           guint time, gpointer data) {
  auto* target = static_cast<DropTarget*>(data);
  // Data the web view asked for while the drag moved over it is its own.
  if (!target->dropping || gtk_selection_data_get_target(selection) != uri_list_atom()) return;
  target->dropping = false;
  // Connected handlers run ahead of the widget's default one here, so stopping the emission keeps
  // the web view from handling the same data.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    // A file URI ending in a%20b.txt gives a path ending in "a b.txt"; a web address gives null
    // and is skipped, so a mixed drop still feeds its local files.
    for (gchar** uri = uris; *uri; ++uri) {
      // Local files only; the file name comes back as the system's bytes.
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  // The FALSE tells the source not to delete its originals. This comes before the feed, which
  // moves `paths` away.
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  if (!paths.empty()) target->feed(std::move(paths));
}

}  // namespace

void accept_file_drops(LinuxPlatform& platform, std::function<void(std::vector<std::string>)> feed) {
  GtkWidget* view = GTK_WIDGET(platform.web_view());
  if (!view) return;
  // Both connections use the target, but only the second one frees it, so it is deleted once, when
  // the view's handlers go.
  auto* target = new DropTarget{std::move(feed)};
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), target);
  g_signal_connect_data(
      view, "drag-data-received", G_CALLBACK(on_drag_data_received), target,
      +[](gpointer data, GClosure*) { delete static_cast<DropTarget*>(data); }, GConnectFlags(0));
}

}  // namespace tafu
