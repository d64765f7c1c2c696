// Sending to kitchen and bar against the fake backend and two fake printers: the "checkout" save,
// the slips of each station, the marking of printed units, the messages and the way out; the
// failing paths; a slip that did not print, held in its message until it prints; STORNO slips of
// removed printed units; the full cancellation; the device lock; the way back printing beside its
// save; and the marks against a guest's line that comes meanwhile and against a save that lands
// late. Every output mode on each road: tst_slip_roads.
#include "core/services/cart_service.h"
#include "core/services/device_switch_notifier.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "fake_timer_source.h"
#include "order_road_fixture.h"
#include "shared/cart/seat_cart_writes.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "core/dialogs/dialog_service.h"

namespace tst_order_send {

using namespace std::chrono_literals;
using namespace OrderRoad;

class TestOrderSend : public OrderRoadFixture {
    Q_OBJECT

    // The printed units of each line of the seat's cart as the backend holds it.
    QList<int> printedOnCart(const QString &cartId = QStringLiteral("cart-t1")) {
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["id"].toString() != cartId)
                continue;
            QList<int> printed;
            for (const QJsonValue &item : cart["items"].toArray())
                printed.append(item["printedQuantity"].toInt());
            return printed;
        }
        return {};
    }

    // The seat's cart lines as the backend holds them: "<product> x<quantity> printed <units>".
    QStringList storedLines(const QString &cartId = QStringLiteral("cart-t1")) {
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["id"].toString() != cartId)
                continue;
            QStringList lines;
            for (const QJsonValue &item : cart["items"].toArray())
                lines.append(QStringLiteral("%1 x%2 printed %3%4")
                                 .arg(item["productId"].toString())
                                 .arg(item["quantity"].toInt())
                                 .arg(item["printedQuantity"].toInt())
                                 .arg(item["orderedViaQR"].toBool() ? QStringLiteral(" qr") : QString()));
            return lines;
        }
        return {};
    }

private slots:
    void init() { setUpRoad(); }
    void cleanup() { tearDownRoad(); }

    // A 10 % and a 20 % line, a deposit line: "checkout" save, the 10 % line in the kitchen, the
    // 20 % line at the bar, the deposit on no slip; then the marking keeps times and side groups.
    void slipsPerStationThenMarked() {
        setPosSettings("printer-only", false);
        QJsonObject schnitzel = line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10);
        schnitzel.insert("sides", QJsonArray{QJsonObject{{"id", "side-pommes"}, {"name", "Pommes frites"}, {"price", 3.5},
                                                         {"groupName", "Beilage"}}});
        OrderScreenState *state =
            open({schnitzel, line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20),
                  line("p-pfand-flasche", "Pfand Flasche", 0.25, 1, 19)});
        QTRY_VERIFY(!state->isLoadingCart());
        state->sendOrder();
        QVERIFY(state->isSending());
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QCOMPARE(itemLines(kitchen()), QStringList{"1x Wiener Schnitzel vom Kalb"});
        QCOMPARE(itemLines(bar()), QStringList{"2x Pils vom Fass 0,5 l"});
        const QList<QJsonObject> bodies = puts();
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(bodies[0].value("status").toString(), QString("checkout"));
        const QJsonArray marked = bodies[1].value("items").toArray();
        QCOMPARE(bodies[1].value("status").toString(), QString("checkout"));
        for (const QJsonValue &item : marked)
            QCOMPARE(item["printedQuantity"].toInt(), item["quantity"].toInt());
        QCOMPARE(marked[0]["addedAt"].toString(), QString("2026-12-14T18:01:00.000"));
        QCOMPARE(marked[0]["sides"][0]["groupName"].toString(), QString("Beilage"));
        QVERIFY(messages.contains("Küchen-/Thekenbon wird gedruckt..."));
    }

    // The kitchen printer down on "Absenden" and on the way back: the bar's slip prints and its
    // units count as printed; the kitchen's slip stays on screen with the table and its items.
    // Once the kitchen is back, "Erneut drucken" prints it once and counts its units as printed
    // on the seat's cart; the bar gets no second slip. The table sent again before the message is
    // used: the send prints the units and the message prints nothing. The message used while the
    // table is open on the till: the send after it prints nothing again.
    void kitchenDownHeldInTheMessage_data() {
        QTest::addColumn<bool>("leaving");
        QTest::addColumn<QString>("sentAgain");
        QTest::newRow("send") << false << "";
        QTest::newRow("way back") << true << "";
        QTest::newRow("send, sent again before the message") << false << "before";
        QTest::newRow("send, the message used with the table open, sent") << false << "after";
    }
    void kitchenDownHeldInTheMessage() {
        QFETCH(bool, leaving);
        QFETCH(QString, sentAgain);
        setPosSettings("both", true);
        const int before = leaving ? 1 : 0; // the way back prints only units added since
        OrderScreenState *state = open({line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10, before),
                                        line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20, before)});
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        const quint16 kitchenPort = kitchen().serverPort();
        kitchen().close();
        if (leaving) {
            state->increaseLine(0);
            state->increaseLine(1);
            QTRY_VERIFY(!state->isSaving());
            state->backToMap();
        } else {
            state->sendOrder();
        }
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(itemLines(bar()), QStringList{"1x Pils vom Fass 0,5 l"});
        QCOMPARE(printedOnCart(), (QList<int>{before, before + 1}));
        MessageCenter &center = app().messages();
        QCOMPARE(center.title(), QStringLiteral("Küchenbon an Küche nicht gedruckt"));
        QCOMPARE(center.message(), QStringLiteral("Tisch 1: 1x Wiener Schnitzel vom Kalb\nBitte Drucker prüfen und erneut drucken."));
        QCOMPARE(center.actionLabel(), QStringLiteral("Erneut drucken"));
        QVERIFY(!center.autoCloseRunning());
        QVERIFY(!messages.join(" | ").contains("bitte erneut senden"));
        QVERIFY(!messages.contains("Küchen-/Thekenbon wird gedruckt..."));

        QCOMPARE(kitchen().start(kitchenPort), kitchenPort);
        env->clock().advanceMs(21000); // past the kitchen printer's pause
        OrderScreenState *again = nullptr;
        if (!sentAgain.isEmpty()) {
            again = open({});
            QTRY_VERIFY(!again->isLoadingCart() && again->hasLines());
        }
        if (sentAgain == "before") {
            again->sendOrder();
            QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
            QTRY_COMPARE(app().jobs().pending(), 0);
            QCOMPARE(itemLines(kitchen()), QStringList{"1x Wiener Schnitzel vom Kalb"});
            if (center.isToast())
                center.dismiss(); // the send's toast has had its time
            QCOMPARE(center.title(), QStringLiteral("Küchenbon an Küche nicht gedruckt"));
        }
        center.pressAction();
        QTRY_COMPARE(app().jobs().pending(), 0);
        QVERIFY2(messages.contains(sentAgain == "before" ? "Küchenbon (Tisch 1) nicht erneut gedruckt: die Positionen "
                                                           "sind bereits gedruckt, bezahlt oder entfernt"
                                                         : "Küchenbon wurde gedruckt"),
                 qPrintable(messages.join(" | ")));
        if (sentAgain == "after") {
            // The open screen still shows the unit as new; its send's save reads the cart first.
            QCOMPARE(again->cartItems()[0].printedUnits(), 0);
            again->sendOrder();
            QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
            QTRY_COMPARE(app().jobs().pending(), 0);
        }
        QCOMPARE(itemLines(kitchen()), QStringList{"1x Wiener Schnitzel vom Kalb"});
        QCOMPARE(bar().jobs().size(), 1);
        QCOMPARE(printedOnCart(), (QList<int>{before + 1, before + 1}));
    }

    // "Erneut drucken" and "Absenden" of the same seat at the same time, in both orders: the one
    // that comes second waits for the seat's print turn and finds the units printed, so the
    // kitchen gets one slip (the reprint claims its units on the cart before it prints).
    void reprintAndSendOfOneSeatPrintOnce_data() {
        QTest::addColumn<bool>("reprintFirst");
        QTest::newRow("send, then the reprint") << false;
        QTest::newRow("reprint, then the send") << true;
    }
    void reprintAndSendOfOneSeatPrintOnce() {
        QFETCH(bool, reprintFirst);
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10)});
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        const quint16 kitchenPort = kitchen().serverPort();
        kitchen().close();
        state->sendOrder();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        MessageCenter &center = app().messages();
        QCOMPARE(center.title(), QStringLiteral("Küchenbon an Küche nicht gedruckt"));
        QCOMPARE(kitchen().start(kitchenPort), kitchenPort);
        env->clock().advanceMs(21000); // past the kitchen printer's pause
        app().networkPrinting().transport().tcpSettleDelay = 1s; // each slip takes its time

        OrderScreenState *again = open({});
        QTRY_VERIFY(!again->isLoadingCart() && again->hasLines());
        // The second starts while the first one's slip is at the printer.
        if (reprintFirst) {
            center.pressAction();
            QTRY_VERIFY(!kitchen().jobs().isEmpty());
            again->sendOrder();
        } else {
            again->sendOrder();
            QTRY_VERIFY(!kitchen().jobs().isEmpty());
            center.pressAction();
        }
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QTRY_COMPARE_WITH_TIMEOUT(app().jobs().pending(), 0, 10000);
        QTest::qWait(300); // a second slip, were there one, would be on its way by now
        QCOMPARE(itemLines(kitchen()), QStringList{"1x Wiener Schnitzel vom Kalb"});
        QCOMPARE(printedOnCart(), QList<int>{1});
    }

    // The screen gone while its send's slips print: the bar's units still count as printed on the
    // seat's cart, and the kitchen's slip still stays on screen with its items.
    void screenGoneWhileItsSlipsPrint() {
        setPosSettings("printer-only", false);
        app().networkPrinting().transport().tcpSettleDelay = 1s; // the bar's slip takes its time
        QPointer<OrderScreenState> state = open({line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10),
                                                 line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20)});
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        kitchen().close();
        state->sendOrder();
        QTRY_VERIFY(!bar().jobs().isEmpty());
        delete state.data();
        QTRY_COMPARE_WITH_TIMEOUT(app().messages().title(), QStringLiteral("Küchenbon an Küche nicht gedruckt"), 5000);
        QCOMPARE(app().messages().message(),
                 QStringLiteral("Tisch 1: 1x Wiener Schnitzel vom Kalb\nBitte Drucker prüfen und erneut drucken."));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(printedOnCart(), (QList<int>{0, 1}));
        QCOMPARE(itemLines(bar()), QStringList{"1x Pils vom Fass 0,5 l"});
    }

    // A reprint that cannot read the table's cart prints nothing (the units may have printed
    // since) and the message stays, saying so; read again, it prints.
    void reprintWithTheCartUnreadable() {
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 2, 10)});
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        const quint16 kitchenPort = kitchen().serverPort();
        kitchen().close();
        state->sendOrder();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(kitchen().start(kitchenPort), kitchenPort);
        MessageCenter &center = app().messages();
        backend().setFault(cartPath, {500, 0, false, "{}"}, "GET");
        center.pressAction();
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(center.title(), QStringLiteral("Küchenbon an Küche nicht gedruckt"));
        QCOMPARE(center.message(), QStringLiteral("Tisch 1: 2x Wiener Schnitzel vom Kalb\nDer Warenkorb des Tisches konnte "
                                                  "nicht gelesen werden – bitte Verbindung prüfen und erneut drucken."));
        QVERIFY(kitchen().jobs().isEmpty());

        backend().clearFault(cartPath);
        center.pressAction();
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(itemLines(kitchen()), QStringList{"2x Wiener Schnitzel vom Kalb"});
        QCOMPARE(printedOnCart(), QList<int>{2});
    }

    // Settings that cannot be read say nothing of the branch's printers: the send counts as a
    // failed print and marks nothing.
    void unreadableSettingsMarkNothing() {
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20)});
        QTRY_VERIFY(!state->isLoadingCart());
        backend().setFault("/api/pos/settings", {500, 0, false, "{}"});
        state->sendOrder();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QVERIFY2(messages.contains("Druck fehlgeschlagen – bitte erneut senden"), qPrintable(messages.join(" | ")));
        QCOMPARE(puts().size(), 1);
        QVERIFY(itemLines(bar()).isEmpty());
    }

    // One of three printed 20 % units removed, then a send: a "checkout" save, one STORNO slip at
    // the bar with one unit, no kitchen or bar order slip.
    void onlyCancellationsPrintStorno() {
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 3, 20, 3)});
        QTRY_VERIFY(!state->isLoadingCart());
        state->removeLine(0);
        QTRY_VERIFY(!state->isSaving());
        state->sendOrder();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QTRY_COMPARE(itemLines(bar()), (QStringList{"STORNO", "1x Pils vom Fass 0,5 l"}));
        QVERIFY(itemLines(kitchen()).isEmpty());
        QCOMPARE(puts().last().value("status").toString(), QString("checkout"));
    }

    // STORNO slips of removed printed units, printed while the screen stays: two removals make two
    // lines on one slip; a kitchen cancellation without a kitchen printer prints nothing; a slip
    // the printer refuses shows the snack bar; the entries are gone in every case.
    void pendingCancellationSlips_data() {
        QTest::addColumn<QString>("productId");
        QTest::addColumn<bool>("withKitchen");
        QTest::addColumn<bool>("barRefuses");
        QTest::addColumn<QStringList>("barLines");
        QTest::addColumn<bool>("snackBar");
        QTest::newRow("two removals") << "p-pils" << true << false
                                      << QStringList{"STORNO", "1x Pils vom Fass 0,5 l", "1x Pils vom Fass 0,5 l"} << false;
        QTest::newRow("kitchen without a printer") << "p-schnitzel" << false << false << QStringList{} << false;
        QTest::newRow("bar refuses") << "p-pils" << true << true << QStringList{} << true;
    }
    void pendingCancellationSlips() {
        QFETCH(QString, productId);
        QFETCH(bool, withKitchen);
        QFETCH(bool, barRefuses);
        QFETCH(QStringList, barLines);
        QFETCH(bool, snackBar);
        setPosSettings("printer-only", false, withKitchen, true);
        const double tax = productId == "p-pils" ? 20 : 10;
        OrderScreenState *state = open({line(productId, productId == "p-pils" ? "Pils vom Fass 0,5 l" : "Wiener Schnitzel vom Kalb",
                                             4.8, 3, tax, 3)});
        QTRY_VERIFY(!state->isLoadingCart());
        state->removeLine(0);
        state->removeLine(0);
        QTRY_VERIFY(!state->isSaving());
        QCOMPARE(state->pendingCancellations().size(), 2);
        if (barRefuses)
            bar().close();
        state->printPendingCancellations();
        QTRY_COMPARE(app().jobs().pending(), 0);
        QVERIFY(state->pendingCancellations().isEmpty());
        QCOMPARE(itemLines(bar()), barLines);
        QVERIFY(itemLines(kitchen()).isEmpty());
        QCOMPARE(messages.contains("Storno-Druck fehlgeschlagen – bitte Küche informieren"), snackBar);
    }

    // Nothing unprinted and nothing pending: no "checkout" save, straight back to the map.
    void nothingToSendLeaves() {
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 2)});
        QTRY_VERIFY(!state->isLoadingCart());
        state->sendOrder();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QVERIFY(puts().isEmpty());
        QVERIFY(itemLines(bar()).isEmpty());
    }

    // "Stornieren" confirmed: the seat is cleared, then the STORNO slip of the printed units, the
    // map. A refused clearing prints nothing and keeps everything.
    void fullCancellation_data() {
        QTest::addColumn<bool>("clearFails");
        QTest::newRow("cleared") << false;
        QTest::newRow("clearing refused") << true;
    }
    void fullCancellation() {
        QFETCH(bool, clearFails);
        setPosSettings("printer-only", false, false, true); // the bar prints for the kitchen too
        OrderScreenState *state = open({line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 2, 10, 1),
                                        line("p-espresso", "Espresso", 2.6, 1, 19)});
        QTRY_VERIFY(!state->isLoadingCart());
        if (clearFails)
            backend().setFault("/api/pos/cart/clear-seat", {500, 0, false, "{}"});
        state->clearCart();
        QTRY_VERIFY(app().dialogs().top<ConfirmDialogState>());
        QCOMPARE(app().dialogs().top<ConfirmDialogState>()->title(), QString("Warenkorb löschen?"));
        app().dialogs().top<ConfirmDialogState>()->confirm();
        if (clearFails) {
            QTRY_VERIFY(messages.join(" | ").contains("Fehler beim Stornieren: "));
            QCOMPARE(state->cartItems().size(), 2);
            QCOMPARE(location(), RoutePaths::order("mitte", "t1"));
            QTest::qWait(200);
            QVERIFY(bar().jobs().isEmpty());
            return;
        }
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QTRY_COMPARE(itemLines(bar()), (QStringList{"STORNO", "1x Wiener Schnitzel vom Kalb"}));
    }

    // A device that locks after each order: staff selection, the map entry kept.
    void lockAfterOrderGoesToStaffSelection() {
        setPosSettings("monitor-only", true);
        await(app().deviceLockAfterCheckout().setLockAfterCheckout(true));
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20)});
        QTRY_VERIFY(!state->isLoadingCart());
        LogCapture log;
        state->sendOrder();
        // This router keeps the session it was made with (the app builds a new one when the staff
        // choice is cleared), so the way out shows as the location asked for.
        QTRY_VERIFY(log.contains("ROUTER: Redirect check - target: "));
        const QStringList checks = log.lines().filter(QStringLiteral("ROUTER: Redirect check - target: "));
        QVERIFY2(checks.first().contains("target: /select-staff,"), qPrintable(checks.first()));
        QVERIFY(!app().authState().value().data->selectedStaffId);
    }

    // Back with unprinted units in printer mode: the slips, the plain save, then the marking,
    // after the screen has gone.
    void leavingPrintsBesideItsSaveThenMarks() {
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20, 1)});
        QTRY_VERIFY(!state->isLoadingCart());
        state->increaseLine(0);
        QTRY_VERIFY(!state->isSaving());
        state->backToMap();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(itemLines(bar()), QStringList{"1x Pils vom Fass 0,5 l"});
        const QList<QJsonObject> bodies = puts();
        QCOMPARE(bodies.size(), 3); // the plus, the way back's save, the marking
        QVERIFY(!bodies[1].contains("status"));
        QCOMPARE(bodies[2].value("items")[0]["printedQuantity"].toInt(), 2);
    }

    // While a send runs, picks, plus, minus and back do nothing.
    void editsWaitForTheSend() {
        setPosSettings("printer-only", false);
        bar().setStalled(true);
        // The system still takes a slip this small from a printer that reads nothing; the pause
        // before the connection closes is what keeps the send running while the edits are tried
        // (10 ms was over before the test looked, on a slow machine).
        app().networkPrinting().transport().tcpSettleDelay = 3s;
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20)});
        QTRY_VERIFY(!state->isLoadingCart());
        state->sendOrder();
        QTRY_VERIFY(!state->isSaving());
        state->increaseLine(0);
        state->removeLine(0);
        state->catalogue()->tapProduct("p-espresso");
        state->backToMap();
        QCOMPARE(state->cartItems().size(), 1);
        QCOMPARE(state->cartItems()[0].quantity, 1);
        QCOMPARE(location(), RoutePaths::order("mitte", "t1"));
        QVERIFY(state->isSending());
        bar().setStalled(false);
        bar().close();
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/map/mitte"), 20000);
    }

    // A guest orders through the QR page while the send's slips print, after its "checkout" save:
    // the save of the printed marks keeps the guest's line, unprinted, whether or not the screen
    // polls (a polling screen holds its sync for seconds after each save).
    void guestLineDuringTheSendKept_data() {
        QTest::addColumn<bool>("polling");
        QTest::newRow("alone at the table") << false;
        QTest::newRow("polling") << true;
    }
    void guestLineDuringTheSendKept() {
        QFETCH(bool, polling);
        backend().state().insert("tablesTakeQrOrders", polling);
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20)});
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_COMPARE(state->isPolling(), polling);
        auto ordered = std::make_shared<bool>(false);
        // The send reads the POS settings for its slips after its save.
        connect(&backend(), &FakeBackend::requestReceived, this, [this, ordered](const FakeRequest &request) {
            if (*ordered || request.path != QStringLiteral("/api/pos/settings") || puts().isEmpty())
                return;
            *ordered = true;
            QJsonArray carts = backend().state().value("carts").toArray();
            for (qsizetype i = 0; i < carts.size(); ++i) {
                QJsonObject cart = carts.at(i).toObject();
                if (cart.value("id").toString() != QStringLiteral("cart-t1"))
                    continue;
                QJsonArray items = cart.value("items").toArray();
                QJsonObject cola = line("p-cola", "Cola 0,33 l", 3.6, 2, 20);
                cola.insert("orderedViaQR", true);
                cola.insert("addedAt", "2026-12-14T18:05:00.000Z");
                items.append(cola);
                cart.insert("items", items);
                carts.replace(i, cart);
            }
            backend().state().insert("carts", carts);
        });
        state->sendOrder();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QVERIFY(*ordered);
        QCOMPARE(itemLines(bar()), QStringList{"1x Pils vom Fass 0,5 l"});
        QCOMPARE(storedLines(), (QStringList{"p-pils x1 printed 1", "p-cola x2 printed 0 qr"}));
    }

    // The send's "checkout" save held on the network past the till's limit (a proxy) lands after
    // the send made again has printed the bar's slip and counted it printed, and writes the marks
    // away. Once such a save can no longer arrive, the till reads the seat's cart again and writes
    // them back: the next send prints no second slip.
    void lateSaveDoesNotUndoThePrintedMarks() {
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        FakeTimerSource *timers = fake.get();
        app().useTimers(std::move(fake));
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20)});
        QTRY_VERIFY(!state->isLoadingCart());
        app().cartService().setRequestLimit(300ms);
        backend().setFault(cartPath, FakeFault::heldUntilActedOn(), "PUT");
        state->sendOrder();
        QTRY_VERIFY(hasShown("Fehler beim Senden: Keine eindeutige Antwort vom Server. Es wurde kein Bon gedruckt, "
                             "der Warenkorb bleibt, wie er ist – bitte erneut senden."));
        backend().clearFault(cartPath);
        state->sendOrder();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(itemLines(bar()), QStringList{"1x Pils vom Fass 0,5 l"});
        QCOMPARE(printedOnCart(), QList<int>{1});

        backend().actOnHeld();
        QCOMPARE(printedOnCart(), QList<int>{0});
        timers->advance(2 * 300ms + RecheckTimers::margin - 100ms);
        QTest::qWait(100);
        QCOMPARE(printedOnCart(), QList<int>{0}); // such a save could still be on its way
        timers->advance(200ms);
        QTRY_COMPARE(printedOnCart(), QList<int>{1});
        QTRY_COMPARE(app().jobs().pending(), 0);

        OrderScreenState *again = open({});
        QTRY_VERIFY(!again->isLoadingCart() && again->hasLines());
        const qsizetype barJobs = bar().jobs().size(); // moving time on printed the due pre-orders
        again->sendOrder();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(bar().jobs().size(), barJobs);
        QCOMPARE(itemLines(bar()).count("1x Pils vom Fass 0,5 l"), 1);
    }

    // A save the server redirects elsewhere (a proxy, an old address) is refused, never followed:
    // staff read why in German, nothing printed and the lines as they were; the log keeps the
    // status.
    void redirectedSendSaysSo_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("307") << 307;
        QTest::newRow("308") << 308;
    }
    void redirectedSendSaysSo() {
        QFETCH(int, status);
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20)});
        QTRY_VERIFY(!state->isLoadingCart());
        backend().setFault(cartPath, FakeFault::answering(status), "PUT");
        LogCapture log;
        state->sendOrder();
        QTRY_VERIFY(!state->isSending());
        QTRY_VERIFY(hasShown("Fehler beim Senden: Der Server hat die Anfrage an eine andere Adresse umgeleitet; es "
                             "wurde kein Bon gedruckt. Bitte die Serveradresse prüfen."));
        QVERIFY(log.contains(QStringLiteral("Error sending to kitchen: Failed to update cart: %1").arg(status)));
        QVERIFY(itemLines(bar()).isEmpty());
        QCOMPARE(state->cartItems().size(), 1);
        QCOMPARE(state->cartItems()[0].printedQuantity.value_or(0), 0);
        QCOMPARE(location(), RoutePaths::order("mitte", "t1"));
    }

    // The table was paid or cleared on another till: "Absenden" says so in German, prints nothing
    // and shows the seat as it now stands.
    void cartGoneOnTheSend() {
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20)});
        QTRY_VERIFY(!state->isLoadingCart());
        backend().state().insert("carts", QJsonArray()); // closed on another till
        state->sendOrder();
        QTRY_VERIFY(!state->isSending());
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_VERIFY(hasShown("Der Warenkorb dieses Tisches ist nicht mehr offen (bezahlt, geleert oder umgebucht). "
                             "Er wurde neu geladen."));
        QVERIFY2(!messages.join(" | ").contains("Fehler"), qPrintable(messages.join(" | ")));
        QCOMPARE(state->cartItemCount(), 0);
        QVERIFY(itemLines(bar()).isEmpty());
        QCOMPARE(location(), RoutePaths::order("mitte", "t1"));
    }

    // A backend that takes the "checkout" save and never answers: "Zurück" meanwhile says why it
    // waits; the send ends at the cart requests' limit with the message, nothing printed or
    // marked, the lines as they were, and then "Zurück" leaves the seat.
    void silentBackendEndsTheSend() {
        setPosSettings("printer-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20)});
        QTRY_VERIFY(!state->isLoadingCart());
        app().cartService().setRequestLimit(300ms);
        backend().setFault(cartPath, FakeFault::silentAfterActing(), "PUT");
        state->sendOrder();
        QVERIFY(state->isSending());
        state->backButton();
        QCOMPARE(app().messages().message(), QStringLiteral("Die Bestellung wird noch gesendet – bitte warten."));

        QTRY_VERIFY(hasShown("Fehler beim Senden: Keine eindeutige Antwort vom Server. Es wurde kein Bon gedruckt, "
                             "der Warenkorb bleibt, wie er ist – bitte erneut senden."));
        QVERIFY(!state->isSending());
        QVERIFY(state->canSend());
        QCOMPARE(location(), RoutePaths::order("mitte", "t1"));
        QCOMPARE(state->cartItems().size(), 1);
        QCOMPARE(state->cartItems()[0].quantity, 2);
        QCOMPARE(state->cartItems()[0].printedQuantity.value_or(0), 0);
        QVERIFY(itemLines(bar()).isEmpty());
        QCOMPARE(puts().size(), 1);

        state->backButton();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QCOMPARE(puts().size(), 1);
    }
};

} // namespace tst_order_send

QTEST_MAIN(tst_order_send::TestOrderSend)
#include "tst_order_send.moc"
