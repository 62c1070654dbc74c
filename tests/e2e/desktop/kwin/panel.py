# A panel standing in for Plasma's: a layer-shell bar along the bottom edge that reserves its height
# (exclusive zone), painted one flat colour so that screenshots tell it from anything above it.
# Usage: panel.py HEIGHT COLOUR; prints "ready" once mapped.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GtkLayerShell", "0.1")
from gi.repository import Gtk, GtkLayerShell  # noqa: E402

height, colour = int(sys.argv[1]), sys.argv[2]
win = Gtk.Window(title="tafu-kwin-panel")
GtkLayerShell.init_for_window(win)
GtkLayerShell.set_namespace(win, "panel")
GtkLayerShell.set_layer(win, GtkLayerShell.Layer.TOP)
for edge in (GtkLayerShell.Edge.LEFT, GtkLayerShell.Edge.RIGHT, GtkLayerShell.Edge.BOTTOM):
    GtkLayerShell.set_anchor(win, edge, True)
GtkLayerShell.set_exclusive_zone(win, height)
win.set_size_request(-1, height)
css = Gtk.CssProvider()
css.load_from_data(f"window {{ background: {colour}; }}".encode())
Gtk.StyleContext.add_provider_for_screen(win.get_screen(), css, Gtk.STYLE_PROVIDER_PRIORITY_USER)
win.connect("map-event", lambda *_: print("ready", flush=True))
win.connect("destroy", Gtk.main_quit)
win.show_all()
Gtk.main()
