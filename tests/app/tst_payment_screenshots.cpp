// Screenshots of the payment flow's views for a look by eye, light and dark: the processing and
// success views of the checkout, its "Senden" dialog, the checkout QR screen and its desktop share
// dialog. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb with QT_QPA_PLATFORM=xcb.
#include "app/app_startup.h"
#include "core/app_services.h"
#include "core/routing/app_router.h"
#include "core/routing/app_router_provider.h"
#include "core/routing/route_session.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/checkout/checkout_qr_screen_state.h"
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

class TestPaymentScreenshots : public QObject {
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

    void views_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("view");
        for (const char *view : {"processing", "success", "qr", "share", "send"}) {
            QTest::newRow(qPrintable(QString(view) + "-light")) << false << QString(view);
            QTest::newRow(qPrintable(QString(view) + "-dark")) << true << QString(view);
        }
    }
    void views() {
        QFETCH(bool, dark);
        QFETCH(QString, view);
        const QSize size(1280, 800);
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
        AppRouter *router = startup.services()->routerProvider().router();
        if (view == "qr" || view == "share") {
            router->go("/checkout/qr?branchId=mitte&invoice=1001&hash=3f9a2c&amount=12.50");
            CheckoutQrScreenState *qr = nullptr;
            QTRY_VERIFY((qr = window->findChild<CheckoutQrScreenState *>("checkoutQrState")) != nullptr);
            if (view == "share")
                qr->shareLink();
        } else {
            router->go("/checkout/mitte/u/s/t2");
            CheckoutScreenState *state = nullptr;
            QTRY_VERIFY((state = window->findChild<CheckoutScreenState *>("checkoutState")) != nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(state->contentView() == "content" && state->seatRecord().has_value(), 10000);
            if (view == "processing")
                state->setProcessing(true, "Rechnung wird erstellt...");
            else if (view == "send")
                state->showSendOptions();
            else
                state->setCheckoutSuccess();
        }
        QTest::qWait(900);
        QVERIFY(window->grabWindow().save(shots + "/payment-" + QString::fromLatin1(QTest::currentDataTag()) + ".png"));
    }
};

QTEST_MAIN(TestPaymentScreenshots)
#include "tst_payment_screenshots.moc"
