// The admin panel launcher: which address the browser gets, the notice afterwards, and the
// failure path; only web addresses ever reach the browser.
#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/platform/url_opener.h"
#include "core/routing/app_router.h"
#include "core/utils/log.h"
#include "features/admin/admin_launcher_screen_state.h"
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/info_dialog_state.h"
#include "test_env.h"

#include <QTest>

namespace tst_admin_launcher {

namespace {
// Takes the browser's place: it notes each address and reports success, so a launch that gets this
// far continues on the success path and no browser opens during the test.
class RecordingUrlOpener : public UrlOpener {
public:
    explicit RecordingUrlOpener(QList<QUrl> &launched) : _launched(launched) {}
    bool launch(const QUrl &url) override {
        _launched.append(url);
        return true;
    }

private:
    // A reference, because the opener itself is moved into the services and the tests read the
    // list through the fixture. The list has to outlive the opener; cleanup() drops the services
    // while the fixture still stands.
    QList<QUrl> &_launched;
};
} // namespace

class TestAdminLauncher : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;
    QList<QUrl> launched;

    // The launcher pushed over the table map, as the side drawer does it.
    AdminLauncherScreenState *openLauncher(const QString &serverUrl) {
        // The address has to be in place before bind() below, which already opens the browser.
        env->services().apiConfig().customServerUrl = serverUrl;
        RouteSession session{true, false, QString("/branch/mitte"), QString("s-anna")};
        router = std::make_unique<AppRouter>(RedirectInputs{true, session});
        router->start();
        // The map goes in first and the launcher is pushed on top, so closing the launcher's page
        // leads back to /map/mitte, the location the tests wait for.
        router->go("/map/mitte");
        router->push("/admin-webview");
        auto *state = new AdminLauncherScreenState(router.get());
        // The page is set before bind(), because an unusable address closes it during that very
        // call; without a page there would be nothing to close.
        state->setPage(router->currentPage());
        state->bind(env->services());
        return state;
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        launched.clear();
        // Installed before any launcher is bound; a launcher bound earlier would use the opener
        // the environment came with.
        env->services().useUrlOpener(std::make_unique<RecordingUrlOpener>(launched));
    }
    void cleanup() {
        // The router goes before the environment, as the launcher created for it is bound to the
        // environment's services.
        router.reset();
        env.reset();
    }

    void launchAddress_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("address");
        QTest::newRow("https kept") << "https://mitte.kasse.test" << "https://mitte.kasse.test";
        QTest::newRow("http kept") << "http://127.0.0.1:8787" << "http://127.0.0.1:8787";
        QTest::newRow("no scheme: http") << "127.0.0.1:8787" << "http://127.0.0.1:8787";
    }
    void launchAddress() {
        QFETCH(QString, base);
        QTEST(AdminLauncherScreenState::launchAddress(base), "address");
    }

    // The browser opens, the notice follows; "Schließen" closes it and the launcher's page.
    void opensTheServerAndClosesAfterTheNotice() {
        LogCapture log;
        openLauncher("127.0.0.1:9");
        // Compared without waiting, since the launch happens inside bind(). Nothing has to listen
        // on port 9: the recorder only notes the address.
        QCOMPARE(launched, QList<QUrl>{QUrl("http://127.0.0.1:9")});
        QVERIFY(log.contains("[AdminWebView] Opening in external browser: http://127.0.0.1:9"));
        auto *notice = env->services().dialogs().top<InfoDialogState>();
        QVERIFY(notice);
        QCOMPARE(notice->title(), QStringLiteral("Administration"));
        QCOMPARE(notice->text(), QStringLiteral("Die Administration wurde in Ihrem Browser geöffnet.\n\n"
                                                "Sie können dieses Fenster schließen."));
        QVERIFY(notice->barrierDismissible());
        notice->confirm();
        // Waits, because the page closes only after the code behind the notice has resumed.
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }

    // A tap outside closes only the notice.
    void dismissedNoticeLeavesThePage() {
        openLauncher("http://127.0.0.1:9");
        env->services().dialogs().top()->dismiss();
        // Lets the event loop run for 20 ms, so that a page closing late would show; compared at
        // once, the location would still be the old one either way.
        QTest::qWait(20);
        QCOMPARE(router->currentLocation(), QStringLiteral("/admin-webview"));
    }

    void noServerOpensTheDevelopmentServer() {
        env->services().apiConfig().customServerUrl.reset();
        RouteSession session{true, false, QString("/branch/mitte"), QString("s-anna")};
        router = std::make_unique<AppRouter>(RedirectInputs{true, session});
        router->start();
        // No page is set: this test looks only at the address that was launched, which without a
        // stored one is the environment's own backend.
        AdminLauncherScreenState state;
        state.bind(env->services());
        QCOMPARE(launched, QList<QUrl>{QUrl(env->backend().baseUrl())});
    }

    // Only a web address with a host reaches the browser: anything else fails with the red snack
    // bar and the launcher's page closes.
    void unusableAddressesNeverReachTheBrowser_data() {
        QTest::addColumn<QString>("stored");
        // This one has a scheme, so nothing is put in front, but its host is empty. The address in
        // the next row has a host that QUrl rejects because of the blank.
        QTest::newRow("scheme without host") << "http://";
        QTest::newRow("blank in the host") << "https://mein betrieb.kasse.test";
    }
    void unusableAddressesNeverReachTheBrowser() {
        QFETCH(QString, stored);
        LogCapture log;
        openLauncher(stored);
        QVERIFY(launched.isEmpty());
        QVERIFY(log.contains("[AdminWebView] Error opening browser: Kein Browser konnte die Adresse öffnen."));
        QCOMPARE(env->services().messages().message(),
                 QStringLiteral("Fehler beim Öffnen des Browsers: Kein Browser konnte die Adresse öffnen."));
        // Already back on the map without waiting: the failure closes the page before
        // openLauncher() returns.
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
        QVERIFY(env->services().dialogs().openDialogs().isEmpty());
    }
};

} // namespace tst_admin_launcher

QTEST_MAIN(tst_admin_launcher::TestAdminLauncher)
#include "tst_admin_launcher.moc"
