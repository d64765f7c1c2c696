// Start-up in-process: the steps that may fail without stopping the app, the "App-Startfehler"
// fallback, and the root view following the router (server setup, login, rebuilds, error page).
#include "app/app_startup.h"
#include <QImage>
#include "visible_items.h"
#include "qt_warnings.h"
#include "core/config/api_config.h"
#include "core/config/server_config_notifier.h"
#include "core/error/message_center.h"
#include "core/platform/url_opener.h"
#include "core/error/build_error_presenter.h"
#include "core/routing/app_router.h"
#include "core/routing/app_router_provider.h"
#include "core/routing/route_paths.h"
#include "core/routing/route_session.h"
#include "core/utils/log.h"
#include "shared/widgets/dialog_share_sheet.h"
#include "test_env.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QDir>
#include <QPointer>
#include <QQuickWindow>
#include <QTest>

namespace tst_shell_startup {

namespace {
// A reference to the collector's own list, not a copy: clearing it here empties what later
// warnings are added to.
QStringList &qtWarnings = collectedQtWarnings();
// A stored session of branch "zentrum" whose backend is out of reach (the cached account).
const QString restoredSession =
    "{\"server_url\": \"http://127.0.0.1:9\", \"auth_token\": \"u1\", "
    "\"user_data\": \"{\\\"id\\\":\\\"u1\\\",\\\"email\\\":\\\"anna@example.org\\\","
    "\\\"firstName\\\":\\\"Anna\\\",\\\"lastName\\\":\\\"Huber\\\",\\\"role\\\":\\\"manager\\\"}\", "
    "\"selected_branch\": \"/branch/zentrum\", \"selected_staff\": \"s1\"}";

// Null while there is no window or no stack in it. The helpers below pass that on as null, an
// empty string, -1 or false, so tests can poll them from the moment run() returns.
QObject *pageStack(AppStartup &startup) {
    return startup.window() ? startup.window()->findChild<QObject *>("pageStack") : nullptr;
}
QQuickItem *currentScreen(AppStartup &startup) {
    QObject *stack = pageStack(startup);
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}
// Read from the page object that the shown screen carries, not from the router, so it tells what
// the view has really put on screen. An empty string matches no expected location, and polling
// goes on.
QString shownLocation(AppStartup &startup) {
    QQuickItem *screen = currentScreen(startup);
    QObject *page = screen ? screen->property("page").value<QObject *>() : nullptr;
    return page ? page->property("location").toString() : QString();
}
// -1 stands for no stack at all, which keeps it apart from an empty stack with depth 0.
int stackDepth(AppStartup &startup) {
    QObject *stack = pageStack(startup);
    return stack ? stack->property("depth").toInt() : -1;
}
// A missing stack counts as not busy. Waiting for "not busy" alone could therefore succeed before
// there is a view.
bool stackBusy(AppStartup &startup) {
    QObject *stack = pageStack(startup);
    return stack && stack->property("busy").toBool();
}
// The page at `location` on screen, its transition over.
// Signed in, the branch and staff chosen: the rules lead to that branch's map.
void signedInAt(AppServices &services, const QString &branchId) {
    RouteSession full;
    full.hasUser = true;
    full.selectedBranchId = branchId;
    full.selectedStaffId = "s1";
    // Replaces the session source of the running app. With "/branch/abc" the router leads to
    // "/map/abc"; calling it again with another branch brings a new router and drops the old
    // pages.
    services.setRouteSession(new FixedRouteSessionSource(full));
}

// Both conditions must hold in the same poll, since the location can already be the new one while
// the transition still runs. Returns null on timeout, so callers have to check the result or
// compare it with a known view.
QQuickItem *settledScreen(AppStartup &startup, const QString &location) {
    if (!QTest::qWaitFor([&] { return shownLocation(startup) == location && !stackBusy(startup); }))
        return nullptr;
    return currentScreen(startup);
}
} // namespace

// Tests build an AppStartup in this process from options(), call run() and then poll the window
// through the helpers above. Each call of options() names a fresh preferences file in the shared
// temporary folder, so no stored state passes from one start to the next. What they do share is
// the list of Qt warnings, emptied before each test function.
class TestShellStartup : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    QString _token = FakeBackend::generateToken();

    // By default the named file is not created, which is the first start with no store. With
    // writePrefs it is written even when the content is empty, so a missing store and an existing
    // one can be tested apart.
    AppStartup::Options options(const QString &prefsContent = {}, bool writePrefs = false) {
        // The counter gives 1.json, 2.json and so on.
        const QString file = _dir.filePath(QString::number(++_files) + ".json");
        if (writePrefs) {
            // The file is closed, and its content flushed, at the end of this block, before any
            // start-up can read it.
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(prefsContent.toUtf8());
        }
        AppStartup::Options o;
        // The first argument takes the place of the program name, as in argv. The --prefs option
        // keeps the start-up on the test's own file.
        o.arguments = {"kelvarion-pos", "--prefs", file};
        // The loader runs later, inside the start-up, so it captures a copy of the token and not
        // this object.
        o.loadSettings = [token = _token] { return testSettings(token, "http://127.0.0.1:9"); };
        return o;
    }
    int _files = 0;

private slots:
    void initTestCase() {
        // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded;
        // later calls have no effect.
        QQuickStyle::setStyle("Material");
        installQtWarningCollector();
    }
    // Runs before each test function and each data row, so a warning is not blamed on the test
    // that follows.
    void init() { qtWarnings.clear(); }

    void emptyStoreShowsServerSetup() {
        // Created before the start-up so that it also catches the lines logged during run().
        LogCapture log;
        AppStartup startup(options());
        QVERIFY(startup.run());
        QCOMPARE(startup.window()->objectName(), QStringLiteral("KelvarionPosApp"));
        QCOMPARE(startup.window()->property("title").toString(), QStringLiteral("Kelvarion POS"));
        // Polled, because the first page may appear only when the event loop runs after run() has
        // returned.
        QTRY_COMPARE(shownLocation(startup), QStringLiteral("/server-setup"));
        QCOMPARE(startup.services()->apiConfig().customServerUrl, std::nullopt);
        for (const char *line : {"[Main] UI binding initialized", "[Main] Platform initialized",
                                 "[Main] No server URL configured", "[Main] Starting app..."})
            QVERIFY2(log.contains(line), line);
        QVERIFY2(qtWarnings.isEmpty(), qPrintable(qtWarnings.join('\n')));
    }

    // Start-up puts the desktop's share sheet in place; asked for before that, it fails clearly.
    void startUpPutsTheShareSheetInPlace() {
        AppServices bare(testSettings(_token, "http://127.0.0.1:9"), _dir.filePath("bare.json"));
        // These services were made without AppStartup, so nothing has installed a share sheet and
        // asking for one throws.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, bare.shareSheet());
        AppStartup startup(options());
        QVERIFY(startup.run());
        // The cast goes through a pointer because a wrong type then gives null and a plain test
        // failure, where a reference cast would throw.
        QVERIFY(dynamic_cast<DialogShareSheet *>(&startup.services()->shareSheet()));
    }

    void storedAddressShowsLogin() {
        LogCapture log;
        // The spaces around the address are deliberate: they show that it is kept untrimmed. The
        // expected log line therefore has two spaces after "loaded:", one from the message and one
        // from the value.
        AppStartup startup(options("{\"server_url\": \" http://127.0.0.1:9 \"}", true));
        QVERIFY(startup.run());
        QVERIFY(log.contains("[Main] Server URL loaded:  http://127.0.0.1:9 "));
        QCOMPARE(startup.services()->apiConfig().customServerUrl, QStringLiteral(" http://127.0.0.1:9 ")); // as stored
        QTRY_COMPARE(shownLocation(startup), QStringLiteral("/login"));
        QVERIFY2(qtWarnings.isEmpty(), qPrintable(qtWarnings.join('\n')));

        // Removing the address restarts navigation at server setup.
        await(startup.services()->serverConfig().clearServerUrl());
        QTRY_COMPARE(shownLocation(startup), QStringLiteral("/server-setup"));
    }

    // The router follows the real session: a stored session (the backend out of reach, so the
    // cached account) leads to the table map of the stored branch.
    void restoredSessionShowsTheMap() {
        AppStartup startup(options(restoredSession, true));
        QVERIFY(startup.run());
        // Longer than the usual wait, because the unreachable backend stands between the start and
        // the cached account.
        QTRY_COMPARE_WITH_TIMEOUT(shownLocation(startup), QStringLiteral("/map/zentrum"), 8000);
    }

    // Administration on a till without a browser: a German message, the page closes again, and
    // the view never pops inside its own push.
    void administrationWithoutABrowserLeavesItsPage() {
        // Refuses every address and opens nothing, so the test behaves the same on a machine that
        // has a browser.
        struct NoBrowser : UrlOpener {
            bool launch(const QUrl &) override { return false; }
        };
        AppStartup startup(options(restoredSession, true));
        QVERIFY(startup.run());
        QTRY_COMPARE_WITH_TIMEOUT(shownLocation(startup), QStringLiteral("/map/zentrum"), 8000);
        // Has to be in place before the push below, which is what makes the app launch a browser.
        // The services take over ownership.
        startup.services()->useUrlOpener(std::make_unique<NoBrowser>());
        auto *router = startup.window()->property("router").value<AppRouter *>();
        QVERIFY(router);
        // Drops warnings from the start-up, so the check at the end speaks only for opening and
        // leaving the administration page.
        qtWarnings.clear();
        router->push(QStringLiteral("/admin-webview"));
        QTRY_COMPARE(startup.services()->messages().message(),
                     QStringLiteral("Fehler beim Öffnen des Browsers: Kein Browser konnte die Adresse öffnen."));
        QTRY_COMPARE(shownLocation(startup), QStringLiteral("/map/zentrum"));
        // The location alone would also match a second map pushed on top; depth 1 shows that the
        // page was really taken off the stack.
        QTRY_COMPARE(stackDepth(startup), 1);
        QVERIFY2(qtWarnings.isEmpty(), qPrintable(qtWarnings.join('\n')));
        // Under Xvfb (QT_QPA_PLATFORM=xcb) the message over the map can be looked at.
        const QString shots = qEnvironmentVariable("KPOS_SHOTS_DIR");
        // Optional: without the folder the test still counts in full and merely takes no picture.
        if (!shots.isEmpty()) {
            QObject *stack = startup.window()->findChild<QObject *>("pageStack");
            // A picture taken during the transition would show the leaving page as well.
            QTRY_VERIFY(stack && !stack->property("busy").toBool());
            auto *window = qobject_cast<QQuickWindow *>(startup.window());
            QVERIFY(window && stillFrame(*window).save(QDir(shots).filePath("admin-no-browser.png")));
        }
    }

    void emptyStoredAddressIsNone() {
        LogCapture log;
        AppStartup startup(options("{\"server_url\": \"\"}", true));
        QVERIFY(startup.run());
        QVERIFY(log.contains("[Main] No server URL configured"));
        // An empty string in the store becomes nullopt, just like a missing key, so code that
        // reads the setting has one form of "no address" to handle.
        QCOMPARE(startup.services()->apiConfig().customServerUrl, std::nullopt);
    }

    void failingStepsAreLoggedAndStartGoesOn_data() {
        QTest::addColumn<bool>("brokenStore");
        QTest::addColumn<bool>("brokenPlatform");
        QTest::addColumn<QString>("logLine");
        // Ends after the colon because the error's own text follows there. The platform row can
        // name its full line, since the test chooses the exception's text.
        QTest::newRow("preferences") << true << false << "[Main] Server config error (using defaults): ";
        QTest::newRow("platform") << false << true << "[Main] Platform initialization skipped: kein Zugriff";
    }
    void failingStepsAreLoggedAndStartGoesOn() {
        QFETCH(bool, brokenStore);
        QFETCH(bool, brokenPlatform);
        QFETCH(QString, logLine);
        LogCapture log;
        // "{kaputt" is not valid JSON, so reading the store fails, while "{}" reads well and holds
        // no address. Both rows therefore end with no address and at server setup, and differ only
        // in the logged line.
        AppStartup::Options o = options(brokenStore ? "{kaputt" : "{}", true);
        if (brokenPlatform)
            o.platformInit = [] { throw std::runtime_error("kein Zugriff"); };
        AppStartup startup(std::move(o));
        QVERIFY(startup.run());
        // On failure the message lists all captured lines, which shows what was logged instead.
        QVERIFY2(log.contains(logLine), qPrintable(log.lines().join('\n')));
        QVERIFY(log.contains("[Main] Starting app..."));
        QCOMPARE(startup.window()->objectName(), QStringLiteral("KelvarionPosApp"));
        QCOMPARE(startup.services()->apiConfig().customServerUrl, std::nullopt);
        QTRY_COMPARE(shownLocation(startup), QStringLiteral("/server-setup"));
    }

    void viewTreeFailureShowsOnlyTheStartupError() {
        LogCapture log;
        AppStartup::Options o = options();
        // Loads the real root view first and throws only then, so the failure comes when the app's
        // window already exists. That is the harder case: the window has to go again before the
        // error is shown.
        o.startViewTree = [](QQmlApplicationEngine &engine, AppServices &services) {
            AppStartup::loadRootView(engine, services);
            throw std::runtime_error("Ansicht kaputt");
        };
        AppStartup startup(std::move(o));
        QVERIFY(!startup.run());
        QVERIFY(log.contains("[Main] CRITICAL STARTUP ERROR: Ansicht kaputt"));
        // Exactly one root object: the error window has replaced the app's window and does not
        // stand beside it.
        QCOMPARE(startup.engine()->rootObjects().size(), 1);
        QObject *window = startup.window();
        QCOMPARE(window->objectName(), QStringLiteral("startupErrorWindow"));
        QCOMPARE(window->findChild<QObject *>("startupErrorText")->property("text").toString(),
                 QStringLiteral("Ansicht kaputt"));
        QVERIFY(!window->findChild<QObject *>("pageStack"));
        // After a failed run() the services are gone, so code that goes on from here must test the
        // pointer before using it.
        QVERIFY(!startup.services());
    }

    void missingSettingsShowTheStartupError() {
        AppStartup::Options o = options();
        // The return type is written out because the body only throws: a deduced type would be
        // void, which does not fit the loader's signature. This fails earlier than the view tree
        // does, yet leads to the same window.
        o.loadSettings = []() -> AppSettings { throw AppSettingsError("Kein API-Token konfiguriert"); };
        AppStartup startup(std::move(o));
        QVERIFY(!startup.run());
        QCOMPARE(startup.window()->objectName(), QStringLiteral("startupErrorWindow"));
    }

    // The app's window and the start-up error's lie inside the screen's available part: the test
    // platform's screen (800×600) is smaller than the usual 1280×800.
    void theWindowFitsTheScreen_data() {
        QTest::addColumn<bool>("failing");
        QTest::newRow("app") << false;
        QTest::newRow("start-up error") << true;
    }
    void theWindowFitsTheScreen() {
        QFETCH(bool, failing);
        AppStartup::Options o = options();
        if (failing)
            o.loadSettings = []() -> AppSettings { throw AppSettingsError("Kein API-Token konfiguriert"); };
        AppStartup startup(std::move(o));
        // run() returns false for the failing row, but both rows leave a window to measure.
        QCOMPARE(startup.run(), !failing);
        auto *window = qobject_cast<QQuickWindow *>(startup.window());
        QVERIFY(window);
        const QRect available = window->screen()->availableGeometry();
        // A precondition of the test: on a screen 1280 or more wide the usual size would fit
        // anyway and the check below would prove nothing. At 800 it has to be reduced.
        QVERIFY2(available.width() < 1280, "the test platform's screen holds the usual size");
        // frameGeometry includes the title bar and borders, so the frame has to fit too and not
        // just the content. Polled because the platform may place the window after run().
        QTRY_VERIFY2(available.contains(window->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3×%4").arg(window->x()).arg(window->y())
                                    .arg(window->width()).arg(window->height())));
        // Fitting must not come from a window shrunk to nothing.
        QVERIFY(window->width() > 0 && window->height() > 0);
    }

    // The view follows pushes and pops within one router, shows the error page for unknown
    // locations, and "Zurück zum Start" leads through the rules.
    void viewFollowsTheRouter() {
        AppStartup startup(options("{\"server_url\": \"http://127.0.0.1:9\"}", true));
        QVERIFY(startup.run());
        AppServices &services = *startup.services();
        // The start above had an address but no session. This gives the app a user, a branch and
        // staff, and the map follows without a restart.
        signedInAt(services, "/branch/abc");
        QTRY_COMPARE(shownLocation(startup), QStringLiteral("/map/abc"));

        AppRouter *router = services.routerProvider().router();
        // The query stays part of the location, so "?refresh=5" has to appear in the shown page's
        // location as well.
        router->push("/order/abc/t1?refresh=5");
        QTRY_COMPARE(shownLocation(startup), QStringLiteral("/order/abc/t1?refresh=5"));
        // The map stays on the stack under the order screen, which is what pop() returns to
        // further down.
        QCOMPARE(stackDepth(startup), 2);
        QQuickItem *orderScreen = currentScreen(startup);
        QCOMPARE(orderScreen->objectName(), QStringLiteral("OrderScreen"));

        // From the order screen's first opening on, a view that cannot be built shows the plain
        // red error area and is logged under the order screen's name.
        {
            QVERIFY(services.buildErrors().plainErrorView());
            // Names a QML file that cannot be loaded. The page goes straight to the window's
            // screenFor, past the router, so the stack keeps its two pages and the pop after this
            // block still starts from the order screen.
            RouteMatch broken{"order", "/kaputt", "/kaputt", {}, "/kaputt", "qrc:/Kelvarion/Pos/features/order/Kaputt.qml"};
            RoutePage brokenPage(broken, nullptr);
            LogCapture log;
            QVariant shown;
            // Functions written in QML take and return QVariant when called this way, so the page
            // pointer is wrapped in one and the result arrives in another.
            QVERIFY(QMetaObject::invokeMethod(startup.window(), "screenFor", Q_RETURN_ARG(QVariant, shown),
                                              Q_ARG(QVariant, QVariant::fromValue(&brokenPage))));
            // The result is a map with a component and the properties to create it with; the test
            // builds the view from these two itself.
            const QVariantMap view = shown.toMap();
            auto *errorComponent = view.value("component").value<QQmlComponent *>();
            QVERIFY(errorComponent);
            // The view is created without a parent, so the unique_ptr owns it. On a creation error
            // the result is null, which the next check catches.
            std::unique_ptr<QObject> errorView(errorComponent->createWithInitialProperties(view.value("properties").toMap()));
            QVERIFY(errorView);
            const QString errorText = errorView->findChild<QObject *>("plainBuildErrorText")->property("text").toString();
            QVERIFY2(errorText.startsWith("ERROR: ") && errorText.contains("Kaputt.qml"), qPrintable(errorText));
            QVERIFY(log.contains("[OrderScreen] ❌❌❌ WIDGET BUILD ERROR: "));
            QVERIFY(log.contains("[OrderScreen] Stack: qrc:/Kelvarion/Pos/features/order/Kaputt.qml"));
            errorView.reset();
        }
        router->pop();
        QTRY_COMPARE(shownLocation(startup), QStringLiteral("/map/abc"));
        QTRY_COMPARE(stackDepth(startup), 1);

        router->go("/gibt-es-nicht");
        // The current screen is fetched anew in each poll, since it is still the map until the
        // error page has been pushed or put in its place.
        QTRY_VERIFY(currentScreen(startup) && currentScreen(startup)->findChild<QObject *>("backToStartButton"));
        QObject *text = currentScreen(startup)->findChild<QObject *>("navigationErrorText");
        QCOMPARE(text->property("text").toString(),
                 QStringLiteral("Navigation Error: no routes for location: /gibt-es-nicht"));
        QObject *button = currentScreen(startup)->findChild<QObject *>("backToStartButton");
        QCOMPARE(button->property("text").toString(), QStringLiteral("Zurück zum Start"));
        // Emits the button's signal directly, which needs no mouse position and no focused window.
        QMetaObject::invokeMethod(button, "clicked");
        QTRY_COMPARE(shownLocation(startup), QStringLiteral("/map/abc"));
        // Transitions finish over pages being deleted.
        QTRY_VERIFY(!pageTransitionRunning(qobject_cast<QQuickWindow *>(startup.window())->contentItem()));
        QVERIFY2(qtWarnings.isEmpty(), qPrintable(qtWarnings.join('\n')));
    }

    // A page's view stays until the way on has ended, also one that leaves from under the top (the
    // order screen below the checkout when the payment leads to the map): destroying it took the
    // first frame of that way. Then every view that left is destroyed, none kept but the map's.
    void pageViewsGoOnceTheirWayHasEnded() {
        AppStartup startup(options("{\"server_url\": \"http://127.0.0.1:9\"}", true));
        QVERIFY(startup.run());
        AppServices &services = *startup.services();
        signedInAt(services, "/branch/abc");
        const QString mapLocation = RoutePaths::map("abc");
        const QString orderLocation = RoutePaths::order("abc", "t1");
        const QString checkoutLocation = RoutePaths::checkout("abc", "u1", "s1", "t1");
        // QPointer becomes null by itself when the item is destroyed. The checks below rest on
        // this: a non-null pointer means that the view still lives.
        QPointer<QQuickItem> map = settledScreen(startup, mapLocation);
        QVERIFY(map);

        // Paid: from the checkout straight to the map.
        AppRouter *router = services.routerProvider().router();
        router->push(orderLocation);
        QPointer<QQuickItem> order = settledScreen(startup, orderLocation);
        router->push(checkoutLocation);
        QPointer<QQuickItem> checkout = settledScreen(startup, checkoutLocation);
        QVERIFY(order && checkout);
        router->go(mapLocation);
        // The transition has to be seen running first. Without this wait the next check could pass
        // before the way out had even begun.
        QTRY_VERIFY(stackBusy(startup));
        // Both must still live here, though the order screen was not on top when it left. Only
        // after the transition may the pointers turn null, and the next line waits for that.
        QVERIFY2(order && checkout, "a view destroyed on its way out");
        QTRY_VERIFY2(!order && !checkout, "a view kept after its way out");
        // Compares the objects, not just the locations: the map is the very item from the
        // beginning and was not built again.
        QCOMPARE(settledScreen(startup, mapLocation), map.data());

        // Back from the checkout to the order screen, which stays.
        router->push(orderLocation);
        // The earlier order view is destroyed by now, so the pointer is set to the new one.
        order = settledScreen(startup, orderLocation);
        router->push(checkoutLocation);
        checkout = settledScreen(startup, checkoutLocation);
        QVERIFY(order && checkout);
        router->pop();
        QTRY_VERIFY(stackBusy(startup));
        // Only the checkout leaves this time, so only its life is checked during the transition;
        // the order screen has to come back as the same item.
        QVERIFY2(checkout, "the checkout destroyed on its way out");
        QTRY_VERIFY2(!checkout, "the checkout kept after its way out");
        QCOMPARE(settledScreen(startup, orderLocation), order.data());

        // A new router drops every page, the kept map too.
        signedInAt(services, "/branch/xyz");
        QVERIFY(settledScreen(startup, RoutePaths::map("xyz")));
        // Both were alive until now, the order screen as the current page and the map beneath it.
        // Their destruction shows that the new router takes over no view from the old one.
        QTRY_VERIFY2(!order && !map, "a view of the old router kept");
        QVERIFY2(qtWarnings.isEmpty(), qPrintable(qtWarnings.join('\n')));
    }
};

} // namespace tst_shell_startup

QTEST_MAIN(tst_shell_startup::TestShellStartup)
#include "tst_shell_startup.moc"
