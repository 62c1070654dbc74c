#!/usr/bin/python3
# A native Wayland window beneath the pet, fullscreen so that its coordinates are the screen's, in
# one plain colour that screenshots tell from the pet. It prints "ready" once mapped, then
# "press X Y" for each button press and "key NAME" for each key it gets.
import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

win = Gtk.Window(title="tafu-gnome-below")
win.add_events(Gdk.EventMask.BUTTON_PRESS_MASK | Gdk.EventMask.KEY_PRESS_MASK)
style = Gtk.CssProvider()
style.load_from_data(b"window { background: #336699; }")
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), style, Gtk.STYLE_PROVIDER_PRIORITY_USER)


def pressed(_widget, event):
    # GTK also reports double and triple clicks as presses of their own: count the plain ones.
    if event.type == Gdk.EventType.BUTTON_PRESS:
        print(f"press {round(event.x)} {round(event.y)}", flush=True)
    return True  # handled: left to the default handlers, each press was reported twice


def key(_widget, event):
    print(f"key {Gdk.keyval_name(event.keyval)}", flush=True)
    return True


win.connect("button-press-event", pressed)
win.connect("key-press-event", key)
win.connect("map-event", lambda *_: print("ready", flush=True))
win.connect("destroy", Gtk.main_quit)
win.fullscreen()
win.show_all()
Gtk.main()
