#pragma once
// The web view hears a pointer that leaves the window as one that went outside it. Under Wayland (a
// layer surface, or XWayland, whose window may follow the pet) the leave comes with the last place
// inside the window, so the page would never see the pointer go: no mouseleave, a hover that sticks.
#include <gtk/gtk.h>

namespace tafu {

inline void tell_view_of_pointer_leaves(GtkWidget* web_view) {
  // Runs before the view's own handler, which reads the place from the event. Crossings into the
  // view's own children are no leave.
  g_signal_connect(web_view, "leave-notify-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventCrossing* event, gpointer) -> gboolean {
                     if (event->detail != GDK_NOTIFY_INFERIOR) event->x = event->y = -1;
                     return FALSE;
                   }),
                   nullptr);
}

}  // namespace tafu
