"""Ends the real app as staff would: its window is closed, and the app must end by itself with 0.

The private Xvfb of an end-to-end walk has no window manager, so the close is the request a
window manager sends for the window's close button: a WM_DELETE_WINDOW client message, written
through libX11. The app then quits as on a till (last window closed), runs its ending and
LeakSanitizer checks the process; a signal would end it before any of that.
"""
import ctypes
import subprocess


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33  # X.h


def _x11():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def request_close(window):
    """Sends WM_DELETE_WINDOW to the X window `window` (an id) on $DISPLAY."""
    x11 = _x11()
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    try:
        event = _Event()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, False, 0, ctypes.byref(event)):
            raise RuntimeError("the close request could not be sent")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def close_app(process, timeout=90.0):
    """Closes every visible window of `process` and waits for it to end.

    Returns the reason it failed ("" when it ended with 0). A process that does not end in time is
    killed, which fails too."""
    if process.poll() is not None:
        return "" if process.returncode == 0 else "the app had already ended with %d" % process.returncode
    windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                             capture_output=True, text=True, timeout=30).stdout.split()
    if not windows:
        process.kill()
        process.wait()
        return "the app showed no window to close"
    for window in windows:
        request_close(int(window))
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return "the app did not end within %d s of its window's close" % timeout
    if process.returncode != 0:
        return "the app ended with %d after its window's close" % process.returncode
    return ""
