#!/usr/bin/python3
"""A Secret Service that owns org.freedesktop.secrets and never answers, as a keyring does that waits
on an unlock prompt nobody can see. Every method call sent to it is dropped unanswered; its member is
written as one JSON line on stdout, after a first {"event": "ready"} once the name is owned."""
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


def say(value):
    sys.stdout.write(json.dumps(value) + "\n")
    sys.stdout.flush()


def drop_calls(connection, message, incoming):
    # Runs on GDBus's worker thread, before any dispatch: a dropped call gets no reply, not even an error.
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
        GLib.idle_add(say, {"event": "call", "member": message.get_member()})
        return None
    return message


def main():
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.add_filter(drop_calls)
    Gio.bus_own_name_on_connection(
        bus,
        "org.freedesktop.secrets",
        Gio.BusNameOwnerFlags.NONE,
        lambda *_: say({"event": "ready"}),
        lambda *_: loop.quit(),
    )
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
    loop.run()


if __name__ == "__main__":
    main()
