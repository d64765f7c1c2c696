// Screenshots of the demo's table map announcing a QR order, light and dark (1280×800): the demo's
// Tisch 11 holds QR lines on the first start, and a guest then orders a Cola at Tisch 4, which
// waits behind it. For a look by eye; skipped unless KPOS_SHOTS_DIR names a folder; run under
// Xvfb with QT_QPA_PLATFORM=xcb.
#include "app/app_startup.h"
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/network/api_client.h"
#include "core/routing/app_router_provider.h"
#include "core/utils/job_runner.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/table_map/table_map_screen_state.h"
#include "material_theme.h"
#include "test_env.h"

#include <QFile>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

class TestTableMapQrScreenshots : public QObject {
    Q_OBJECT

    QString shots;
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        shots = qEnvironmentVariable("KPOS_SHOTS_DIR");
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
        QQuickStyle::setStyle("Material");
    }

    void qrNoticeOnTheMap_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void qrNoticeOnTheMap() {
        QFETCH(bool, dark);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        FakeBackend backend;
        backend.loadFixtures();
        anchorDemoCarts(backend, QDateTime::currentDateTimeUtc());
        installDemoRoutes(backend);
        QVERIFY(backend.start() != 0);

        const QString prefs = dir.filePath(suffix + ".json");
        QFile out(prefs);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QStringLiteral("{\"server_url\": \"%1\"}").arg(backend.baseUrl()).toUtf8());
        out.close();
        AppStartup::Options options;
        options.arguments = {"kelvarion-pos", "--prefs", prefs};
        options.loadSettings = [token = backend.token()] { return testSettings(token, "http://127.0.0.1:9"); };
        AppStartup startup(std::move(options));
        QVERIFY(startup.run());
        auto *window = qobject_cast<QQuickWindow *>(startup.window());
        window->resize(1280, 800);
        if (dark) {
            const QString themeError = useDarkMaterialTheme(window);
            QVERIFY2(themeError.isEmpty(), qPrintable(themeError));
        }
        AppServices &app = *startup.services();
        const auto location = [&] { return app.routerProvider().router()->currentLocation(); };
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), 10000);
        await(app.authState().notifier().login("chef", "demo1234"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/select-staff"), 10000);
        await(app.authState().notifier().selectStaff("s-anna"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/map/mitte"), 10000);

        TableMapScreenState *state = nullptr;
        QTRY_VERIFY((state = window->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(state->view() == "map" && state->tiles()->rowCount() > 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 11"), 10000);

        Json order = Json::object();
        order["seatId"] = "/seat/t4";
        await(app.apiClient().post(QStringLiteral("/api/demo/qr-order"), order));
        app.mapDataProvider().invalidate(QStringLiteral("mitte"));
        QTRY_COMPARE_WITH_TIMEOUT(app.messages().waiting(), 1, 10000);
        QTest::qWait(1200);
        QVERIFY(window->grabWindow().save(shots + "/table-map-qr-" + suffix + ".png"));
        // The demo's printer is not running here: the prints end at once without a slip.
        QTRY_COMPARE_WITH_TIMEOUT(app.jobs().pending(), 0, 10000);
    }
};

QTEST_MAIN(TestTableMapQrScreenshots)
#include "tst_table_map_qr_screenshots.moc"
