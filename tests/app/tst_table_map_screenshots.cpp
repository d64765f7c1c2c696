// Screenshots of the demo's table map for a look by eye: wide (1280×800) and narrow (700×1000),
// light and dark, in the grid view and (wide) the plan view, with the demo's carts moved to the
// time of the run. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb with
// QT_QPA_PLATFORM=xcb.
#include "app/app_startup.h"
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/routing/app_router_provider.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/table_map/table_map_screen_state.h"
#include "material_theme.h"
#include "test_env.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

class TestTableMapScreenshots : public QObject {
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

    void mapOfMitte_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide-light") << false << QSize(1280, 800);
        QTest::newRow("wide-dark") << true << QSize(1280, 800);
        QTest::newRow("narrow-light") << false << QSize(700, 1000);
        QTest::newRow("narrow-dark") << true << QSize(700, 1000);
    }
    void mapOfMitte() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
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
        window->resize(size);
        if (dark) {
            const QString themeError = useDarkMaterialTheme(window);
            QVERIFY2(themeError.isEmpty(), qPrintable(themeError));
        }
        const auto location = [&] { return startup.services()->routerProvider().router()->currentLocation(); };
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), 10000);
        AuthNotifier &session = startup.services()->authState().notifier();
        await(session.login("chef", "demo1234"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/select-staff"), 10000); // the one branch
        await(session.selectStaff("s-anna"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/map/mitte"), 10000);

        TableMapScreenState *state = nullptr;
        QTRY_VERIFY((state = window->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(state->view() == "map" && state->tiles()->rowCount() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(state->avatarInitials() == "AB", 10000);
        QTest::qWait(1200);
        QVERIFY(window->grabWindow().save(shots + "/table-map-" + suffix + ".png"));
        state->setViewMode("open");
        QTest::qWait(600);
        QVERIFY(window->grabWindow().save(shots + "/table-map-open-" + suffix + ".png"));
        state->setViewMode("grid");
        if (size.width() >= 800) {
            state->setViewMode("plan");
            QTest::qWait(600);
            QVERIFY(window->grabWindow().save(shots + "/table-map-plan-" + suffix + ".png"));
            state->setViewMode("grid");
        } else {
            state->selectStripTab("__pre-orders__");
            QTest::qWait(600);
            QVERIFY(window->grabWindow().save(shots + "/table-map-preorders-" + suffix + ".png"));
        }
    }
};

QTEST_MAIN(TestTableMapScreenshots)
#include "tst_table_map_screenshots.moc"
