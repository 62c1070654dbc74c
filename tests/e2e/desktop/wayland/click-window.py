# A native Wayland window that fills the desktop beneath the pet and prints each button press as
# "press X Y" (its own coordinates, which are the desktop's while sway tiles it alone) and each key it
# gets as "key NAME" (GDK's name of the key), after "ready".
import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

win = Gtk.Window(title="tafu-wayland-below")
win.add_events(Gdk.EventMask.BUTTON_PRESS_MASK | Gdk.EventMask.KEY_PRESS_MASK)


def pressed(_widget, event):
    # GTK also reports double and triple clicks as presses of their own: count the plain ones.
    if event.type == Gdk.EventType.BUTTON_PRESS:
        print(f"press {round(event.x)} {round(event.y)}", flush=True)
    return False


def key_pressed(_widget, event):
    print(f"key {Gdk.keyval_name(event.keyval)}", flush=True)
    return False


win.connect("button-press-event", pressed)
win.connect("key-press-event", key_pressed)
win.connect("map-event", lambda *_: print("ready", flush=True))
win.connect("destroy", Gtk.main_quit)
win.show_all()
Gtk.main()
