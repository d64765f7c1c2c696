#pragma once

#include "shared/widgets/screen_state.h"

#include <QPointer>

// A part's hold on its screen, seen through the narrow view `View` the screen gives the part. A
// part's work may outlive the screen (a reply that comes after the page has gone): through the
// link it reaches the screen only while the screen is there, and its calls are dropped after.
template <typename View>
class ScreenLink {
public:
    ScreenLink() = default;
    // `screen` and `view` are the same screen.
    ScreenLink(ScreenState &screen, View &view) : _screen(&screen), _view(&view) {}

    // The screen is still there (it may be hidden under another page).
    bool exists() const { return !_screen.isNull(); }
    bool shown() const { return _screen && _screen->isShown(); }
    // The screen's view while it is there / while it is shown, else null.
    View *ifExists() const { return exists() ? _view : nullptr; }
    View *ifShown() const { return shown() ? _view : nullptr; }
    // The screen's page while the screen is there (none for a screen made without one).
    RoutePage *page() const { return _screen ? _screen->page() : nullptr; }

private:
    QPointer<ScreenState> _screen;
    View *_view = nullptr;
};
