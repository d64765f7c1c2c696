// Screenshots of the order screen's presence chip, its dialog and the seat's order-entry log with
// entries the demo recorded, light and dark, for a look by eye. Skipped unless KPOS_SHOTS_DIR names
// a folder; run under Xvfb with QT_QPA_PLATFORM=xcb.
#include "screenshot_app.h"
#include "visible_items.h"
#include "core/app_services.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/order/bonier_protokoll_screen.h"
#include "features/order/order_screen_state.h"
#include "core/dialogs/dialog_service.h"

#include <QQuickWindow>
#include <QTest>

namespace tst_order_presence_screenshots {

namespace {
// Two other devices at Tisch 2, seen just now.
void addOtherDevices(FakeBackend &backend) {
    // JSON keeps numbers as doubles, so the epoch milliseconds are converted once here and both
    // entries share the same base time.
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    // Both stamps lie 60,000 ms ahead of now, so they are still in the future for the first
    // minute, while the app starts and signs in.
    QJsonArray entries{QJsonObject{{"clientId", "tablet-ben"}, {"staffId", "s-ben"}, {"staffName", "Ben Wagner"},
                                   {"seenAtMs", now + 60000}},
                       QJsonObject{{"clientId", "tablet-cem"}, {"staffId", "s-cem"}, {"staffName", "Cem Yilmaz"},
                                   {"seenAtMs", now + 60000}}};
    backend.state().insert("seatPresence", QJsonObject{{"/seat/t2", entries}});
}

// The log of Tisch 2's cart as the demo's routes record it: opened, lines added, sent, a side
// order sent, a removal, a move in from Tisch 5.
void recordHistory(FakeBackend &backend) {
    QJsonObject cart;
    // Without a cart on this seat, cart stays an empty object, and every snapshot built from it
    // below has no lines but the Apfelschorle added later.
    for (const QJsonValue &value : backend.state().value("carts").toArray()) {
        if (value["seatId"].toString() == "/seat/t2")
            cart = value.toObject();
    }
    // The history is told through pairs of snapshots, before and after. They are copies: the cart
    // in the backend's state is not replaced, only handed over for recording.
    QJsonObject empty = cart;
    empty.insert("items", QJsonArray());
    QJsonArray unprinted;
    for (const QJsonValue &line : cart.value("items").toArray()) {
        QJsonObject copy = line.toObject();
        // A line with quantity 2 and printedQuantity 2 becomes 2 and 0, as if added but not yet
        // sent. Going from this snapshot to the real cart then changes printed quantities only,
        // which is the first "checkout".
        copy.insert("printedQuantity", 0);
        unprinted.append(copy);
    }
    QJsonObject added = cart;
    added.insert("items", unprinted);
    QJsonObject &state = backend.state();
    recordBonierEntry(state, cart, "cart-created", {});
    recordBonierCartChange(state, empty, added, QString());
    recordBonierCartChange(state, added, cart, "checkout");
    QJsonObject more = cart;
    QJsonArray lines = cart.value("items").toArray();
    // Quantity and printedQuantity are both 2, so the new line appears already sent in full.
    lines.append(QJsonObject{{"productId", "p-apfelschorle"}, {"productName", "Apfelschorle 0,5 l"}, {"quantity", 2},
                             {"price", 4.2}, {"tax", 19}, {"printedQuantity", 2}});
    more.insert("items", lines);
    recordBonierCartChange(state, cart, more, "checkout");
    QJsonObject fewer = more;
    // The snapshot above keeps its own copy of the array, so it still has the Apfelschorle; the
    // difference between the two is exactly that one line.
    lines.removeLast();
    fewer.insert("items", lines);
    recordBonierCartChange(state, more, fewer, QString());
    // A move has no pair of snapshots: its line and both seats are passed directly, and the Pils
    // is not added to the cart.
    recordBonierEntry(state, cart, "cart-transferred-in",
                      {QJsonObject{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"}, {"quantity", 1},
                                   {"price", 4.8}}},
                      QJsonObject{{"fromSeatId", "/seat/t5"}, {"toSeatId", "/seat/t2"}});
}
} // namespace

class TestOrderPresenceScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    void initTestCase() {
        // A skip in initTestCase skips the test function for both rows too, so no app is started
        // without a folder.
        shots = ScreenshotApp::shotsFolder();
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
    }

    void chipDialogAndLog_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void chipDialogAndLog() {
        QFETCH(bool, dark);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        anchorDemoCarts(app.backend(), QDateTime::currentDateTimeUtc());
        KPOS_VERIFY_DONE(app.startBackend());
        // Seeded before the app starts, so presence and log entries are already there when the
        // order screen first asks for them.
        addOtherDevices(app.backend());
        recordHistory(app.backend());
        KPOS_VERIFY_DONE(app.start(QSize(1280, 800), dark));
        QQuickWindow *window = app.window();
        KPOS_VERIFY_DONE(app.signInAsAnna());
        app.router()->go(RoutePaths::order("mitte", "t2"));

        OrderScreenState *order = nullptr;
        // The screen may not exist right after go(), so the lookup is repeated, assigning the
        // pointer on each try.
        QTRY_VERIFY_WITH_TIMEOUT((order = window->findChild<OrderScreenState *>()) != nullptr, 10000);
        // The count of 2 matches the two tablets seeded above; waiting for cart and seat as well
        // keeps a half-loaded screen out of the picture.
        QTRY_VERIFY_WITH_TIMEOUT(order->otherClientCount() == 2 && !order->isLoadingCart() && order->seat(), 10000);
        KPOS_VERIFY_DONE(app.save(shots, "order-presence-chip-" + suffix));

        order->showOtherClientsDialog();
        KPOS_VERIFY_DONE(app.save(shots, "order-presence-dialog-" + suffix));
        app.services().dialogs().top()->dismiss();
        stillFrame(*app.window());

        order->openBonierProtokoll();
        BonierProtokollScreen *log = nullptr;
        // The typed top() stays null until the log page is the uppermost dialog.
        QTRY_VERIFY((log = app.services().dialogs().top<BonierProtokollScreen>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!log->isLoading(), 10000);
        KPOS_VERIFY_DONE(app.save(shots, "order-log-" + suffix));
        log->closePage();
        stillFrame(*app.window());
        KPOS_VERIFY_DONE(app.backToMap());
    }
};

} // namespace tst_order_presence_screenshots

QTEST_MAIN(tst_order_presence_screenshots::TestOrderPresenceScreenshots)
#include "tst_order_presence_screenshots.moc"
