// Screenshots of the demo's table map with the seat menu, the transfer dialog, the customer list
// and the new-customer dialog, wide light and dark and the transfer dialog also narrow, for a
// look by eye. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb with
// QT_QPA_PLATFORM=xcb.
#include "core/app_services.h"
#include <QImage>
#include "visible_items.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "shared/widgets/new_customer_dialog_state.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/seat_menu.h"
#include "features/table_map/table_map_screen_state.h"
#include "screenshot_app.h"
#include "core/dialogs/dialog_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTest>

namespace tst_seat_menu_screenshots {

// The data function's rows each run the whole sequence with an app and a fake backend of their
// own, so nothing carries over but the target folder. Within a row the steps depend on each other:
// a picture shows what the steps before it left on screen, so a dialog that is not dismissed would
// cover the next view.
class TestSeatMenuScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    void initTestCase() {
        shots = ScreenshotApp::shotsFolder();
        // A skip in initTestCase skips all test functions of the class, so the test below can rely
        // on a folder being set.
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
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
        // The row's name ends the file names, for example "seat-menu-wide-dark.png". Two rows of
        // the same name would overwrite each other's pictures.
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        FakeBackend &backend = app.backend();
        // Two more customers, one of them with an open cart.
        QJsonArray seats = backend.state().value("seats").toArray();
        seats.append(QJsonObject{{"id", "/seat/customer-cust-1001"}, {"name", "Weinhandlung Rebstock GmbH"},
                                 {"section", "sec-mitte-customers-bookings"}});
        seats.append(QJsonObject{{"id", "/seat/customer-cust-1002"}, {"name", "Sabine Krämer"},
                                 {"section", "sec-mitte-customers-bookings"}});
        // toArray() returned a separate array, so the two appended seats reach the backend's state
        // only by this assignment. The same holds for the carts below.
        backend.state()["seats"] = seats;
        QJsonArray carts = backend.state().value("carts").toArray();
        // The cart holds this line twice: 2 × 4.80 is 9.60 per line, 19.20 for both.
        const QJsonObject line{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"}, {"quantity", 2},
                               {"price", 4.8}, {"tax", 20}, {"addedAt", "2026-12-14T19:30:00.000Z"}};
        // The seatId has to equal the id of the seat appended above. The second customer gets no
        // cart, so the list shows both cases.
        carts.append(QJsonObject{{"id", "cart-k1"}, {"seatId", "/seat/customer-cust-1001"}, {"branchId", "/branch/mitte"},
                                 {"status", "active"}, {"createdAt", "2026-12-14T19:30:00.000Z"},
                                 {"updatedAt", "2026-12-14T19:30:00.000Z"}, {"items", QJsonArray{line, line}}});
        backend.state()["carts"] = carts;
        anchorDemoCarts(backend, QDateTime::currentDateTimeUtc());
        KPOS_VERIFY_DONE(app.start(size, dark));
        KPOS_VERIFY_DONE(app.signInAsAnna());
        QQuickWindow *window = app.window();

        TableMapScreenState *state = nullptr;
        // The assignment sits inside the polled expression: it is evaluated again until the
        // screen's state object exists, and the pointer is then valid for the steps below.
        QTRY_VERIFY((state = window->findChild<TableMapScreenState *>()) != nullptr);
        // Waits for the map and at least one tile, with 10 seconds instead of the macro's usual 5,
        // so that the long press does not meet an empty map.
        QTRY_VERIFY_WITH_TIMEOUT(state->view() == "map" && state->tiles()->rowCount() > 0, 10000);
        stillFrame(*window);
        DialogService &dialogs = app.services().dialogs();

        state->longPressSeat("/seat/t2");
        QTRY_VERIFY(dialogs.top<SeatMenuState>() != nullptr);
        // save() returns false when the file cannot be written, for instance when the folder does
        // not exist, and the row then fails instead of silently leaving no picture.
        QVERIFY(stillFrame(*window).save(shots + "/seat-menu-" + suffix + ".png"));
        dialogs.top<SeatMenuState>()->choose(SeatMenu::transfer);
        QTRY_VERIFY(dialogs.top<MapTransferDialogState>() != nullptr);
        QVERIFY(stillFrame(*window).save(shots + "/map-transfer-" + suffix + ".png"));
        dialogs.top<MapTransferDialogState>()->setSearchText("ti");
        // Taken of the same open dialog, now with a search text, so it needs the plain picture to
        // come first.
        QVERIFY(stillFrame(*window).save(shots + "/map-transfer-search-" + suffix + ".png"));
        dialogs.top()->dismiss();
        stillFrame(*window);

        state->selectStripTab("__customers__");
        // The customer list is photographed only after the section kind has changed; right after
        // the tab call the old section may still be current.
        QTRY_COMPARE(state->currentSectionKind(), QStringLiteral("customers"));
        QVERIFY(stillFrame(*window).save(shots + "/customer-list-" + suffix + ".png"));
        state->showCreateCustomerDialog();
        QTRY_VERIFY(dialogs.top<NewCustomerDialogState>() != nullptr);
        dialogs.top<NewCustomerDialogState>()->setFields("business", "Rebstock GmbH", "Markus", "");
        QVERIFY(stillFrame(*window).save(shots + "/new-customer-" + suffix + ".png"));
        dialogs.top()->dismiss();
        stillFrame(*window);
    }
};

} // namespace tst_seat_menu_screenshots

QTEST_MAIN(tst_seat_menu_screenshots::TestSeatMenuScreenshots)
#include "tst_seat_menu_screenshots.moc"
