#!/usr/bin/env python3
"""Prints the input shape of X window argv[1] as JSON [[x, y, width, height], ...] (window pixels),
read with the SHAPE extension's XShapeGetRectangles; xwininfo shows no input shapes."""
import ctypes
import json
import sys

SHAPE_INPUT = 2


class XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


x11 = ctypes.CDLL("libX11.so.6")
xext = ctypes.CDLL("libXext.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFree.argtypes = [ctypes.c_void_p]
xext.XShapeGetRectangles.restype = ctypes.POINTER(XRectangle)
xext.XShapeGetRectangles.argtypes = [
    ctypes.c_void_p,
    ctypes.c_ulong,
    ctypes.c_int,
    ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_int),
]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
count, ordering = ctypes.c_int(0), ctypes.c_int(0)
rects = xext.XShapeGetRectangles(display, int(sys.argv[1], 0), SHAPE_INPUT, ctypes.byref(count), ctypes.byref(ordering))
print(json.dumps([[rects[i].x, rects[i].y, rects[i].width, rects[i].height] for i in range(count.value)]))
if rects:
    x11.XFree(rects)
