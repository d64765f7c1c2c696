/*
 * Tries three cases in order and returns at the first that holds: no window manager, no measured
 * available area, and a framed size that fits; what is left is maximised.
 */
#include "app/window_placement.h"

WindowPlacement windowPlacement(QSize preferred, const QRect &screenGeometry, const QRect &availableGeometry,
                                bool windowManagerRuns) {
    WindowPlacement placement;
    if (!windowManagerRuns && screenGeometry.isValid()) {
        placement.mode = WindowPlacement::Mode::fullScreen;
        placement.geometry = screenGeometry;
        return placement;
    }
    // Without a screen's measure (none reported yet) the usual size is all there is.
    if (!availableGeometry.isValid()) {
        placement.geometry = QRect(QPoint(0, 0), preferred);
        return placement;
    }
    // The usual 1280x800 grows to 1296x856. An available part of 1920x1040 takes it; one of
    // 1366x768 is too low, so the window is maximised with a geometry of 1350x712 at offset (8,
    // 48).
    const QSize framed = preferred.grownBy(windowFrameAllowance);
    if (framed.width() <= availableGeometry.width() && framed.height() <= availableGeometry.height()) {
        QRect centred(QPoint(0, 0), preferred);
        centred.moveCenter(availableGeometry.center());
        placement.geometry = centred;
        return placement;
    }
    placement.mode = WindowPlacement::Mode::maximized;
    placement.geometry = availableGeometry.marginsRemoved(windowFrameAllowance);
    return placement;
}
