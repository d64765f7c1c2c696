// Screenshots of the special-bookings selection dialog over the start page of the demo's
// "sonder", light and dark, for a look by eye. Skipped unless KPOS_SHOTS_DIR names a folder; run
// under Xvfb with QT_QPA_PLATFORM=xcb.
#include "app/app_startup.h"
#include "core/app_services.h"
#include "core/routing/app_router_provider.h"
#include "core/routing/route_session.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/table_map/special_bookings_dialog_state.h"
#include "features/table_map/table_map_screen_state.h"
#include "material_theme.h"
#include "shared/widgets/dialog_service.h"
#include "test_env.h"

#include <QFile>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

class TestSpecialBookingsScreenshots : public QObject {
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

    void selectionDialog_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void selectionDialog() {
        QFETCH(bool, dark);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        FakeBackend backend;
        backend.loadFixtures();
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
        startup.services()->setRouteSession(
            new FixedRouteSessionSource(RouteSession{true, false, QString("/branch/sonder"), QString("s-sonder")}));
        QTRY_COMPARE(startup.services()->routerProvider().router()->currentLocation(), QStringLiteral("/map/sonder"));
        TableMapScreenState *map = nullptr;
        QTRY_VERIFY((map = window->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_COMPARE(map->view(), QStringLiteral("specialOnly"));
        QTRY_VERIFY(backend.requestsTo("/api/pos/map-data").size() >= 2);
        map->showSpecialBookingsDialog();
        DialogService &dialogs = startup.services()->dialogs();
        QTRY_VERIFY(dialogs.top<SpecialBookingsDialogState>() != nullptr);
        QTest::qWait(900);
        QVERIFY(window->grabWindow().save(shots + "/special-bookings-dialog-" + suffix + ".png"));
        dialogs.top()->dismiss();
        QTest::qWait(100);
    }
};

QTEST_MAIN(TestSpecialBookingsScreenshots)
#include "tst_special_bookings_screenshots.moc"
