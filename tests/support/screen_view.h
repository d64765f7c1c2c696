#pragma once

#include "core/routing/app_router.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <chrono>
#include <memory>

class AppServices;

// One screen as staff see it, for the view tests: a router signed in at a branch, the screen's
// QML view made from the router's page on an engine that has the app's services, filling a
// shown window. The services must outlive the view. The test case sets the Material style and
// collects QML warnings itself.
class ScreenView {
public:
    struct Setup {
        QString view;     // below qrc:/Kelvarion/Pos/, e.g. "features/closing/ClosingScreen.qml"
        QString location; // the screen's route
        QString below{};  // gone to first and the screen pushed over it (its way back); empty: none
        RouteSession session{true, false, QStringLiteral("/branch/mitte"), QStringLiteral("s-anna")};
        bool startRouter = false; // the router follows the session as the app's does
        QSize size{1280, 800};
        bool dark = false;
        // Asynchronous loaders make their parts over the window's frames, as in the app; off,
        // they make them at once.
        bool partsOverFrames = false;
    };

    ScreenView(AppServices &services, const Setup &setup);
    ~ScreenView();
    ScreenView(const ScreenView &) = delete;
    ScreenView &operator=(const ScreenView &) = delete;

    QQuickItem *root() const { return _root; }
    AppRouter &router() { return _router; }
    QQmlEngine &engine() { return _engine; }
    QQuickWindow &window() { return _window; }
    // The screen's C++ state, found by its object name.
    template <typename State> State *state(const QString &objectName) const {
        return _root->findChild<State *>(objectName);
    }
    // Window and screen take the new size.
    void resize(QSize size);

    // Where screenshots go (KPOS_SHOTS_DIR; run under Xvfb with QT_QPA_PLATFORM=xcb), empty
    // when none are taken.
    static QString shotsDir();
    // Saves the window as "<shotsDir>/<name>.png" once the picture holds still (the icon font and
    // the layout settled); does nothing without a shots folder.
    void shot(const QString &name);

private:
    AppRouter _router;
    QQmlEngine _engine;
    QQuickWindow _window;
    std::unique_ptr<QObject> _object;
    QQuickItem *_root = nullptr;
};
