#!/usr/bin/python3
# Takes a screenshot of a headless GNOME into FILE (PNG) through org.gnome.Shell.Screenshot, which
# answers only a caller that owns the name org.gnome.Screenshot: this one takes the name first. The
# shell writes the picture itself, as its own user, into a folder it may write to; the file is then
# moved to FILE. The bus is TAFU_GNOME_BUS (the shell's session bus). Usage: screenshot.py FILE
import os
import shutil
import sys
import tempfile

from gi.repository import Gio, GLib

bus = Gio.DBusConnection.new_for_address_sync(
    os.environ["TAFU_GNOME_BUS"],
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None,
    None,
)
(owned,) = bus.call_sync(
    "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
    GLib.Variant("(su)", ("org.gnome.Screenshot", 4)),  # DBUS_NAME_FLAG_DO_NOT_QUEUE
    GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 10000, None,
).unpack()
if owned not in (1, 4):  # primary owner, or already the owner
    sys.exit("screenshot: the name org.gnome.Screenshot is taken")
folder = tempfile.mkdtemp(prefix="tafu-gnome-shot-")
try:
    os.chmod(folder, 0o777)
    shot = os.path.join(folder, "shot.png")
    success, _ = bus.call_sync(
        "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
        "org.gnome.Shell.Screenshot", "Screenshot",
        GLib.Variant("(bbs)", (False, False, shot)),
        GLib.VariantType("(bs)"), Gio.DBusCallFlags.NONE, 20000, None,
    ).unpack()
    if not success:
        sys.exit("screenshot: the shell took none")
    shutil.copyfile(shot, sys.argv[1])
finally:
    shutil.rmtree(folder, ignore_errors=True)
