// Screenshots of the day closing screen with its confirmation dialog open, light and dark, for a
// look by eye. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb with QT_QPA_PLATFORM=xcb.
#include "app/app_startup.h"
#include "core/app_services.h"
#include "core/routing/app_router_provider.h"
#include "core/routing/route_session.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/closing/closing_screen_state.h"
#include "features/closing/create_turnover_dialog_state.h"
#include "shared/widgets/dialog_service.h"
#include "material_theme.h"
#include "test_env.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

class TestClosingScreenshots : public QObject {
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

    void createDialog_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void createDialog() {
        QFETCH(bool, dark);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        FakeBackend backend;
        backend.loadFixtures();
        anchorDemoDates(backend, QDate::currentDate());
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
            new FixedRouteSessionSource(RouteSession{true, false, QString("/branch/mitte"), QString("s-anna")}));
        QTRY_COMPARE(startup.services()->routerProvider().router()->currentLocation(), QStringLiteral("/map/mitte"));
        startup.services()->routerProvider().router()->push("/closing/mitte");
        ClosingScreenState *state = nullptr;
        QTRY_VERIFY((state = window->findChild<ClosingScreenState *>("closingState")) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(state->createEnabled() && state->historyState() == "list", 10000);
        state->showCreateTurnoverDialog();
        DialogService &dialogs = startup.services()->dialogs();
        QTRY_VERIFY(dialogs.top<CreateTurnoverDialogState>() != nullptr);
        QTest::qWait(900);
        QVERIFY(window->grabWindow().save(shots + "/closing-create-dialog-" + suffix + ".png"));
        dialogs.top()->dismiss();
        QTest::qWait(100);
    }
};

QTEST_MAIN(TestClosingScreenshots)
#include "tst_closing_screenshots.moc"
