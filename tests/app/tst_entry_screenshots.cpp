// Screenshots of the entry screens for a look by eye, light and dark, landscape and portrait.
// Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb with QT_QPA_PLATFORM=xcb.
#include "app/app_startup.h"
#include "visible_items.h"
#include "core/app_services.h"
#include "core/platform/url_opener.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router_provider.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/change_server/change_server_dialog.h"
#include "material_theme.h"
#include "test_env.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace tst_entry_screenshots {

namespace {
// Ignores the address and reports success, so code that opens a link carries on as if a browser
// had come up.
class NoBrowser : public UrlOpener {
public:
    bool launch(const QUrl &) override { return true; }
};

// Depth-first search of the visual tree, the item itself before its children. isVisible() is false
// for an item under a hidden parent too, so items on hidden pages don't count. While two pages are
// shown during a slide, the first match in child order wins. A null root gives null.
QQuickItem *findItem(QQuickItem *root, const QString &name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

class TestEntryScreenshots : public QObject {
    Q_OBJECT

    QString shots;
    QTemporaryDir dir;
    // Declared ahead of startup: members are destroyed in reverse order, so the app goes before
    // the server it talks to.
    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<AppStartup> startup;
    // The data row's tag; it keeps the pictures and the preferences file of each row apart.
    QString suffix;

    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(startup->window()); }
    // Asked for anew on each call, because a session change rebuilds the router and a kept pointer
    // would go stale.
    AppRouter *router() { return startup->services()->routerProvider().router(); }
    QQuickItem *item(const QString &name) { return findItem(window()->contentItem(), name); }
    // Until the picture holds still: a page that slides in is tapped once it is in place.
    void settle() { stillFrame(*window()); }
    // "01-server-setup" in the first row is saved as "01-server-setup-light-landscape.png". The
    // folder must exist already, since save() doesn't create it and the check then fails.
    void shot(const QString &name) {
        settle();
        const QImage image = window()->grabWindow();
        QVERIFY(image.save(shots + "/" + name + "-" + suffix + ".png"));
    }
    // Waits only until the item is visible, not until it rests or is enabled, so callers settle
    // first where a page slides in. The click goes to a point in the window: whatever lies on top
    // there receives it.
    void tap(const QString &name) {
        QQuickItem *target = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (target = item(name)) != nullptr; }, 8000), qPrintable(name));
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre);
    }
    // The named field wraps the real input, whose class is private to Qt Quick and so is matched
    // by its name. Clearing it first lets a second call replace the text instead of adding to it.
    // Only Latin-1 characters can be typed this way.
    void type(const QString &fieldName, const QString &text) {
        QQuickItem *field = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (field = item(fieldName)) != nullptr; }, 8000));
        for (QQuickItem *candidate : field->findChildren<QQuickItem *>()) {
            if (candidate->inherits("QQuickTextInput")) {
                candidate->setProperty("text", QString());
                candidate->forceActiveFocus();
                for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
                return;
            }
        }
        QFAIL("no text input");
    }
    // A router that isn't there yet counts as an empty location, so the wait goes on instead of
    // crashing.
    void waitFor(const QString &location) {
        QTRY_COMPARE_WITH_TIMEOUT(router() ? router()->currentLocation() : QString(), location, 10000);
    }

private slots:
    void initTestCase() {
        shots = qEnvironmentVariable("KPOS_SHOTS_DIR");
        // A skip in initTestCase() skips every row.
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
        QQuickStyle::setStyle("Material");
    }

    void entryScreens_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light-landscape") << false << QSize(1280, 800);
        QTest::newRow("dark-landscape") << true << QSize(1280, 800);
        QTest::newRow("light-portrait") << false << QSize(800, 1280);
        QTest::newRow("dark-portrait") << true << QSize(800, 1280);
    }
    void entryScreens() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        suffix = QString::fromLatin1(QTest::currentDataTag());
        backend = std::make_unique<FakeBackend>();
        backend->loadFixtures();
        installDemoRoutes(*backend);
        // An owner with two branches; the second has no staff yet.
        QJsonArray accounts = backend->state().value("accounts").toArray();
        // With two branches the login stops at the branch choice, which a single branch would pass
        // by itself.
        accounts.append(QJsonObject{
            {"username", "inhaber"}, {"password", "demo1234"},
            {"user", QJsonObject{{"id", "u-owner"}, {"email", "inhaber@example.org"}, {"firstName", "Petra"},
                                 {"lastName", "Hofmann"}, {"role", "admin"},
                                 {"branches", QJsonArray{QJsonObject{{"id", "/branch/mitte"}, {"name", "Gasthaus Kelvarion Mitte"}},
                                                         QJsonObject{{"id", "/branch/hafen"}, {"name", "Kelvarion am Hafen"}}}}}}});
        // toArray() gave a copy, so the longer list has to be written back.
        backend->state()["accounts"] = accounts;
        QVERIFY(backend->start() != 0);

        AppStartup::Options options;
        options.arguments = {"kelvarion-pos", "--prefs", dir.filePath(suffix + ".json")};
        options.loadSettings = [token = backend->token()] { return testSettings(token, "http://127.0.0.1:9"); };
        startup = std::make_unique<AppStartup>(std::move(options));
        QVERIFY(startup->run());
        // The services are reached through the running app, so the opener is swapped after run()
        // and before any page is tapped.
        startup->services()->useUrlOpener(std::make_unique<NoBrowser>());
        window()->resize(size);
        if (dark) {
            const QString themeError = useDarkMaterialTheme(window());
            QVERIFY2(themeError.isEmpty(), qPrintable(themeError));
        }

        waitFor("/server-setup");
        shot("01-server-setup");
        type("tenantField", "MeinBetrieb");
        shot("02-server-setup-preview");
        type("tenantField", "   ");
        tap("connectButton");
        QTRY_VERIFY(item("serverSetupError"));
        shot("03-server-setup-error");
        type("tenantField", backend->baseUrl());
        tap("connectButton");
        waitFor("/login");
        settle();
        shot("04-login");
        type("usernameField", "inhaber");
        type("passwordField", "falsch");
        tap("loginButton");
        QTRY_VERIFY_WITH_TIMEOUT(item("loginErrorText"), 8000);
        shot("05-login-error");
        // Both fields are filled again, since a failed login rebuilds the router and with it the
        // login screen.
        type("usernameField", "inhaber");
        type("passwordField", "demo1234");
        tap("loginButton");
        waitFor("/select-branch");
        settle();
        shot("06-branch-selection");
        // The item's name is "branch-" followed by the branch's id, here "/branch/hafen".
        tap("branch-/branch/hafen");
        waitFor("/select-staff");
        settle();
        shot("07-no-staff");
        tap("otherBranchButton");
        waitFor("/select-branch");
        settle(); // the branch page slides in over the staff page: tapped once it is in place
        tap("branch-/branch/mitte");
        waitFor("/select-staff");
        settle();
        shot("08-staff-selection");
        tap("staff-s-anna");
        shot("09-staff-pin");
        // No confirming key follows: the fourth digit of 1234 leads on to the map.
        for (const char *digit : {"pinKey_1", "pinKey_2", "pinKey_3", "pinKey_4"})
            tap(digit);
        waitFor("/map/mitte");

        auto change = [](AppServices &services, RoutePage *page) -> QCoro::Task<> {
            co_await showChangeServerDialog(services, services.apiConfig().customServerUrl, page);
        };
        // The coroutine runs until the dialog waits for an answer, then control returns here, so
        // the open dialog can be pictured and cancelled.
        change(*startup->services(), router()->currentPage());
        shot("10-change-server");
        tap("cancelButton");
        router()->push("/admin-webview");
        shot("11-admin-launcher");

        // The app is taken down while its server still runs, and the next row starts with new
        // ones.
        startup.reset();
        backend.reset();
    }
};

} // namespace tst_entry_screenshots

QTEST_MAIN(tst_entry_screenshots::TestEntryScreenshots)
#include "tst_entry_screenshots.moc"
