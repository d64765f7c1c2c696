// Screenshots of the checkout of the demo's Tisch 2 for a look by eye: wide and narrow, light and
// dark, and its processing and success views. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb with QT_QPA_PLATFORM=xcb.
#include "app/app_startup.h"
#include "core/app_services.h"
#include "core/routing/app_router_provider.h"
#include "core/routing/route_session.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/checkout/checkout_screen_state.h"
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

class TestCheckoutScreenshots : public QObject {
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

    void tableTwo_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("view");
        QTest::newRow("wide-light") << false << QSize(1280, 800) << "";
        QTest::newRow("wide-dark") << true << QSize(1280, 800) << "";
        QTest::newRow("narrow-light") << false << QSize(700, 1000) << "";
        QTest::newRow("narrow-dark") << true << QSize(700, 1000) << "";
        QTest::newRow("processing-light") << false << QSize(1280, 800) << "processing";
        QTest::newRow("processing-dark") << true << QSize(1280, 800) << "processing";
        QTest::newRow("success-light") << false << QSize(1280, 800) << "success";
        QTest::newRow("success-dark") << true << QSize(1280, 800) << "success";
    }
    void tableTwo() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        QFETCH(QString, view);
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
        window->resize(size);
        if (dark) {
            const QString themeError = useDarkMaterialTheme(window);
            QVERIFY2(themeError.isEmpty(), qPrintable(themeError));
        }
        startup.services()->setRouteSession(
            new FixedRouteSessionSource(RouteSession{true, false, QString("/branch/mitte"), QString("s-anna")}));
        QTRY_COMPARE(startup.services()->routerProvider().router()->currentLocation(), QStringLiteral("/map/mitte"));
        startup.services()->routerProvider().router()->go("/checkout/mitte/u/s/t2");
        CheckoutScreenState *state = nullptr;
        QTRY_VERIFY((state = window->findChild<CheckoutScreenState *>("checkoutState")) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(state->contentView() == "content" && state->seatRecord().has_value(), 10000);
        if (view == "processing")
            state->setProcessing(true, "Rechnung wird erstellt...");
        else if (view == "success")
            state->setCheckoutSuccess();
        QTest::qWait(900);
        QVERIFY(window->grabWindow().save(shots + "/checkout-tisch2-" + suffix + ".png"));
    }
};

QTEST_MAIN(TestCheckoutScreenshots)
#include "tst_checkout_screenshots.moc"
