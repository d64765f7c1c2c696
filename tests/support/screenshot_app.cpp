/*
 * Runs the whole app against a fake backend and drives it from page to page for screenshots. The
 * backend starts first, since its address goes into the preferences file that the app reads on
 * starting. After that the sign-in steps move the session on and wait until the router shows the
 * expected page. Steps return an empty text on success and an error text otherwise, so callers can
 * stop at the first failure.
 */
#include "screenshot_app.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/app_router_provider.h"
#include "core/routing/route_paths.h"
#include "core/routing/route_session.h"
#include "demo_routes.h"
#include "material_theme.h"
#include "tracked_tasks.h"
#include "test_env.h"
#include "visible_items.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace {
// Limit for one change of page and for the map's data, each waited for separately.
constexpr int pageTimeoutMs = 10000;
}

QString ScreenshotApp::shotsFolder() {
    // Qt Quick Controls takes its style before the first QML that imports it is loaded, so call
    // this before start.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return qEnvironmentVariable("KPOS_SHOTS_DIR");
}

ScreenshotApp::ScreenshotApp() {
    _backend.loadFixtures();
    if (!_fixturePrinters.start(_backend))
        qFatal("fixture printers could not listen");
}

ScreenshotApp::~ScreenshotApp() {
    // What its screens left running (a QR order's haptic pause on the map just shown) ends
    // while the app still exists.
    if (_startup && _startup->services())
        settleScreens(services());
}

QString ScreenshotApp::startBackend() {
    if (_backendStarted)
        return {};
    installDemoRoutes(_backend);
    _printers = std::make_unique<DemoRecordingPrinters>(_dir.filePath(QStringLiteral("printouts")));
    if (!_printers->start(_backend))
        return QStringLiteral("the demo's printers could not listen");
    if (_backend.start() == 0)
        return QStringLiteral("the fake backend found no free port");
    // Set only once the printers and the backend both run. A call after a failure therefore goes
    // through all the steps again, while a call after success returns at once.
    _backendStarted = true;
    return {};
}

QString ScreenshotApp::start(QSize size, bool dark, const QJsonObject &preferences) {
    if (QString error = startBackend(); !error.isEmpty())
        return error;
    QJsonObject stored = preferences;
    // Inserted after the copy, so the fake backend's address replaces any server_url the caller
    // passed.
    stored.insert(QStringLiteral("server_url"), _backend.baseUrl());
    const QString prefs = _dir.filePath(QStringLiteral("preferences.json"));
    QFile out(prefs);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(stored).toJson()) < 0)
        return QStringLiteral("could not write ") + prefs;
    // Closing flushes the buffered text, so the app finds the complete file when it reads it
    // below.
    out.close();

    AppStartup::Options options;
    options.arguments = {QStringLiteral("kelvarion-pos"), QStringLiteral("--prefs"), prefs};
    // The token is copied into the function now, so the function does not depend on this object
    // when it is called.
    options.loadSettings = [token = _backend.token()] {
        return testSettings(token, QStringLiteral("http://127.0.0.1:9"));
    };
    _startup = std::make_unique<AppStartup>(std::move(options));
    if (!_startup->run())
        return QStringLiteral("the app did not start");
    // A window of the size asked for, whatever start-up made of the test platform's screen.
    window()->showNormal();
    window()->resize(size);
    // A window system may apply a new size later, so this runs the event loop for up to 5 seconds
    // until the exact size is reached.
    if (!QTest::qWaitFor([&] { return window()->size() == size; }, 5000))
        return QStringLiteral("the window is %1×%2, not %3×%4")
            .arg(window()->width()).arg(window()->height()).arg(size.width()).arg(size.height());
    if (dark)
        return useDarkMaterialTheme(window());
    return {};
}

// Needs a successful start: before it there is no startup object to dereference. The router and
// location calls go through here and share that condition.
AppServices &ScreenshotApp::services() { return *_startup->services(); }

QQuickWindow *ScreenshotApp::window() const { return qobject_cast<QQuickWindow *>(_startup->window()); }

AppRouter *ScreenshotApp::router() { return services().routerProvider().router(); }

QString ScreenshotApp::location() { return router()->currentLocation(); }

QString ScreenshotApp::waitForLocation(const QString &expected) {
    // Polls while events are processed, so the navigation can take place during the wait. On a
    // timeout the message names both the expected and the actual location.
    if (QTest::qWaitFor([&] { return location() == expected; }, pageTimeoutMs))
        return {};
    return QStringLiteral("expected %1, still at %2").arg(expected, location());
}

QString ScreenshotApp::backToMap(const QString &branch) {
    router()->go(RoutePaths::map(branch));
    if (QString error = waitForLocation(RoutePaths::map(branch)); !error.isEmpty())
        return error;
    // The map's own first load, started on arrival, is answered too.
    QTest::qWait(300);
    // Data that has not begun to load also counts as not loading. The pause before this check
    // gives the load time to begin; without it the wait could end at once.
    if (!QTest::qWaitFor([&] { return !services().mapDataProvider().peek(branch).isLoading; }, pageTimeoutMs))
        return QStringLiteral("the map data of %1 is still loading").arg(branch);
    QTest::qWait(300);
    return {};
}

QString ScreenshotApp::enterMapWithSession(const QString &branch, const QString &staffId) {
    // Only the session is replaced here; the router follows it. With the branch "mitte" the
    // session holds "/branch/mitte" and the page waited for is "/map/mitte".
    services().setRouteSession(
        new FixedRouteSessionSource(RouteSession{true, false, QStringLiteral("/branch/") + branch, staffId}));
    return waitForLocation(QStringLiteral("/map/") + branch);
}

QString ScreenshotApp::signInAsAnna() {
    if (QString error = waitForLocation(QStringLiteral("/login")); !error.isEmpty())
        return error;
    // Each action is followed by a wait for the page it leads to, from login to staff choice to
    // map. If one fails, the error shows which page the app stopped at.
    AuthNotifier &session = services().authState().notifier();
    await(session.login(QStringLiteral("chef"), QStringLiteral("demo1234")));
    // The demo account has one branch, which is chosen by itself.
    if (QString error = waitForLocation(QStringLiteral("/select-staff")); !error.isEmpty())
        return error;
    await(session.selectStaff(QStringLiteral("s-anna")));
    return waitForLocation(QStringLiteral("/map/mitte"));
}

QString ScreenshotApp::save(const QString &folder, const QString &name) {
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return stillFrame(*window()).save(path) ? QString() : QStringLiteral("could not save ") + path;
}
