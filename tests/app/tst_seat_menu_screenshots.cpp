// Screenshots of the demo's table map with the seat menu, the transfer dialog, the customer list
// and the new-customer dialog, wide light and dark and the transfer dialog also narrow, for a
// look by eye. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb with
// QT_QPA_PLATFORM=xcb.
#include "app/app_startup.h"
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/routing/app_router_provider.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/table_map/map_new_customer_dialog_state.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/seat_menu.h"
#include "features/table_map/table_map_screen_state.h"
#include "material_theme.h"
#include "shared/widgets/dialog_service.h"
#include "test_env.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

class TestSeatMenuScreenshots : public QObject {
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

    void seatMenuAndCustomers_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide-light") << false << QSize(1280, 800);
        QTest::newRow("wide-dark") << true << QSize(1280, 800);
        QTest::newRow("narrow-light") << false << QSize(560, 900);
    }
    void seatMenuAndCustomers() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        FakeBackend backend;
        backend.loadFixtures();
        // Two more customers, one of them with an open cart.
        QJsonArray seats = backend.state().value("seats").toArray();
        seats.append(QJsonObject{{"id", "/seat/customer-cust-1001"}, {"name", "Weinhandlung Rebstock GmbH"},
                                 {"section", "sec-mitte-customers-bookings"}});
        seats.append(QJsonObject{{"id", "/seat/customer-cust-1002"}, {"name", "Sabine Krämer"},
                                 {"section", "sec-mitte-customers-bookings"}});
        backend.state()["seats"] = seats;
        QJsonArray carts = backend.state().value("carts").toArray();
        const QJsonObject line{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"}, {"quantity", 2},
                               {"price", 4.8}, {"tax", 20}, {"addedAt", "2026-12-14T19:30:00.000Z"}};
        carts.append(QJsonObject{{"id", "cart-k1"}, {"seatId", "/seat/customer-cust-1001"}, {"branchId", "/branch/mitte"},
                                 {"status", "active"}, {"createdAt", "2026-12-14T19:30:00.000Z"},
                                 {"updatedAt", "2026-12-14T19:30:00.000Z"}, {"items", QJsonArray{line, line}}});
        backend.state()["carts"] = carts;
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
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/select-staff"), 10000);
        await(session.selectStaff("s-anna"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/map/mitte"), 10000);

        TableMapScreenState *state = nullptr;
        QTRY_VERIFY((state = window->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(state->view() == "map" && state->tiles()->rowCount() > 0, 10000);
        QTest::qWait(800);
        DialogService &dialogs = startup.services()->dialogs();

        state->longPressSeat("/seat/t2");
        QTRY_VERIFY(dialogs.top<SeatMenuState>() != nullptr);
        QTest::qWait(700);
        QVERIFY(window->grabWindow().save(shots + "/seat-menu-" + suffix + ".png"));
        dialogs.top<SeatMenuState>()->choose(SeatMenu::transfer);
        QTRY_VERIFY(dialogs.top<MapTransferDialogState>() != nullptr);
        QTest::qWait(700);
        QVERIFY(window->grabWindow().save(shots + "/map-transfer-" + suffix + ".png"));
        dialogs.top<MapTransferDialogState>()->setSearchText("ti");
        QTest::qWait(300);
        QVERIFY(window->grabWindow().save(shots + "/map-transfer-search-" + suffix + ".png"));
        dialogs.top()->dismiss();
        QTest::qWait(300);

        state->selectStripTab("__customers__");
        QTRY_COMPARE(state->currentSectionKind(), QStringLiteral("customers"));
        QTest::qWait(700);
        QVERIFY(window->grabWindow().save(shots + "/customer-list-" + suffix + ".png"));
        state->showCreateCustomerDialog();
        QTRY_VERIFY(dialogs.top<MapNewCustomerDialogState>() != nullptr);
        dialogs.top<MapNewCustomerDialogState>()->setFields("business", "Rebstock GmbH", "Markus", "");
        QTest::qWait(700);
        QVERIFY(window->grabWindow().save(shots + "/new-customer-" + suffix + ".png"));
        dialogs.top()->dismiss();
        QTest::qWait(300);
    }
};

QTEST_MAIN(TestSeatMenuScreenshots)
#include "tst_seat_menu_screenshots.moc"
