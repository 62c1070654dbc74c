#!/usr/bin/python3
# Pointer and keyboard for a headless GNOME through mutter's remote desktop service: one remote
# desktop session with a screen cast of the primary monitor (absolute motion is given in a stream's
# pixels), then commands read line by line from standard input, each answered "ok" once mutter has
# taken it, or "error MESSAGE":
#   move X Y          the cursor to the monitor's pixel (X, Y)
#   press [BUTTON]    a button down (left unless BUTTON is "right" or "middle")
#   release [BUTTON]
#   type TEXT         types TEXT (printable ASCII), key by key
#   key NAME          presses and releases the key of that keysym name (Escape, Return, ...)
# It prints "ready" once the session runs. The bus is TAFU_GNOME_BUS, the shell's session bus.
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib  # noqa: E402

BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}  # evdev's BTN_LEFT, BTN_RIGHT, BTN_MIDDLE
REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
SCREEN_CAST = "org.gnome.Mutter.ScreenCast"

bus = Gio.DBusConnection.new_for_address_sync(
    os.environ["TAFU_GNOME_BUS"],
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None,
    None,
)


def call(service, path, interface, method, args=None, reply=None):
    result = bus.call_sync(
        service, path, interface, method, args, GLib.VariantType(reply) if reply else None,
        Gio.DBusCallFlags.NONE, 10000, None,
    )
    return result.unpack() if reply else None


(session,) = call(
    REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop", REMOTE_DESKTOP, "CreateSession", None, "(o)"
)
(session_id,) = call(
    REMOTE_DESKTOP, session, "org.freedesktop.DBus.Properties", "Get",
    GLib.Variant("(ss)", (REMOTE_DESKTOP + ".Session", "SessionId")), "(v)",
)
(cast,) = call(
    SCREEN_CAST, "/org/gnome/Mutter/ScreenCast", SCREEN_CAST, "CreateSession",
    GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)), "(o)",
)
# The empty connector names the primary monitor.
(stream,) = call(
    SCREEN_CAST, cast, SCREEN_CAST + ".Session", "RecordMonitor", GLib.Variant("(sa{sv})", ("", {})), "(o)"
)


def notify(method, signature, *args):
    call(REMOTE_DESKTOP, session, REMOTE_DESKTOP + ".Session", method, GLib.Variant(signature, args))


def tap(keysym):
    notify("NotifyKeyboardKeysym", "(ub)", keysym, True)
    notify("NotifyKeyboardKeysym", "(ub)", keysym, False)


call(REMOTE_DESKTOP, session, REMOTE_DESKTOP + ".Session", "Start")
# Mutter makes the session's pointer and keyboard on their first events, which it then drops, and
# the seat offers clients a pointer and a keyboard only once they exist: make them now, on a still
# pointer and a shift key, before the windows under test start.
notify("NotifyPointerMotionRelative", "(dd)", 0.0, 0.0)
tap(Gdk.KEY_Shift_L)
print("ready", flush=True)


def perform(line):
    verb, _, rest = line.partition(" ")
    words = rest.split()
    if verb == "move" and len(words) == 2:
        notify("NotifyPointerMotionAbsolute", "(sdd)", stream, float(words[0]), float(words[1]))
    elif verb in ("press", "release") and len(words) <= 1:
        notify("NotifyPointerButton", "(ib)", BUTTONS[words[0] if words else "left"], verb == "press")
    elif verb == "type" and rest:
        for char in rest:
            tap(Gdk.unicode_to_keyval(ord(char)))
    elif verb == "key" and len(words) == 1 and Gdk.keyval_from_name(words[0]):
        tap(Gdk.keyval_from_name(words[0]))
    else:
        raise ValueError(f"cannot do {line!r}")


for line in sys.stdin:
    try:
        perform(line.rstrip("\n"))
        print("ok", flush=True)
    except (GLib.Error, ValueError, KeyError) as e:
        print(f"error {e}", flush=True)
