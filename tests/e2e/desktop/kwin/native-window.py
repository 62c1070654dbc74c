# A native Wayland window beneath the pet: maximised, so that it fills the desktop's free area (the
# work area), and painted one flat colour. KWin leaves it without a frame (a window rule of
# run-kwin-session.sh), so its own coordinates are the work area's. Prints "ready" once mapped, "size
# WIDTH HEIGHT" whenever its size changes, "press X Y" for each button press and "key NAME" for each key
# pressed in it.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

colour = sys.argv[1]
win = Gtk.Window(title="tafu-kwin-below")
win.set_decorated(False)
# Presses are taken on a child: a toplevel with no child gets each press twice from GTK.
area = Gtk.EventBox()
area.add_events(Gdk.EventMask.BUTTON_PRESS_MASK)
win.add(area)
css = Gtk.CssProvider()
css.load_from_data(f"window {{ background: {colour}; }}".encode())
Gtk.StyleContext.add_provider_for_screen(win.get_screen(), css, Gtk.STYLE_PROVIDER_PRIORITY_USER)
size = None


def pressed(_widget, event):
    # GTK also reports double and triple clicks as presses of their own: count the plain ones.
    if event.type == Gdk.EventType.BUTTON_PRESS:
        print(f"press {round(event.x)} {round(event.y)}", flush=True)
    return True


def key(_widget, event):
    print(f"key {Gdk.keyval_name(event.keyval)}", flush=True)
    return True


def allocated(_widget, allocation):
    global size
    if size != (allocation.width, allocation.height):
        size = (allocation.width, allocation.height)
        print(f"size {allocation.width} {allocation.height}", flush=True)


area.connect("button-press-event", pressed)
win.connect("key-press-event", key)
win.connect("size-allocate", allocated)
win.connect("map-event", lambda *_: print("ready", flush=True))
win.connect("destroy", Gtk.main_quit)
win.maximize()
win.show_all()
Gtk.main()
