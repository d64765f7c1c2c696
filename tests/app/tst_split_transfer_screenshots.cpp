// Screenshots of the split dialog and the seat picker on Tisch 2 of the demo, wide and narrow,
// light and dark, for a look by eye. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb
// with QT_QPA_PLATFORM=xcb.
#include "app/app_startup.h"
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/app_router_provider.h"
#include "core/routing/route_paths.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/order/order_screen_state.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/order/split_bill_dialog_state.h"
#include "material_theme.h"
#include "shared/widgets/dialog_service.h"
#include "test_env.h"

#include <QFile>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

class TestSplitTransferScreenshots : public QObject {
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

    void splitAndPicker_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void splitAndPicker() {
        QFETCH(bool, dark);
        const QString theme = QString::fromLatin1(QTest::currentDataTag());
        FakeBackend backend;
        backend.loadFixtures();
        anchorDemoCarts(backend, QDateTime::currentDateTimeUtc());
        installDemoRoutes(backend);
        QVERIFY(backend.start() != 0);

        const QString prefs = dir.filePath(theme + ".json");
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
        const auto router = [&] { return startup.services()->routerProvider().router(); };
        QTRY_COMPARE_WITH_TIMEOUT(router()->currentLocation(), QStringLiteral("/login"), 10000);
        AuthNotifier &session = startup.services()->authState().notifier();
        await(session.login("chef", "demo1234"));
        QTRY_COMPARE_WITH_TIMEOUT(router()->currentLocation(), QStringLiteral("/select-staff"), 10000);
        await(session.selectStaff("s-anna"));
        QTRY_COMPARE_WITH_TIMEOUT(router()->currentLocation(), QStringLiteral("/map/mitte"), 10000);
        // The table map has cached the branch's map data, as when staff open a table from it.
        QTRY_VERIFY_WITH_TIMEOUT(startup.services()->mapDataProvider().peek("mitte").hasData(), 10000);
        router()->go(RoutePaths::order("mitte", "t2"));

        OrderScreenState *order = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((order = window->findChild<OrderScreenState *>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!order->isLoadingCart() && order->seat(), 10000);
        DialogService &dialogs = startup.services()->dialogs();

        for (const QSize size : {QSize(1280, 800), QSize(420, 820)}) {
            const QString layout = size.width() >= 600 ? QStringLiteral("wide") : QStringLiteral("narrow");
            window->resize(size);
            QTest::qWait(600);

            order->openSplitDialog();
            SplitBillDialogState *split = nullptr;
            QTRY_VERIFY((split = dialogs.top<SplitBillDialogState>()) != nullptr);
            split->pick(0);
            split->pick(1);
            split->pick(1);
            QTest::qWait(700);
            QVERIFY(window->grabWindow().save(shots + "/split-" + layout + "-" + theme + ".png"));
            split->cancel();
            QTRY_VERIFY(!order->isSplitOpen());
            QTest::qWait(400);

            order->openTransferDialog();
            SeatPickerDialogState *picker = nullptr;
            QTRY_VERIFY((picker = dialogs.top<SeatPickerDialogState>()) != nullptr);
            QTest::qWait(700);
            QVERIFY(window->grabWindow().save(shots + "/seat-picker-" + layout + "-" + theme + ".png"));
            picker->setSearchText("1");
            QTest::qWait(400);
            QVERIFY(window->grabWindow().save(shots + "/seat-picker-search-" + layout + "-" + theme + ".png"));
            picker->cancel();
            QTest::qWait(400);
        }
    }
};

QTEST_MAIN(TestSplitTransferScreenshots)
#include "tst_split_transfer_screenshots.moc"
