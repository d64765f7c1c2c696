#include "app/window_manager_check.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace {
// Replies and their errors are the caller's to free, with free().
template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

std::optional<xcb_window_t> supportingWmCheck(xcb_connection_t *connection, xcb_atom_t atom, xcb_window_t window) {
    xcb_generic_error_t *error = nullptr;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, atom, XCB_ATOM_WINDOW, 0, 1);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error), &std::free);
    std::free(error); // a window that no longer exists: BadWindow
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return std::nullopt;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}
} // namespace

bool x11WindowManagerRuns(xcb_connection_t *connection, std::uint32_t rootWindow) {
    if (!connection || xcb_connection_has_error(connection))
        return false;
    static constexpr char name[] = "_NET_SUPPORTING_WM_CHECK";
    const xcb_intern_atom_cookie_t atomCookie = xcb_intern_atom(connection, 1, sizeof(name) - 1, name);
    XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    // Only asked for, never made: no atom means no window manager ever named one.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::optional<xcb_window_t> check = supportingWmCheck(connection, atom->atom, rootWindow);
    if (!check || *check == XCB_WINDOW_NONE)
        return false;
    return supportingWmCheck(connection, atom->atom, *check) == check;
}

bool windowManagerRuns() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return true;
    xcb_connection_t *connection = x11->connection();
    if (!connection)
        return true;
    // A window manager names itself on the root of each X screen it manages; a display mostly
    // has one screen.
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem > 0;
         xcb_screen_next(&screen)) {
        if (x11WindowManagerRuns(connection, screen.data->root))
            return true;
    }
    return false;
}
