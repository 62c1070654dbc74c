#!/usr/bin/python3
"""Pointer driver for bench/watcher.mjs, on $DISPLAY through Xlib and XTest (ctypes, no modules).

  latency FRAME X_ON Y_ON X_OFF Y_OFF ROUNDS
      For each round: move off the pet and wait until clicks pass the overlay's frame window; wait a
      random part of a watcher period; move onto the pet and time how long until the frame window is
      the one under the pointer (XQueryPointer respects input shapes). Prints the times in ms as JSON.
  clicks X_ON Y_ON X_OFF Y_OFF ROUNDS
      For each round: move off the pet and rest there a little; then move onto the pet and click at
      once, with no motion in between. Whether the page received each press is counted by the page.
  circle SECONDS
      Moves the pointer in a circle, one step every 16 ms, for SECONDS."""
import ctypes
import json
import math
import random
import sys
import time

xlib = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = xlib.XOpenDisplay(None)
root = xlib.XDefaultRootWindow(display)


def move(x, y):
    xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
    xlib.XFlush(display)


def window_under_pointer():
    root_ret, child = ctypes.c_ulong(), ctypes.c_ulong()
    ints = [ctypes.c_int() for _ in range(4)]
    mask = ctypes.c_uint()
    xlib.XQueryPointer(display, root, ctypes.byref(root_ret), ctypes.byref(child), *[ctypes.byref(i) for i in ints],
                       ctypes.byref(mask))
    return child.value


def wait_until(check, limit_s=5.0):
    end = time.monotonic() + limit_s
    while not check():
        if time.monotonic() > end:
            raise TimeoutError("the overlay did not switch")
        time.sleep(0.0005)


def latency(frame, x_on, y_on, x_off, y_off, rounds):
    times = []
    for _ in range(rounds):
        move(x_off, y_off)
        wait_until(lambda: window_under_pointer() != frame)
        time.sleep(0.1 + random.random() * 0.05)
        start = time.monotonic()
        move(x_on, y_on)
        wait_until(lambda: window_under_pointer() == frame)
        times.append((time.monotonic() - start) * 1000)
    move(x_off, y_off)
    print(json.dumps(times))


def clicks(x_on, y_on, x_off, y_off, rounds):
    for _ in range(rounds):
        move(x_off, y_off)
        time.sleep(0.15 + random.random() * 0.05)
        move(x_on, y_on)
        xtst.XTestFakeButtonEvent(display, 1, 1, 0)
        xtst.XTestFakeButtonEvent(display, 1, 0, 0)
        xlib.XFlush(display)
        time.sleep(0.1)
    move(x_off, y_off)


def circle(seconds):
    end = time.monotonic() + seconds
    step = 0
    while time.monotonic() < end:
        angle = step * 0.05
        move(int(640 + 300 * math.cos(angle)), int(400 + 250 * math.sin(angle)))
        step += 1
        time.sleep(0.016)


if __name__ == "__main__":
    command, args = sys.argv[1], [int(a) for a in sys.argv[2:]]
    {"latency": latency, "clicks": clicks, "circle": circle}[command](*args)
