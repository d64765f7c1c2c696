#pragma once

#include <cstdint>

struct xcb_connection_t;

// Whether an EWMH window manager runs on the X display: the root window names a check window in
// _NET_SUPPORTING_WM_CHECK, and that window names itself the same way. A property a window manager
// that has gone left behind names a window that no longer exists, or one that does not name itself.
bool x11WindowManagerRuns(xcb_connection_t *connection, std::uint32_t rootWindow);

// Whether a window manager frames, places and sizes the app's windows. Asked of the X server on
// X11; every other platform the app runs on (Wayland, Windows, the offscreen one of the tests)
// counts as having one.
bool windowManagerRuns();
