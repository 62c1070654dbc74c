#!/usr/bin/python3
"""A desktop notification service (org.freedesktop.Notifications) on the session bus, as a desktop
runs one, for the notification tests: it records every notice it is handed, and on a command on stdin
(one JSON object a line) acts as if the user clicked one. Answers are JSON lines on stdout."""
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

SERVICE_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""

PATH = "/org/freedesktop/Notifications"
INTERFACE = "org.freedesktop.Notifications"
notices = []


def say(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def on_call(connection, sender, path, interface, method, params, invocation):
    if method == "Notify":
        app_name, replaces, icon, summary, body, actions, hints, timeout = params.unpack()
        number = replaces or len(notices) + 1
        notices.append({"id": number, "appName": app_name, "summary": summary, "body": body,
                        "actions": actions, "desktopEntry": hints.get("desktop-entry", "")})
        invocation.return_value(GLib.Variant("(u)", (number,)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body", "actions", "body-markup"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("tafu-test-notices", "tafu", "1", "1.2")))
    else:
        invocation.return_value(None)


def handle(bus, request):
    command = request.get("command")
    if command == "notices":
        return notices
    if command == "click":
        number = request["notice"]
        bus.emit_signal(None, PATH, INTERFACE, "ActionInvoked", GLib.Variant("(us)", (number, "default")))
        bus.emit_signal(None, PATH, INTERFACE, "NotificationClosed", GLib.Variant("(uu)", (number, 2)))
        return True
    raise ValueError(f"unknown command {command!r}")


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(SERVICE_XML).interfaces[0]
    bus.register_object(PATH, info, on_call, None, None)
    loop = GLib.MainLoop()

    def owned(*_):
        say({"event": "ready"})

    def lost(*_):
        say({"event": "error", "error": "the notification service name is taken"})
        loop.quit()

    Gio.bus_own_name_on_connection(bus, INTERFACE, Gio.BusNameOwnerFlags.NONE, owned, lost)

    def on_input(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        request = json.loads(line)
        try:
            say({"id": request.get("id"), "ok": True, "value": handle(bus, request)})
        except Exception as error:  # reported to the test, which fails with it
            say({"id": request.get("id"), "ok": False, "error": str(error)})
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
    loop.run()


if __name__ == "__main__":
    main()
