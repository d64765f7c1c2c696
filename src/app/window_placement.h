#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// How the app's window first shows on its screen. Where no window manager runs (a till that starts
// straight into the app) nobody frames, moves or sizes the window: it takes the whole screen.
// Otherwise it opens at its usual size, centred in the screen's available part (the screen less
// panels and docks), where that size fits with room for the window manager's frame; where it does
// not, it opens maximised to the available part. So no part of the window ("Zurück", the cart)
// ever lies off the screen.
struct WindowPlacement {
    enum class Mode { normal, maximized, fullScreen };

    Mode mode = Mode::normal;
    // The window's own area, its frame not counted (for a maximised window the area it was given
    // before the window manager fits it in).
    QRect geometry;

    bool operator==(const WindowPlacement &) const = default;
};

// Room a window manager's frame takes around a window: a title bar and thin borders.
inline constexpr QMargins windowFrameAllowance{8, 48, 8, 8};
// The usual size of the app's window.
inline constexpr QSize preferredWindowSize{1280, 800};

WindowPlacement windowPlacement(QSize preferred, const QRect &screenGeometry, const QRect &availableGeometry,
                                bool windowManagerRuns);
