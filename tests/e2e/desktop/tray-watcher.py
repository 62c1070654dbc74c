#!/usr/bin/python3
"""A StatusNotifier watcher and host on the session bus, as a desktop's panel would run, for the tray
tests. Items register with it; commands on stdin (one JSON object a line) read an item's properties
and menu and click menu items over com.canonical.dbusmenu. Answers are JSON lines on stdout."""
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""

items = []  # [{"service": bus name, "path": object path}]


def say(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def on_call(connection, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = params.unpack()
        # Items pass either an object path (their own bus name is the sender) or a bus name.
        item = {"service": sender, "path": service} if service.startswith("/") else {
            "service": service, "path": "/StatusNotifierItem"}
        items.append(item)
        connection.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                               "StatusNotifierItemRegistered", GLib.Variant("(s)", (item["service"] + item["path"],)))
        say({"event": "registered", "item": item})
    invocation.return_value(None)


def on_get_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", [i["service"] + i["path"] for i in items])
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    if name == "ProtocolVersion":
        return GLib.Variant("i", 0)
    return None


def call(bus, item, path, interface, method, args, reply_type):
    return bus.call_sync(item["service"], path, interface, method, args, GLib.VariantType(reply_type),
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def item_property(bus, item, name):
    (value,) = call(bus, item, item["path"], "org.freedesktop.DBus.Properties", "Get",
                    GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)), "(v)")
    return value


def menu_layout(bus, item):
    menu = item_property(bus, item, "Menu")
    _, layout = call(bus, item, menu, "com.canonical.dbusmenu", "GetLayout",
                     GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
    _, _, children = layout
    entries = []
    for child in children:
        child_id, props, _ = child
        entries.append({"id": child_id, "type": props.get("type", "standard"), "label": props.get("label", ""),
                        "enabled": props.get("enabled", True), "visible": props.get("visible", True),
                        "toggle": props.get("toggle-type", ""), "icon": props.get("icon-name", ""),
                        "shortcut": bool(props.get("shortcut"))})
    return menu, entries


def handle(bus, request):
    command = request.get("command")
    if command == "items":
        return items
    item = items[request.get("item", len(items) - 1)]
    if command == "properties":
        return {name: item_property(bus, item, name)
                for name in ("Id", "Title", "Status", "IconName", "IconThemePath", "Category")}
    if command == "menu":
        return menu_layout(bus, item)[1]
    if command == "click":
        menu, entries = menu_layout(bus, item)
        target = next(e for e in entries if e["label"] == request["label"])
        call(bus, item, menu, "com.canonical.dbusmenu", "Event",
             GLib.Variant("(isvu)", (target["id"], "clicked", GLib.Variant("i", 0), 0)), "()")
        return True
    raise ValueError(f"unknown command {command!r}")


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
    bus.register_object("/StatusNotifierWatcher", info, on_call, on_get_property, None)
    loop = GLib.MainLoop()

    def owned(*_):
        say({"event": "ready"})

    def lost(*_):
        say({"event": "error", "error": "the watcher name is taken"})
        loop.quit()

    Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE, owned, lost)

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
