// The pay button against the fake backend and fake printers: kitchen and bar brought up to date,
// the "checkout" save and the checkout pushed above the order screen; what the pay step could not
// print reaching the kitchen once after the payment; negative totals; special bookings in place
// of a payment; and the voucher seat's sale with its receipt and reset.
#include "core/auth/staff_identity.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/providers/pos_settings_provider.h"
#include "core/providers/map_data_provider.h"
#include "core/providers/shared_preferences_provider.h"
#include "features/checkout/checkout_screen_state.h"
#include "features/order/split_bill_dialog_state.h"
#include "features/order/pay_road_rules.h"
#include "features/order/voucher_sale_rules.h"
#include "features/order/voucher_sale_state.h"
#include "fake_timer_source.h"
#include "order_road_fixture.h"
#include "recording_clipboard.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "core/dialogs/dialog_service.h"

#include <QJsonDocument>

namespace tst_order_pay {

using namespace std::chrono_literals;
using namespace OrderRoad;

namespace {
Seat seatIn(const QString &section) {
    Seat seat;
    seat.id = "/seat/t1";
    seat.section = section;
    return seat;
}

QStringList receiptText(const FakePrinter &printer) {
    QStringList lines;
    for (const QByteArray &job : printer.jobs())
        lines += decodeEscPosJob(job);
    return lines;
}
} // namespace

class TestOrderPay : public OrderRoadFixture {
    Q_OBJECT

    QStringList copied;

    std::unique_ptr<CheckoutScreenState> checkout;

    // The checkout screen on the page the order screen pushed, paid in cash.
    void payOnTheCheckout() {
        app().sharedPreferences().load();
        checkout = std::make_unique<CheckoutScreenState>();
        checkout->setPage(router->currentPage());
        checkout->bind(app());
        QTRY_VERIFY(checkout->contentView() == QLatin1String("content") && checkout->seatRecord() &&
                    checkout->selectedPaymentMethod());
        checkout->processPayment("print");
        QTRY_VERIFY_WITH_TIMEOUT(checkout->checkoutSuccess(), 10000);
        QTRY_COMPARE(app().jobs().pending(), 0);
    }

    // The next PUT of the cart is refused; the ones after it go through.
    void refuseNextCartSave() {
        backend().setFault(cartPath, FakeFault::answering(500), "PUT");
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(&backend(), &FakeBackend::requestReceived, this, [this, once](const FakeRequest &request) {
            if (request.path == cartPath && request.method == "PUT") {
                backend().clearFault(cartPath);
                disconnect(*once);
            }
        });
    }

    QList<QJsonObject> putsWithStatus(const QString &status) {
        QList<QJsonObject> bodies;
        for (const QJsonObject &body : puts()) {
            if (body.value("status").toString() == status)
                bodies.append(body);
        }
        return bodies;
    }

    // The branch record's receipt printer (none: the record has no "printer").
    void setBranchPrinter(std::optional<quint16> port, bool vatNoOnly = false) {
        QJsonArray branches = backend().state().value("branches").toArray();
        QJsonObject mitte = branches.first().toObject();
        if (port)
            mitte.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", *port}, {"model", "tm-m30"}});
        else
            mitte.insert("printer", QJsonValue::Null);
        if (vatNoOnly)
            mitte.insert("vatNo", "ATU99999999");
        branches.replace(0, mitte);
        backend().state().insert("branches", branches);
    }

private slots:
    void init() {
        setUpRoad();
        copied.clear();
        app().useClipboard(std::make_unique<RecordingClipboard>(&copied));
    }
    void cleanup() {
        QTRY_COMPARE(app().jobs().pending(), 0);
        checkout.reset();
        tearDownRoad();
    }

    // Unprinted units in printer mode: the slips of the new units only, the marking, the
    // "checkout" save last, and the checkout pushed above the order screen.
    void payPrintsMarksSavesAndPushes() {
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10),
                                        line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 1)});
        // The checkout's route names the seat's section, known once the seat record is in.
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        state->pay();
        QVERIFY(state->isProcessingPayment());
        QVERIFY(!state->canPay());
        QTRY_COMPARE(location(), QStringLiteral("/checkout/mitte/u-chef/sec-gastraum/t1"));
        QCOMPARE(router->pages().size(), 2);
        QVERIFY(state->isShown());
        QTRY_VERIFY(!state->isProcessingPayment());
        QVERIFY(state->canPay());
        QCOMPARE(itemLines(kitchen()), QStringList{"1x Wiener Schnitzel vom Kalb"});
        QCOMPARE(itemLines(bar()), QStringList{"1x Pils vom Fass 0,5 l"});
        const QList<QJsonObject> bodies = puts();
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(bodies.last().value("status").toString(), QStringLiteral("checkout"));
        for (const QJsonObject &body : bodies) {
            const QJsonArray items = body.value("items").toArray();
            QCOMPARE(items[0].toObject().value("printedQuantity").toInt(), 1);
            QCOMPARE(items[1].toObject().value("printedQuantity").toInt(), 2);
        }
    }

    // One of two Schnitzel has been printed, both Pils have. Whatever happens on the way, the
    // second Schnitzel reaches a slip exactly once and nothing else is printed again.
    void missingUnitsPrintOnceAfterPayment_data() {
        QTest::addColumn<QString>("failure"); // on the pay step: "slip" or "marking"
        QTest::addColumn<bool>("splitPart");
        QTest::newRow("slip failed, whole cart paid (the backend removes it)") << "slip" << false;
        QTest::newRow("slip failed, the Schnitzel paid as a split part") << "slip" << true;
        QTest::newRow("marking refused, whole cart paid") << "marking" << false;
    }
    void missingUnitsPrintOnceAfterPayment() {
        QFETCH(QString, failure);
        QFETCH(bool, splitPart);
        setPosSettings("printer-only", false);
        await(app().mapDataProvider().read("mitte"));
        OrderScreenState *state = open({line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 2, 10, 1),
                                        line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 2)});
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        const quint16 kitchenPort = kitchen().serverPort();
        if (failure == "slip")
            kitchen().close();
        else
            refuseNextCartSave();

        state->pay();
        QTRY_VERIFY(location().startsWith("/checkout/mitte/"));
        QTRY_VERIFY(!state->isProcessingPayment());
        const QJsonObject saved = puts().last();
        QCOMPARE(saved.value("status").toString(), QStringLiteral("checkout"));
        const int schnitzelPrinted = saved.value("items").toArray().at(0).toObject().value("printedQuantity").toInt();
        if (failure == "slip") {
            QCOMPARE(schnitzelPrinted, 1);
            QCOMPARE(kitchen().start(kitchenPort), kitchenPort);
            env->clock().advanceMs(21000); // past the failed printer's pause
        } else {
            QCOMPARE(puts().size(), 2); // the refused marking, then the "checkout" save
            QCOMPARE(schnitzelPrinted, 2); // counted all the same: the slip was printed
            QCOMPARE(itemLines(kitchen()), QStringList{"1x Wiener Schnitzel vom Kalb"});
        }

        if (splitPart) {
            router->pop(); // back from the checkout of the whole cart
            QTRY_COMPARE(location(), RoutePaths::order("mitte", "t1"));
            state->openSplitDialog();
            QTRY_VERIFY(app().dialogs().top<SplitBillDialogState>());
            SplitBillDialogState *split = app().dialogs().top<SplitBillDialogState>();
            split->pick(0);
            split->pick(0);
            split->pay();
            QTRY_COMPARE(location(), QStringLiteral("/checkout/mitte/u-chef/sec-gastraum/t1?split=true"));
        }
        payOnTheCheckout();
        if (splitPart)
            QCOMPARE(checkout->cart()->items.size(), 1);
        // Either station: after the payment the checkout sorts by its own rule (7 % to the bar).
        const auto slips = [this] { return itemLines(kitchen()) + itemLines(bar()); };
        QTRY_COMPARE(slips(), QStringList{"1x Wiener Schnitzel vom Kalb"});
        QTest::qWait(100);
        QCOMPARE(slips(), QStringList{"1x Wiener Schnitzel vom Kalb"});
        // The seat's cart after the payment: gone when paid whole, the Pils alone after the part.
        const QJsonArray carts = backend().state().value("carts").toArray();
        bool seatHasCart = false;
        for (const QJsonValue &cart : carts)
            seatHasCart = seatHasCart || cart.toObject().value("seatId").toString() == QLatin1String("/seat/t1");
        QCOMPARE(seatHasCart, splitPart);
    }

    // Kitchen, bar and receipt printer on one host, the kitchen's port closed. The pay step prints
    // the bar slip and counts its units; the kitchen's stay unprinted. After the payment the
    // receipt prints (the kitchen's failure holds no other printer back), the bar slip is not
    // printed again, and the kitchen's slip is reported in a message that stays behind the
    // receipt's toast and prints it once the kitchen is back.
    void kitchenDownWhilePaying() {
        setPosSettings("printer-only", false);
        FakePrinter receiptPrinter;
        QVERIFY(receiptPrinter.start() != 0);
        setBranchPrinter(receiptPrinter.serverPort());
        await(app().mapDataProvider().read("mitte"));
        // A dish the catalogue does not know goes by its own 10 % on both paths: the kitchen's.
        OrderScreenState *state = open({line("p-gone", "Tagessuppe", 4.5, 1, 10),
                                        line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20)});
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        const quint16 kitchenPort = kitchen().serverPort();
        kitchen().close();

        state->pay();
        QTRY_VERIFY(location().startsWith("/checkout/mitte/"));
        QTRY_VERIFY(!state->isProcessingPayment());
        QCOMPARE(itemLines(bar()), QStringList{"1x Pils vom Fass 0,5 l"});
        const QJsonObject saved = puts().last();
        QCOMPARE(saved.value("status").toString(), QStringLiteral("checkout"));
        QCOMPARE(saved.value("items").toArray().at(0).toObject().value("printedQuantity").toInt(), 0);
        QCOMPARE(saved.value("items").toArray().at(1).toObject().value("printedQuantity").toInt(), 1);
        QVERIFY(messages.contains("Küchenbon nicht gedruckt – wird nach der Zahlung erneut gedruckt"));

        payOnTheCheckout();
        QTRY_COMPARE(receiptPrinter.closedConnections(), 1);
        QVERIFY(receiptText(receiptPrinter).join('\n').contains("Tagessuppe"));
        QVERIFY(messages.contains("Bon wurde gedruckt"));
        QCOMPARE(bar().jobs().size(), 1);
        QCOMPARE(kitchen().jobs().size(), 0);
        MessageCenter &center = app().messages();
        if (center.isToast())
            center.dismiss(); // the receipt's toast has had its time
        QCOMPARE(center.title(), QStringLiteral("Küchenbon an Küche nicht gedruckt"));
        QCOMPARE(center.message(),
                 QStringLiteral("Tisch 1: 1x Tagessuppe\nBitte Drucker prüfen und erneut drucken."));
        QCOMPARE(center.actionLabel(), QStringLiteral("Erneut drucken"));
        QVERIFY(!center.autoCloseRunning());

        QCOMPARE(kitchen().start(kitchenPort), kitchenPort);
        center.pressAction();
        QTRY_COMPARE(itemLines(kitchen()), QStringList{"1x Tagessuppe"});
        QTRY_VERIFY(messages.contains("Küchenbon wurde gedruckt"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(kitchen().jobs().size(), 1);
        QCOMPARE(bar().jobs().size(), 1);
    }

    // A kiosk order's checkout prints no slips after the payment: the pay step's failed slip is
    // told in the message that stays, which prints it once the kitchen is back.
    void kioskKitchenDownWhilePaying() {
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10)}, "kiosk");
        QTRY_VERIFY(!state->isLoadingCart() && state->hasLines());
        const quint16 kitchenPort = kitchen().serverPort();
        kitchen().close();
        state->pay();
        QTRY_VERIFY(location().startsWith("/checkout/mitte/"));
        QTRY_VERIFY(!state->isProcessingPayment());
        MessageCenter &center = app().messages();
        QTRY_COMPARE(center.title(), QStringLiteral("Küchenbon an Küche nicht gedruckt"));
        QCOMPARE(center.message(),
                 QStringLiteral("1x Wiener Schnitzel vom Kalb\nBitte Drucker prüfen und erneut drucken."));
        QCOMPARE(puts().last().value("items").toArray().at(0).toObject().value("printedQuantity").toInt(), 0);

        QCOMPARE(kitchen().start(kitchenPort), kitchenPort);
        center.pressAction();
        QTRY_COMPARE(itemLines(kitchen()), QStringList{"1x Wiener Schnitzel vom Kalb"});
        QTRY_COMPARE(app().jobs().pending(), 0);
    }

    // The pay step reads the POS settings afresh: a kitchen printer that moved between two slips
    // gets the second one, not the old address the screen read when it opened.
    void payingFollowsAMovedPrinter() {
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10)});
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        await(app().posSettingsProvider().read());
        state->pay();
        QTRY_VERIFY(location().startsWith("/checkout/mitte/"));
        QTRY_VERIFY(!state->isProcessingPayment());
        QCOMPARE(itemLines(kitchen()), QStringList{"1x Wiener Schnitzel vom Kalb"});
        router->pop();
        QTRY_COMPARE(location(), RoutePaths::order("mitte", "t1"));

        FakePrinter moved;
        QVERIFY(moved.start() != 0);
        QJsonArray list = backend().state().value("posSettings").toArray();
        QJsonObject settings = list.first().toObject();
        QJsonObject printer = settings.value("kitchenPrinter").toObject();
        printer.insert("port", moved.serverPort());
        settings.insert("kitchenPrinter", printer);
        list.replace(0, settings);
        backend().state().insert("posSettings", list);
        kitchen().close();

        state->increaseLine(0);
        state->pay();
        QTRY_VERIFY(location().startsWith("/checkout/mitte/"));
        QTRY_VERIFY(!state->isProcessingPayment());
        QCOMPARE(itemLines(moved), QStringList{"1x Wiener Schnitzel vom Kalb"});
        QCOMPARE(kitchen().jobs().size(), 1);
        QCOMPARE(puts().last().value("items").toArray().at(0).toObject().value("printedQuantity").toInt(), 2);
    }

    // Nothing to print: no slip, nothing marked, one "checkout" save; a total of exactly 0 goes
    // through too. (The output modes: tst_slip_roads.)
    void nothingPrintedBeforeCheckout_data() {
        QTest::addColumn<QJsonArray>("lines");
        QTest::newRow("all printed") << QJsonArray{line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 2)};
        QTest::newRow("total 0") << QJsonArray{line("p-wasser", "Leitungswasser", 0, 1, 10, 1)};
    }
    void nothingPrintedBeforeCheckout() {
        QFETCH(QJsonArray, lines);
        setPosSettings("printer-only", false);
        OrderScreenState *state = open(lines);
        QTRY_VERIFY(!state->isLoadingCart());
        state->pay();
        QTRY_VERIFY(location().startsWith("/checkout/mitte/"));
        QTRY_VERIFY(!state->isProcessingPayment());
        QVERIFY(itemLines(kitchen()).isEmpty());
        QVERIFY(itemLines(bar()).isEmpty());
        QCOMPARE(puts().size(), 1);
        QCOMPARE(puts().first().value("status").toString(), QStringLiteral("checkout"));
    }

    // A negative total: the STORNO slip still prints, then the warning and no save, except on a
    // deposit-return seat.
    void negativeTotal_data() {
        QTest::addColumn<QString>("seat");
        QTest::addColumn<bool>("toCheckout");
        QTest::newRow("table") << "t1" << false;
        QTest::newRow("deposit return") << "special-deposit-return-mitte" << true;
    }
    void negativeTotal() {
        QFETCH(QString, seat);
        QFETCH(bool, toCheckout);
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20, 1),
                                        line("p-pfand-retour", "Pfand Rückgabe", -0.25, 40, 19, 40)},
                                       seat);
        QTRY_VERIFY(!state->isLoadingCart());
        state->removeLine(0); // a printed Pils leaves: a STORNO slip waits
        QTRY_VERIFY(!state->isSaving());
        backend().clearLog();
        state->pay();
        QTRY_VERIFY(!state->isProcessingPayment());
        QCOMPARE(itemLines(bar()), (QStringList{"STORNO", "1x Pils vom Fass 0,5 l"}));
        QVERIFY(state->pendingCancellations().isEmpty());
        if (toCheckout) {
            QTRY_VERIFY(location().startsWith("/checkout/mitte/u-chef/"));
            QCOMPARE(putsWithStatus("checkout").size(), 1);
            return;
        }
        QVERIFY(messages.contains("Negative Pfandretoure bitte über Kassenausgang/Retoure buchen."));
        QVERIFY(puts().isEmpty());
        QCOMPARE(location(), RoutePaths::order("mitte", "t1"));
    }

    // A STORNO slip the bar refuses: the snack bar, the pending list emptied, the checkout opens.
    void refusedStornoStillOpensCheckout() {
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 3, 20, 3)});
        QTRY_VERIFY(!state->isLoadingCart());
        state->removeLine(0);
        QTRY_VERIFY(!state->isSaving());
        bar().close();
        state->pay();
        QTRY_VERIFY(location().startsWith("/checkout/"));
        QVERIFY(messages.contains("Storno-Druck fehlgeschlagen – bitte Küche informieren"));
        QVERIFY(state->pendingCancellations().isEmpty());
    }

    void checkoutSegments_data() {
        QTest::addColumn<std::optional<QString>>("user");
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<std::optional<Seat>>("seat");
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<QStringList>("segments");
        const std::optional<Seat> noSeat;
        QTest::newRow("table") << std::optional<QString>("/user/u1") << false << std::optional(seatIn("/section/g"))
                               << "/seat/t1" << QStringList{"u1", "g", "t1"};
        QTest::newRow("kiosk seat") << std::optional<QString>("u1") << true << noSeat << "kiosk"
                                    << QStringList{"u1", "kiosk", "kiosk"};
        QTest::newRow("no seat record, nobody") << std::optional<QString>() << false << noSeat << "t1"
                                                << QStringList{"unknown", "unknown", "t1"};
        QTest::newRow("empty keys") << std::optional<QString>("u1") << false << std::optional(seatIn("/section/"))
                                    << "/seat/" << QStringList{"u1", "kiosk", "kiosk"};
    }
    void checkoutSegments() {
        QFETCH(std::optional<QString>, user);
        QFETCH(bool, kiosk);
        QFETCH(std::optional<Seat>, seat);
        QFETCH(QString, seatId);
        QFETCH(QStringList, segments);
        const PayRoadRules::CheckoutSegments got = PayRoadRules::checkoutSegments(user, kiosk, seat, seatId);
        QCOMPARE((QStringList{got.user, got.section, got.seat}), segments);
    }

    void specialBookingType_data() {
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<bool>("special");
        QTest::addColumn<QString>("kind"); // "" for none
        QTest::newRow("personal") << "special-personal-b1" << true << "personal";
        QTest::newRow("prefixed") << "/seat/special-bruch-b1" << true << "bruch";
        QTest::newRow("unknown kind") << "special-xyz-b1" << true << "";
        QTest::newRow("not at the start") << "tisch-special-personal" << true << "";
        QTest::newRow("deposit") << "special-deposit-b1" << true << "deposit";
        QTest::newRow("branch key with dashes") << "special-geschenk-haupt-haus" << true << "geschenk";
        QTest::newRow("deposit return") << "special-deposit-return-b1" << false << "deposit";
        QTest::newRow("voucher") << "special-voucher-b1" << false << "";
    }
    void specialBookingType() {
        QFETCH(QString, seatId);
        QFETCH(bool, special);
        QFETCH(QString, kind);
        QCOMPARE(OrderRules::isSpecialBooking(seatId), special);
        QCOMPARE(PayRoadRules::specialBookingType(seatId).value_or(QString()), kind);
    }

    // "Abschließen": the booking in key order, the seat cleared, the map. A refusal keeps the cart;
    // a reply that leaves the booking open keeps it too and says what to check; a failed clearing
    // still counts as booked.
    void specialBooking_data() {
        QTest::addColumn<FakeFault>("bookingFault");
        QTest::addColumn<int>("clearStatus");
        QTest::addColumn<bool>("outcomeUnknown");
        QTest::newRow("booked") << FakeFault() << 200 << false;
        QTest::newRow("refused") << FakeFault::answering(409, "{}") << 200 << false;
        QTest::newRow("reply 201") << FakeFault::answering(201, "{}") << 200 << true;
        QTest::newRow("gateway page after booking") << FakeFault::gatewayPageAfterActing() << 200 << true;
        QTest::newRow("connection lost after booking") << FakeFault::droppedAfterActing() << 200 << true;
        QTest::newRow("clearing fails") << FakeFault() << 500 << false;
    }
    void specialBooking() {
        QFETCH(FakeFault, bookingFault);
        QFETCH(int, clearStatus);
        QFETCH(bool, outcomeUnknown);
        const bool booked = bookingFault.status == 0 && bookingFault.cut == FakeFault::Cut::none;
        OrderScreenState *state =
            open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 10, 2), line("p-gone", "Alter Wein", 7.5, 1, 10)},
                 "special-personal-mitte");
        QTRY_VERIFY(!state->isLoadingCart());
        QCOMPARE(state->payLabel(), QStringLiteral("Abschließen"));
        if (!booked)
            backend().setFault("/api/pos/special-order", bookingFault);
        if (clearStatus != 200)
            backend().setFault("/api/pos/cart/clear-seat", {clearStatus, 0, false, "{}"});
        state->pay();
        QTRY_VERIFY(!backend().requestsTo("/api/pos/special-order").isEmpty());
        const QList<FakeRequest> bookings = backend().requestsTo("/api/pos/special-order");
        QCOMPARE(bookings.size(), 1);
        QCOMPARE(bookings.first().body,
                 QByteArray(R"({"type":"personal","items":[)"
                            R"({"productId":"p-pils","productName":"Pils vom Fass 0,5 l","quantity":2,"price":4.8,"tax":20.0},)"
                            R"({"productId":"p-gone","productName":"Alter Wein","quantity":1,"price":7.5,"tax":20.0}],)"
                            R"("branchId":"/branch/mitte","staffId":"/staff/s-anna","staffName":"Anna Berger","notes":""})"));
        if (!booked) {
            if (outcomeUnknown)
                QTRY_VERIFY2(!messages.filter("Fehler beim Absenden der Sonderbuchung: Die Sonderbuchung wurde "
                                              "eventuell trotzdem gebucht").isEmpty(),
                             qPrintable(messages.join('|')));
            else
                QTRY_VERIFY(messages.contains("Fehler beim Absenden der Sonderbuchung"));
            QVERIFY(messages.filter("<html").isEmpty());
            QTRY_VERIFY(!state->isProcessingPayment());
            QCOMPARE(backend().requestsTo("/api/pos/special-order").size(), 1);
            QCOMPARE(state->cartItems().size(), 2);
            QCOMPARE(location(), RoutePaths::order("mitte", "special-personal-mitte"));
            QVERIFY(backend().requestsTo("/api/pos/cart/clear-seat").isEmpty());
            return;
        }
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QCOMPARE(backend().requestsTo("/api/pos/cart/clear-seat").first().jsonObject().value("seatId").toString(),
                 QStringLiteral("/seat/special-personal-mitte"));
        QVERIFY(messages.contains("Sonderbuchung erfolgreich abgesendet"));
        QVERIFY(puts().isEmpty()); // nothing is saved or paid
    }

    void specialBookingWithoutLinesSendsNothing() {
        OrderScreenState *state = open({}, "special-bruch-mitte");
        QTRY_VERIFY(!state->isLoadingCart());
        QVERIFY(!state->canPay());
        state->pay();
        QVERIFY(!state->isProcessingPayment());
        QVERIFY(backend().requestsTo("/api/pos/special-order").isEmpty());
        QCOMPARE(location(), RoutePaths::order("mitte", "special-bruch-mitte"));
    }

    // Without a staff member and a user the booking names nobody in particular.
    void staffIdentityFallbacks() {
        StaffIdentity nobody = staffIdentity(std::nullopt, std::nullopt, "Unknown");
        QCOMPARE(nobody.id, QStringLiteral("unknown"));
        QCOMPARE(nobody.name, QStringLiteral("Unknown"));
        AuthState session;
        session.selectedStaffId = "/staff/abc";
        QCOMPARE(staffIdentity(std::nullopt, session, "POS").id, QStringLiteral("abc"));
    }

    // The voucher seat: defaults, the default method once loaded, the sale (name and e-mail null
    // when empty), the code shown and copied, the receipt at the branch record's printer.
    void voucherSale() {
        FakePrinter receiptPrinter;
        setBranchPrinter(receiptPrinter.start(), true);
        OrderScreenState *state = open({}, "special-voucher-mitte");
        VoucherSaleState *sale = state->voucherSale();
        QCOMPARE(sale->voucherType(), QStringLiteral("value"));
        QCOMPARE(sale->amountText(), QStringLiteral("50.00"));
        QTRY_VERIFY(!sale->isLoadingPaymentMethods());
        QCOMPARE(sale->selectedPaymentMethodId(), QStringLiteral("pm-bar"));
        QVERIFY(!sale->paymentMethodsForView().contains(QVariantMap{{"id", "pm-rechnung"}, {"name", "Auf Rechnung"}}));
        QCOMPARE(sale->paymentMethods().size(), 4);

        sale->setAmountText("25,5");
        sale->sell();
        QVERIFY(sale->isSellingVoucher());
        QTRY_VERIFY(!sale->isSellingVoucher());
        const QList<FakeRequest> sales = backend().requestsTo("/api/pos/voucher/sell");
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.first().body,
                 QByteArray(R"({"type":"value","amount":25.5,"paymentId":"pm-bar","branchId":"/branch/mitte",)"
                            R"("staffId":"/staff/s-anna","staffName":"Anna Berger","customerName":null,"customerEmail":null})"));
        const QString code = sale->lastVoucherCodeText();
        QVERIFY(!code.isEmpty());
        QVERIFY(messages.contains("Gutschein verkauft! Code: " + code));
        sale->copyCode();
        QCOMPARE(copied, QStringList{code});
        QTRY_VERIFY(hasShown("Code kopiert"));

        QTRY_VERIFY(!receiptPrinter.jobs().isEmpty());
        const QString paper = receiptText(receiptPrinter).join('\n');
        QVERIFY2(paper.contains("Gutschein " + code), qPrintable(paper));
        QVERIFY2(paper.contains("Gutschein-Code: " + code), qPrintable(paper));
        QVERIFY2(paper.contains("Bitte Gutschein-Code auf die Karte schreiben."), qPrintable(paper));
        QVERIFY2(paper.contains("Gutscheinverkauf"), qPrintable(paper));
        QVERIFY2(paper.contains("25,50"), qPrintable(paper));
        // The demo's record carries a "uid"; the "vatNo" only stands in without one.
        QVERIFY2(paper.contains("DE123456789"), qPrintable(paper));
        // The sold voucher can be redeemed at checkout.
        bool known = false;
        for (const QJsonValue &voucher : backend().state().value("vouchers").toArray())
            known = known || voucher.toObject().value("code").toString() == code;
        QVERIFY(known);
    }

    // A sale whose reply leaves it open is sent once and never followed by a second on its own.
    // A value voucher's sale is looked for in the order history: found, its code shows as after a
    // sale. Otherwise staff read what to check, and the next tap sells only once they confirm
    // they checked, after the time the sale could still land.
    void voucherSaleWithUnknownOutcome_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("backendSold");
        QTest::addColumn<bool>("foundInHistory");
        QTest::newRow("value voucher sold") << "value" << true << true;
        QTest::newRow("value voucher not sold") << "value" << false << false;
        QTest::newRow("percentage voucher sold") << "percentage" << true << false;
    }
    void voucherSaleWithUnknownOutcome() {
        QFETCH(QString, type);
        QFETCH(bool, backendSold);
        QFETCH(bool, foundInHistory);
        // The sale's re-read runs on the record's timers, here the test's.
        auto fakeTimers = std::make_unique<FakeTimerSource>(&env->clock());
        FakeTimerSource *timers = fakeTimers.get();
        app().useTimers(std::move(fakeTimers));
        OrderScreenState *state = open({}, "special-voucher-mitte");
        VoucherSaleState *sale = state->voucherSale();
        QTRY_VERIFY(!sale->isLoadingPaymentMethods());
        FakeFault fault = FakeFault::gatewayPageAfterActing();
        fault.actFirst = backendSold;
        backend().setFault("/api/pos/voucher/sell", fault);
        sale->setVoucherType(type);
        sale->setAmountText("20");
        sale->sell();
        QTRY_VERIFY(!sale->isSellingVoucher());
        QVERIFY(messages.filter("<html").isEmpty());
        QCOMPARE(backend().requestsTo("/api/pos/voucher/sell").size(), 1);
        const int sold = backend().state().value("voucherSales").toArray().size();
        if (foundInHistory) {
            QVERIFY2(!messages.filter("Geprüft: Der Gutschein wurde verkauft").isEmpty(), qPrintable(messages.join('|')));
            QCOMPARE(sale->lastVoucherCodeText(),
                     backend().state().value("voucherSales").toArray().last()["code"].toString());
            return;
        }
        QTRY_VERIFY2(!messages.filter("Fehler beim Gutscheinverkauf: Der Gutschein wurde eventuell trotzdem "
                                      "verkauft.").isEmpty(),
                     qPrintable(messages.join('|')));
        backend().clearFault("/api/pos/voucher/sell");

        // The next tap asks first; cancelled, nothing goes out.
        sale->sell();
        QTRY_VERIFY(app().dialogs().top<ConfirmDialogState>());
        app().dialogs().top<ConfirmDialogState>()->cancel();
        QTRY_VERIFY(!sale->isSellingVoucher());
        QCOMPARE(backend().requestsTo("/api/pos/voucher/sell").size(), 1);

        // Confirmed once the sale can no longer land: one more sale, and the one after needs no
        // question.
        timers->advance(std::chrono::seconds(66));
        if (type == QLatin1String("value"))
            QTRY_VERIFY2(!messages.filter("Der Gutschein über €20,00 ist unter „Rechnungen“ nicht zu finden")
                              .isEmpty(),
                         qPrintable(messages.join('|')));
        sale->sell();
        QTRY_VERIFY(app().dialogs().top<ConfirmDialogState>());
        app().dialogs().top<ConfirmDialogState>()->confirm();
        QTRY_VERIFY(!sale->isSellingVoucher());
        QCOMPARE(backend().requestsTo("/api/pos/voucher/sell").size(), 2);
        QCOMPARE(backend().state().value("voucherSales").toArray().size(), sold + 1);
        QVERIFY(app().dialogs().openDialogs().isEmpty());
    }

    void voucherAmountRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount");
        QTest::newRow("comma") << "25,5" << 25.5;
        QTest::newRow("point") << "50.00" << 50.0;
        QTest::newRow("not a number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void voucherAmountRules() {
        QFETCH(QString, text);
        QFETCH(double, amount);
        QCOMPARE(VoucherSaleRules::parseAmount(text), amount);
    }

    // Nothing sent without a usable amount or a method.
    void voucherSaleRefusals() {
        OrderScreenState *state = open({}, "special-voucher-mitte");
        VoucherSaleState *sale = state->voucherSale();
        QTRY_VERIFY(!sale->isLoadingPaymentMethods());
        sale->setAmountText("abc");
        await(sale->sellVoucher());
        QVERIFY(messages.contains("Bitte einen gültigen Betrag eingeben"));
        QVERIFY(backend().requestsTo("/api/pos/voucher/sell").isEmpty());
    }

    // The receipt's values from the reply and the branch record.
    void voucherReceiptValues_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("branch");
        QTest::addColumn<QString>("number");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("uid");
        QTest::newRow("full reply") << QByteArray(R"({"code":"G-1","invoiceNumber":"R-7","amount":30})")
                                    << QByteArray(R"({"uid":"DE1","vatNo":"AT2"})") << "R-7" << 30.0 << "DE1";
        QTest::newRow("no invoice number") << QByteArray(R"({"code":"G-1"})") << QByteArray(R"({"vatNo":"AT2"})")
                                           << "G-1" << 50.0 << "AT2";
        QTest::newRow("nothing") << QByteArray("{}") << QByteArray() << "N/A" << 50.0 << "";
    }
    void voucherReceiptValues() {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, branch);
        QFETCH(QString, number);
        QFETCH(double, amount);
        QFETCH(QString, uid);
        VoucherSaleRules::ReceiptInputs inputs;
        inputs.formAmount = 50;
        if (!branch.isEmpty())
            inputs.branch = JsonText::parse(branch);
        const CustomerReceipt receipt = VoucherSaleRules::voucherReceipt(JsonText::parse(reply), inputs);
        QCOMPARE(receipt.invoiceNumber, number);
        QCOMPARE(receipt.total, amount);
        QCOMPARE(receipt.tax, 0.0);
        QCOMPARE(receipt.uid.value_or(""), uid);
        QCOMPARE(receipt.paymentMethod, QStringLiteral("Unbekannt"));
        QCOMPARE(receipt.items.first().productName, reply == "{}" ? QStringLiteral("Gutschein") : QStringLiteral("Gutschein G-1"));
    }

    // A record without a printer under the backend's printer settings: the sale stands, the
    // code shows, and the missing printer is said.
    void voucherWithoutPrinter() {
        setBranchPrinter(std::nullopt);
        OrderScreenState *state = open({}, "special-voucher-mitte");
        VoucherSaleState *sale = state->voucherSale();
        QTRY_VERIFY(!sale->isLoadingPaymentMethods());
        sale->sell();
        QTRY_VERIFY(!sale->isSellingVoucher());
        QVERIFY(!sale->lastVoucherCodeText().isEmpty());
        QTRY_VERIFY2(hasShown("⚠️ Kein Drucker konfiguriert"), qPrintable(messages.join(" | ")));
    }

    // Articles booked on the voucher seat by mistake: the question with their number, then the
    // seat cleared here and on the backend.
    void voucherSeatReset() {
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20),
                                        line("p-espresso", "Espresso", 2.6, 1, 19),
                                        line("p-wasser", "Leitungswasser", 0, 1, 10)},
                                       "special-voucher-mitte");
        QTRY_VERIFY(!state->isLoadingCart());
        QCOMPARE(state->cartItems().size(), 3);
        state->resetVoucherCart();
        QTRY_VERIFY(app().dialogs().top<ConfirmDialogState>());
        QVERIFY(app().dialogs().top<ConfirmDialogState>()->text().startsWith("Es werden 3 Artikel"));
        app().dialogs().top<ConfirmDialogState>()->confirm();
        QTRY_VERIFY(state->cartItems().isEmpty());
        QCOMPARE(backend().requestsTo("/api/pos/cart/clear-seat").size(), 1);
        QVERIFY(messages.contains("Warenkorb auf Gutscheinverkauf zurückgesetzt"));
        // Leaving afterwards saves nothing: the seat has no cart any more.
        state->backToMap();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QVERIFY(puts().isEmpty());
    }
};

} // namespace tst_order_pay

QTEST_MAIN(tst_order_pay::TestOrderPay)
#include "tst_order_pay.moc"
