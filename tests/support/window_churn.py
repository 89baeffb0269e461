#!/usr/bin/env python3
"""Other programs' windows coming and going beside a test: makes five windows on the
display of $DISPLAY, destroys them 20 ms later, and again, until it is ended. The
windows are never mapped, so they take no focus and hide nothing; a tool that walks the
window tree (xdotool search) still meets them, and meets them gone.

Prints "churning" once its first windows are there. xdesktop.py starts it (--churn)."""

import ctypes
import ctypes.util
import sys
import time

BATCH = 5
LIFE = 0.02  # seconds a batch lives, and the pause before the next one


def xlib():
    path = ctypes.util.find_library("X11")
    if path is None:
        sys.exit("window_churn.py: no libX11")
    x = ctypes.CDLL(path)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
    x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XFlush.argtypes = [ctypes.c_void_p]
    return x


def main():
    x = xlib()
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("window_churn.py: cannot open the display")
    root = x.XDefaultRootWindow(display)
    announced = False
    while True:
        windows = [x.XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0) for _ in range(BATCH)]
        for window in windows:
            x.XStoreName(display, window, b"churn")
        x.XFlush(display)
        if not announced:
            print("churning", flush=True)
            announced = True
        time.sleep(LIFE)
        for window in windows:
            x.XDestroyWindow(display, window)
        x.XFlush(display)
        time.sleep(LIFE)


if __name__ == "__main__":
    main()
