#pragma once

#include "app/app_startup.h"
#include "core/routing/app_router.h"
#include "demo_recording_printers.h"
#include "fake_backend.h"
#include "fixture_printers.h"

#include <QJsonObject>
#include <QSize>
#include <QTemporaryDir>
#include <memory>

class AppServices;
class QQuickWindow;

// Fails the test with the step's own words when a step that reports an error text gave one.
#define KPOS_VERIFY_DONE(step)                                                                     \
    do {                                                                                           \
        const QString kposStepError = (step);                                                      \
        QVERIFY2(kposStepError.isEmpty(), qPrintable(kposStepError));                               \
    } while (false)

// The app on the demo's data and routes, started as the screenshot tests need it: a fake backend
// serving the demo, a fresh preferences file pointing at it, the window at a size and in the
// light or dark theme. The steps return what went wrong, or an empty text.
class ScreenshotApp {
public:
    // The folder KPOS_SHOTS_DIR names (empty: no screenshots wanted); selects the Material style.
    static QString shotsFolder();

    // The demo's data is loaded; a test may change it before the backend starts.
    ScreenshotApp();
    ~ScreenshotApp();
    ScreenshotApp(const ScreenshotApp &) = delete;
    ScreenshotApp &operator=(const ScreenshotApp &) = delete;

    FakeBackend &backend() { return _backend; }
    // Installs the demo routes and starts the backend, once.
    QString startBackend();
    // Starts the backend when that has not happened, then the app. `preferences` adds to the
    // stored server address.
    QString start(QSize size, bool dark, const QJsonObject &preferences = {});

    AppStartup &startup() { return *_startup; }
    AppServices &services();
    QQuickWindow *window() const;
    // Asked each time: the router is rebuilt when the session changes.
    AppRouter *router();
    QString location();

    // Signed in through a fixed session, without the login pages (Anna at "mitte" unless named);
    // waits for the branch's map.
    QString enterMapWithSession(const QString &branch = QStringLiteral("mitte"),
                                const QString &staffId = QStringLiteral("s-anna"));
    // Signed in for real as the demo's chef who picks Anna, so what is saved counts as hers;
    // waits for the map.
    QString signInAsAnna();
    // Back to the branch's map, with time for the requests the left page sends on leaving (an
    // order screen's presence leave) to be answered before the app goes.
    QString backToMap(const QString &branch = QStringLiteral("mitte"));
    // Saves the window as <folder>/<name>.png once the picture holds still (animations ended).
    QString save(const QString &folder, const QString &name);

private:
    QString waitForLocation(const QString &expected);

    QTemporaryDir _dir;
    FakeBackend _backend;
    // The fixture's station printers, listening on free ports from the start.
    FixturePrinters _fixturePrinters;
    // The demo's printers, as the demo runs them: due pre-orders and slips print somewhere
    // rather than tell staff of a printer that is not there. A test may start its own.
    std::unique_ptr<DemoRecordingPrinters> _printers;
    bool _backendStarted = false;
    std::unique_ptr<AppStartup> _startup;
};
