# Writes a PNG of KWin's composited desktop to standard output, through its ScreenShot2 D-Bus service
# (open to any caller under KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1). With X Y WIDTH HEIGHT, only that
# area of the desktop (logical pixels); without, the whole desktop.
import os
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402

# QImage formats KWin may answer with, and where red, green, blue and alpha lie in each pixel's
# four bytes (the 32-bit ARGB formats are stored little-endian: B, G, R, A).
BGRA, RGBA = (2, 1, 0, 3), (0, 1, 2, 3)
BYTE_ORDER = {4: BGRA, 5: BGRA, 6: BGRA, 17: RGBA, 18: RGBA, 19: RGBA}


def capture(area):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new()
    fds.append(write_end)
    os.close(write_end)
    options = {"native-resolution": GLib.Variant("b", False)}
    if area:
        method, args = "CaptureArea", GLib.Variant("(iiuua{sv}h)", (*area, options, 0))
    else:
        method, args = "CaptureWorkspace", GLib.Variant("(a{sv}h)", (options, 0))
    reply, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin",
        "/org/kde/KWin/ScreenShot2",
        "org.kde.KWin.ScreenShot2",
        method,
        args,
        GLib.VariantType("(a{sv})"),
        Gio.DBusCallFlags.NONE,
        15000,
        fds,
        None,
    )
    # The list keeps its own copy of the write end, which must go for the pipe to end.
    for fd in fds.steal_fds():
        os.close(fd)
    # KWin answers first and then writes the pixels into the pipe from another thread.
    (results,) = reply.unpack()
    data = bytearray()
    with os.fdopen(read_end, "rb") as pipe:
        while chunk := pipe.read(1 << 20):
            data += chunk
    return results, data


def main():
    area = tuple(int(v) for v in sys.argv[1:5]) if len(sys.argv) == 5 else None
    results, data = capture(area)
    width, height, stride, image_format = (results[k] for k in ("width", "height", "stride", "format"))
    if image_format not in BYTE_ORDER:
        sys.exit(f"kwin-screenshot: unknown image format {image_format}")
    r, g, b, a = BYTE_ORDER[image_format]
    rgba = bytearray(width * height * 4)
    for y in range(height):
        row = data[y * stride : y * stride + width * 4]
        out = memoryview(rgba)[y * width * 4 : (y + 1) * width * 4]
        out[0::4], out[1::4], out[2::4], out[3::4] = row[r::4], row[g::4], row[b::4], row[a::4]
    pixbuf = GdkPixbuf.Pixbuf.new_from_bytes(
        GLib.Bytes.new(bytes(rgba)), GdkPixbuf.Colorspace.RGB, True, 8, width, height, width * 4
    )
    ok, png = pixbuf.save_to_bufferv("png", [], [])
    if not ok:
        sys.exit("kwin-screenshot: cannot encode the PNG")
    sys.stdout.buffer.write(png)


main()
