#!/usr/bin/python3
"""A GTK window that draws its own title bar (a header bar), as most GNOME applications do, for the
watcher tests. Usage: csd-window.py NAME X Y WIDTH HEIGHT (the visible frame's place and content size).

GTK draws the window's shadow inside the X window, and names that margin in _GTK_FRAME_EXTENTS, only
where the window manager announces that property; GNOME's does, openbox does not. So the helper
announces it on openbox's behalf before GTK reads the list."""
import ctypes
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

XA_ATOM = 4
PROP_MODE_APPEND = 2


def announce_frame_extents():
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    atom = ctypes.c_ulong(x11.XInternAtom(display, b"_GTK_FRAME_EXTENTS", 0))
    x11.XChangeProperty(display, x11.XDefaultRootWindow(display), x11.XInternAtom(display, b"_NET_SUPPORTED", 0),
                        XA_ATOM, 32, PROP_MODE_APPEND, ctypes.byref(atom), 1)
    x11.XCloseDisplay(display)


def main():
    name, x, y, width, height = sys.argv[1], *map(int, sys.argv[2:6])
    announce_frame_extents()
    window = Gtk.Window(title=name)
    window.set_titlebar(Gtk.HeaderBar(title=name, show_close_button=True))
    window.set_default_size(width, height)
    window.move(x, y)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
