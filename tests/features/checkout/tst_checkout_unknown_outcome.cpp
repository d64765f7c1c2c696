// The checkout after a booking whose reply did not prove its outcome (a lost connection, a cut
// or unreadable reply, a 5xx, a time-out): the request went out once, the seat's cart is
// reloaded before anything else is booked, and staff read what happened, what the reload found
// and what to check. A held card charge is never booked again before that reload.
#include "core/dialogs/dialog_service.h"
#include "core/error/message_center.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "core/services/order_service.h"
#include "core/services/printer_preference_keys.h"
#include "core/utils/job_runner.h"
#include "core/utils/preferences_store.h"
#include "demo_routes.h"
#include "fake_printer.h"
#include "fake_timer_source.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/recheck_timers.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_late_landing.h"
#include "features/checkout/checkout_payment_rules.h"
#include "features/checkout/checkout_screen_state.h"
#include "scripted_zvt_terminal.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "test_env.h"

#include <QJsonArray>
#include <QTest>

namespace tst_checkout_unknown_outcome {

using namespace std::chrono_literals;

namespace {
const QString checkoutPath = QStringLiteral("/api/cart/checkout");
const QString cartPath = QStringLiteral("/api/pos/cart");
const QString booked = QStringLiteral("Geprüft: Die Zahlung wurde gebucht (Rechnung RE-");
// After "Geprüft um <time of the read> Uhr: ".
const QString notBooked = QStringLiteral("Die Zahlung ist noch nicht gebucht, die Positionen sind am Tisch weiter offen.");

const QString redeemPath = QStringLiteral("/api/pos/voucher/redeem");
const QString waitText = QStringLiteral("prüft die Kasse, ob der Server sie noch gebucht hat, und zeigt hier das Ergebnis.");

// A request the backend never acts on, and whose reply never comes.
FakeFault lostOnTheWay() {
    FakeFault fault;
    fault.status = 504; // not acted on: the route never runs
    fault.noReply = true;
    return fault;
}

// A gateway's page for a request the backend never saw.
FakeFault gatewayPageWithoutActing() {
    FakeFault fault = FakeFault::gatewayPageAfterActing();
    fault.actFirst = false;
    return fault;
}
} // namespace

class TestCheckoutUnknownOutcome : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    FakeTimerSource *timers = nullptr;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<CheckoutScreenState> state;
    std::unique_ptr<FakePrinter> receiptPrinter;

    PreferencesStore &prefs() { return env->services().preferences(); }
    FakeBackend &backend() { return env->backend(); }
    QString toast() { return env->services().messages().message(); }
    int checkouts() { return backend().requestsTo(checkoutPath).size(); }
    // Reads of the seat's cart after the first checkout request.
    int cartReloads() {
        int reloads = 0;
        bool afterCheckout = false;
        for (const FakeRequest &request : backend().requests()) {
            afterCheckout = afterCheckout || request.path == checkoutPath;
            reloads += afterCheckout && request.method == "GET" && request.path == cartPath;
        }
        return reloads;
    }

    void addCart(const QString &seat, int quantity) {
        QJsonArray carts = backend().state().value("carts").toArray();
        const QJsonObject line{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"},
                               {"quantity", quantity}, {"price", 4.8}, {"tax", 20}};
        carts.append(QJsonObject{{"id", "cart-" + seat}, {"seatId", "/seat/" + seat}, {"branchId", "/branch/mitte"},
                                 {"status", "checkout"}, {"createdAt", "2026-12-14T17:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T17:00:00.000Z"}, {"items", QJsonArray{line}}});
        backend().state().insert("carts", carts);
    }
    // One unit of the seat's Pils parked by the split bill.
    void parkOneUnit() {
        QVERIFY(prefs().setString("split_cart_mitte_t1",
                                  "{\"cartId\":\"cart-t1\",\"items\":[{\"productId\":\"p-pils\",\"name\":\"Pils\","
                                  "\"quantity\":1,\"price\":4.8,\"tax\":20}]}"));
    }
    // Units of the Pils still open in the backend's cart of table 1.
    int openUnits() {
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["id"].toString() == QStringLiteral("cart-t1"))
                return cart["items"].toArray().first()["quantity"].toInt();
        }
        return 0;
    }

    // Invoices the backend made for table 1 in this test.
    int invoicesOfT1() {
        int count = 0;
        for (const QJsonValue &order : backend().state().value("orders").toArray())
            count += order["cartId"].toString() == QStringLiteral("cart-t1");
        return count;
    }
    QString messageShown() { return env->services().messages().message(); }
    // The newest invoice of table 1 as staff read it ("RE-1002").
    QString newestInvoiceOfT1() {
        for (const QJsonValue &order : backend().state().value("orders").toArray()) {
            if (order["cartId"].toString() == QStringLiteral("cart-t1"))
                return order["invoicePrefix"].toString() + order["invoiceNumber"].toString();
        }
        return {};
    }
    // The question before the seat is booked again after its last booking was found not made.
    ConfirmDialogState *bookAgainQuestion() {
        ConfirmDialogState *question = nullptr;
        [&] { QTRY_VERIFY((question = env->services().dialogs().top<ConfirmDialogState>()) != nullptr); }();
        return question;
    }
    // A tap that books again once staff say they checked.
    void payAgainChecked(CheckoutScreenState *checkout) {
        checkout->processPayment("print");
        if (ConfirmDialogState *question = bookAgainQuestion())
            question->confirm();
    }

    CheckoutScreenState *open(const QString &seat, bool split = false) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", seat, split));
        state = std::make_unique<CheckoutScreenState>();
        state->setPage(router->currentPage());
        state->bind(env->services());
        [&] { QTRY_VERIFY(state->contentView() != "loading"); }();
        return state.get();
    }
    void payInTwoParts(CheckoutScreenState *checkout) {
        const PaymentMethod cash = checkout->paymentMethods().first();
        checkout->setSplitPayment(true, {{cash, 4.8}, {cash, 4.8}});
        QVERIFY(checkout->paymentActionsEnabled());
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        env->services().useTimers(std::move(fake));
        // Room for a loaded machine; the time-out row shortens it.
        env->services().orderService().setCheckoutLimit(10s);
        // The branch's receipt printer, where a found booking's receipt is reprinted.
        receiptPrinter = std::make_unique<FakePrinter>();
        const quint16 port = receiptPrinter->start();
        QJsonArray branches = backend().state().value("branches").toArray();
        QJsonObject mitte = branches.first().toObject();
        mitte.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", port}, {"model", "tm-m30"}});
        branches.replace(0, mitte);
        backend().state().insert("branches", branches);
    }
    void cleanup() {
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        state.reset();
        router.reset();
        env.reset();
        receiptPrinter.reset();
    }

    // The backend booked; its reply was lost or spoilt on the way. The booking is found and
    // finished as its reply would have finished it, with one message and no error beside it.
    void aBookingThatWentThroughEndsAsBooked_data() {
        QTest::addColumn<FakeFault>("fault");
        QTest::addColumn<bool>("splitPayment");
        FakeFault plainOk = FakeFault::answering(200, "OK");
        plainOk.contentType = "text/plain";
        plainOk.actFirst = true;
        QTest::newRow("connection dropped") << FakeFault::droppedAfterActing() << false;
        QTest::newRow("body cut") << FakeFault::bodyCutAfterActing() << false;
        QTest::newRow("gateway page") << FakeFault::gatewayPageAfterActing() << false;
        QTest::newRow("5xx with the backend's words")
            << FakeFault::errorAfterActing(500, "Beleg-Drucker der Zentrale offline") << false;
        QTest::newRow("not the JSON expected") << plainOk << false;
        QTest::newRow("time-out") << FakeFault::silentAfterActing() << false;
        QTest::newRow("split payment, connection dropped") << FakeFault::droppedAfterActing() << true;
    }
    void aBookingThatWentThroughEndsAsBooked() {
        QFETCH(FakeFault, fault);
        QFETCH(bool, splitPayment);
        addCart("t1", 2);
        QVERIFY(prefs().setString("cart_mitte_t1", "{}"));
        backend().setFault(checkoutPath, fault);
        if (fault.noReply)
            env->services().orderService().setCheckoutLimit(400ms);
        CheckoutScreenState *checkout = open("t1");
        if (splitPayment)
            payInTwoParts(checkout);
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(checkouts(), 1);
        QCOMPARE(cartReloads(), 1);
        const QString text = toast();
        const QString invoice = backend().state().value("orders").toArray().first()["invoiceNumber"].toString();
        QCOMPARE(text, "Geprüft: Die Zahlung wurde gebucht (Rechnung RE-" + invoice + "), obwohl ihre Antwort ausblieb.");
        // The receipt as the order history reprints it.
        QTRY_VERIFY(!receiptPrinter->jobs().isEmpty());
        QVERIFY(!prefs().contains("cart_mitte_t1"));
        QVERIFY(!checkout->bookingUncertain());
        timers->advance(1s);
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
        QCOMPARE(checkouts(), 1);
    }

    // A cash booking found after its reply was lost opens the drawer, as its reply would have.
    void aCashBookingFoundOpensTheDrawer_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("kicked");
        QTest::newRow("cash") << "pm-bar" << true;
        QTest::newRow("card, booked by hand") << "pm-ec-manuell" << false;
    }
    void aCashBookingFoundOpensTheDrawer() {
        QFETCH(QString, method);
        QFETCH(bool, kicked);
        FakePrinter drawerPrinter;
        const quint16 port = drawerPrinter.start();
        QVERIFY(port != 0);
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::cashDrawerEnabled, true));
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::useBackendPrinterSettings, false));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerConnectionType, "network"));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerIp, "127.0.0.1"));
        QVERIFY(prefs().setInt(PrinterPreferenceKeys::printerPort, port));
        addCart("t1", 2);
        backend().setFault(checkoutPath, FakeFault::droppedAfterActing());
        CheckoutScreenState *checkout = open("t1");
        checkout->selectPaymentMethod(method);
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        // The receipt may follow on the same printer; the kick comes first.
        const QByteArray kick = QByteArray::fromHex("1b700019fa");
        QCOMPARE(!drawerPrinter.jobs().isEmpty() && drawerPrinter.jobs().first() == kick, kicked);
        QCOMPARE(checkouts(), 1);
    }

    // The backend never saw the booking: staff read what happened and that the booking is not
    // visible yet; after the wait the till reads again by itself, finds the lines open, and only
    // staff's next tap books, once.
    void aBookingThatDidNotGoThroughCanBeTriedAgain_data() {
        QTest::addColumn<bool>("splitPayment");
        QTest::newRow("whole bill") << false;
        QTest::newRow("split payment") << true;
    }
    void aBookingThatDidNotGoThroughCanBeTriedAgain() {
        QFETCH(bool, splitPayment);
        addCart("t1", 2);
        backend().setFault(checkoutPath, gatewayPageWithoutActing());
        CheckoutScreenState *checkout = open("t1");
        if (splitPayment)
            payInTwoParts(checkout);
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        // One instruction: what happened, that the till waits, and when it looks again.
        QVERIFY2(toast().startsWith("Zahlung wird noch geprüft – bitte warten.\n"
                                    "Fehler beim Abschließen: Der Server hat mit einem Fehler geantwortet.\nUm "),
                 qPrintable(toast()));
        QVERIFY2(toast().endsWith(waitText), qPrintable(toast()));
        QVERIFY2(!toast().contains(CheckoutPayment::timeoutNote), qPrintable(toast()));
        QVERIFY(checkout->bookingUncertain());
        timers->advance(25s); // twice the limit and the margin
        QTRY_VERIFY(!checkout->bookingUncertain());
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY2(toast().contains(notBooked), qPrintable(toast()));
        QVERIFY(!checkout->checkoutSuccess());
        QCOMPARE(checkout->cart()->id, QStringLiteral("cart-t1"));
        QCOMPARE(cartReloads(), 2);
        QCOMPARE(checkouts(), 1);

        backend().clearFault(checkoutPath);
        payAgainChecked(checkout);
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(checkouts(), 2);
        QCOMPARE(backend().requestsTo(checkoutPath).last().jsonObject().contains("paymentSplits"), splitPayment);
    }

    // A part of the bill: the seat's cart, read just before the booking, is compared unit by unit.
    void aPartOfTheBillIsComparedUnitByUnit_data() {
        QTest::addColumn<FakeFault>("fault");
        QTest::addColumn<bool>("wentThrough");
        QTest::newRow("booked, then dropped") << FakeFault::droppedAfterActing() << true;
        QTest::newRow("never booked") << gatewayPageWithoutActing() << false;
    }
    void aPartOfTheBillIsComparedUnitByUnit() {
        QFETCH(FakeFault, fault);
        QFETCH(bool, wentThrough);
        addCart("t1", 3);
        parkOneUnit();
        backend().setFault(checkoutPath, fault);
        CheckoutScreenState *checkout = open("t1", true);
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        if (!wentThrough) {
            timers->advance(25s); // the wait for a late booking
            QTRY_VERIFY(!checkout->bookingUncertain());
            QTRY_VERIFY(!checkout->isProcessing());
        }
        QCOMPARE(checkouts(), 1);
        QCOMPARE(openUnits(), wentThrough ? 2 : 3);
        QCOMPARE(checkout->checkoutSuccess(), wentThrough);
        QVERIFY2(toast().contains(wentThrough ? booked : notBooked), qPrintable(toast()));
        if (!wentThrough) {
            // The part stays on the screen and can be paid.
            QCOMPARE(checkout->cart()->items.size(), 1);
            backend().clearFault(checkoutPath);
            payAgainChecked(checkout);
            QTRY_VERIFY(checkout->checkoutSuccess());
            QCOMPARE(openUnits(), 2);
        }
    }

    // A card charged, its booking's outcome unknown: the output buttons reload and book nothing
    // until the reload has shown that the booking does not exist; then only the booking repeats.
    void aHeldCardChargeWaitsForTheReload() {
        ScriptedZvtTerminal terminal;
        QVERIFY(terminal.start() != 0);
        setZvtSettings(backend(), "default",
                       QJsonObject{{"isActive", true}, {"host", "127.0.0.1"}, {"port", int(terminal.serverPort())},
                                   {"password", "482916"}});
        addCart("t1", 2);
        backend().setFault(checkoutPath, gatewayPageWithoutActing());
        CheckoutScreenState *checkout = open("t1");
        backend().setFault(cartPath, FakeFault::answering(503), "GET"); // from here on: reloads fail
        checkout->selectPaymentMethod("pm-karte");
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->cardChargeHeld());
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY2(toast().contains("\nDer Warenkorb des Tisches konnte nicht gelesen werden. Um "), qPrintable(toast()));
        QVERIFY(checkout->bookingUncertain());
        QCOMPARE(checkouts(), 1);
        // The till looks again by itself only after its pause, not at once and over and over.
        timers->advance(14s);
        QTest::qWait(300); // a look begun would have reached the backend
        QCOMPARE(cartReloads(), 1);

        // The next tap looks again and books nothing.
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        QCOMPARE(cartReloads(), 2);
        QCOMPARE(checkouts(), 1);
        QVERIFY(checkout->bookingUncertain());

        // The reload works after the wait: the lines are open, the charge still held.
        backend().clearFault(cartPath);
        timers->advance(20s);
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->bookingUncertain());
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY2(toast().contains(notBooked), qPrintable(toast()));
        QVERIFY(checkout->cardChargeHeld());
        QCOMPARE(checkouts(), 1);

        // Now the booking repeats, with the same charge and no second sale.
        backend().clearFault(checkoutPath);
        payAgainChecked(checkout);
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(checkouts(), 2);
        QCOMPARE(terminal.receivedCommands().count(QStringLiteral("06 01")), 1);
        QVERIFY(!checkout->cardChargeHeld());
    }

    // The booking of a card charge went through: the reload shows it, the charge is released.
    void aHeldCardChargeFoundBookedIsReleased() {
        ScriptedZvtTerminal terminal;
        QVERIFY(terminal.start() != 0);
        setZvtSettings(backend(), "default",
                       QJsonObject{{"isActive", true}, {"host", "127.0.0.1"}, {"port", int(terminal.serverPort())},
                                   {"password", "482916"}});
        addCart("t1", 2);
        backend().setFault(checkoutPath, FakeFault::bodyCutAfterActing());
        CheckoutScreenState *checkout = open("t1");
        checkout->selectPaymentMethod("pm-karte");
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        QVERIFY(!checkout->cardChargeHeld());
        QVERIFY2(toast().contains(booked), qPrintable(toast()));
        QCOMPARE(checkouts(), 1);
        QCOMPARE(terminal.receivedCommands().count(QStringLiteral("06 01")), 1);
    }


    // The backend books the request after the till stopped waiting. Until a read made one more
    // limit after the time-out, a tap only reads again: staff are told to wait, and the retry
    // finds the late booking instead of booking a second time.
    void aLateBookingIsFoundNotBookedTwice_data() {
        QTest::addColumn<bool>("splitPart");
        QTest::newRow("whole bill") << false;
        QTest::newRow("split part") << true;
    }
    void aLateBookingIsFoundNotBookedTwice() {
        QFETCH(bool, splitPart);
        addCart("t1", 3);
        if (splitPart)
            parkOneUnit();
        env->services().orderService().setCheckoutLimit(300ms);
        backend().setFault(checkoutPath, FakeFault::actingLate(900));
        CheckoutScreenState *checkout = open("t1", splitPart);
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY2(toast().contains(waitText), qPrintable(toast()));
        QVERIFY(checkout->bookingUncertain());

        // Staff try again at once: nothing is booked, the wait is said again.
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY2(toast().contains(waitText), qPrintable(toast()));
        QCOMPARE(checkouts(), 1);

        // The backend books late; the next tap finds it and finishes it.
        QTRY_COMPARE(invoicesOfT1(), 1);
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->bookingUncertain());
        QTRY_VERIFY(messageShown().startsWith("Geprüft: Die Zahlung wurde gebucht (Rechnung RE-"));
        QVERIFY2(!messageShown().contains("Fehler beim Abschließen"), qPrintable(messageShown()));
        QCOMPARE(checkouts(), 1);
        QCOMPARE(invoicesOfT1(), 1);
        if (splitPart)
            QCOMPARE(openUnits(), 2);
    }

    // A part the backend holds beyond the re-read time (scaled: a limit of 300 ms puts the re-read
    // at 5.6 s): a tap just before it only reads. After "noch nicht gebucht" the next tap asks
    // first, and "Abbrechen" books nothing. Booked again, the message gives way; at 120 s after the
    // first send the till looks once for a late invoice of the first request and names it beside
    // the one booked again. The till's own invoices, an equal part paid after, are never named.
    void aPartBookedLateBesideItsRetryIsTold_data() {
        QTest::addColumn<bool>("landsLate");
        QTest::newRow("held part booked after the retry") << true;
        QTest::newRow("held part never booked") << false;
    }
    void aPartBookedLateBesideItsRetryIsTold() {
        QFETCH(bool, landsLate);
        MessageCenter &messages = env->services().messages();
        DialogService &dialogs = env->services().dialogs();
        addCart("t1", 3);
        parkOneUnit();
        env->services().orderService().setCheckoutLimit(300ms);
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        CheckoutScreenState *checkout = open("t1", true);
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->bookingUncertain());
        QTRY_VERIFY(!checkout->isProcessing());

        timers->advance(5500ms); // "64 s": before the re-read time, a tap only reads
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY(checkout->bookingUncertain());
        QVERIFY2(toast().contains(waitText), qPrintable(toast()));
        QVERIFY(!dialogs.top());
        QCOMPARE(checkouts(), 1);

        timers->advance(200ms); // the re-read time
        QTRY_VERIFY(!checkout->bookingUncertain());
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY2(toast().contains(notBooked), qPrintable(toast()));
        backend().clearFault(checkoutPath); // the first request stays held

        checkout->processPayment("print");
        ConfirmDialogState *question = bookAgainQuestion();
        QCOMPARE(question->confirmLabel(), QStringLiteral("Geprüft, erneut buchen"));
        QCOMPARE(question->cancelLabel(), QStringLiteral("Abbrechen"));
        QVERIFY2(question->text().contains("verspätet"), qPrintable(question->text()));
        checkout->processPayment("print"); // a second tap asks nothing more
        QCOMPARE(dialogs.openDialogs().size(), 1);
        question->cancel();
        QTRY_VERIFY(!dialogs.top());
        QTest::qWait(200); // a booking begun would have reached the backend
        QCOMPARE(checkouts(), 1);
        QVERIFY(!checkout->isProcessing());

        payAgainChecked(checkout);
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(checkouts(), 2);
        const QString again = newestInvoiceOfT1();
        QTRY_VERIFY2(messageShown().startsWith("Gebucht: Die erneute Zahlung ist gebucht (Rechnung " + again + ")."),
                     qPrintable(messageShown()));
        if (landsLate) {
            backend().actOnHeld();
            QTRY_COMPARE(invoicesOfT1(), 2);
        }
        const QString late = landsLate ? newestInvoiceOfT1() : QString();

        // An equal part, booked by this till itself.
        parkOneUnit();
        checkout = open("t1", true);
        checkout->processPayment("print");
        QVERIFY(!dialogs.top());
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(checkouts(), 3);
        const QString equal = newestInvoiceOfT1();
        QCOMPARE(invoicesOfT1(), landsLate ? 3 : 2);

        messages.clear();
        timers->advance(120s);
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        const QString text = messageShown();
        if (landsLate) {
            QVERIFY2(text.startsWith("Möglicherweise doppelt gebucht"), qPrintable(text));
            QVERIFY2(text.contains("\nErneut gebucht: " + again + " um "), qPrintable(text));
            QVERIFY2(text.contains("\nVerspätet gebucht: " + late + " um "), qPrintable(text));
            QVERIFY2(text.contains(" Uhr: 1× Pils vom Fass 0,5 l (€4,80)"), qPrintable(text));
            QVERIFY2(text.contains("zweimal gebucht"), qPrintable(text));
            QVERIFY2(!text.contains(equal), qPrintable(text));
            QCOMPARE(messages.actionLabel(), QStringLiteral("OK"));
            QVERIFY(!messages.autoCloseRunning());
        } else {
            QVERIFY2(!text.contains("doppelt"), qPrintable(text));
        }
        QCOMPARE(checkouts(), 3);
    }

    // The backend never books it: after the wait the till reads again by itself, says it is not
    // booked, and the retry then books once.
    void aBookingThatNeverLandsCanBeTriedAfterTheWait() {
        addCart("t1", 2);
        env->services().orderService().setCheckoutLimit(300ms);
        backend().setFault(checkoutPath, lostOnTheWay());
        CheckoutScreenState *checkout = open("t1");
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY2(toast().contains(waitText), qPrintable(toast()));
        timers->advance(5500ms); // still within the wait: twice the limit and the margin
        QVERIFY(checkout->bookingUncertain());

        timers->advance(200ms);
        QTRY_VERIFY(!checkout->bookingUncertain());
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY2(toast().contains(notBooked), qPrintable(toast()));
        QCOMPARE(checkouts(), 1);

        backend().clearFault(checkoutPath);
        payAgainChecked(checkout);
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(checkouts(), 2);
        QCOMPARE(invoicesOfT1(), 1);
    }

    // The checkout stays open while its booking is open, and every tap is answered: during a read
    // of the seat's cart with the wait and the time the till reads next (the seat's order screen
    // shows the same), and once the reads have failed past the ten-minute bound with the
    // question before booking again. Nothing is booked again on the way.
    void aTapWhileTheBookingIsOpenIsAnswered() {
        addCart("t1", 2);
        env->services().orderService().setCheckoutLimit(300ms);
        backend().setFault(checkoutPath, lostOnTheWay());
        CheckoutScreenState *checkout = open("t1");
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->bookingUncertain() && !checkout->isProcessing());
        UnsettledRequests &record = env->services().unsettledRequests();
        const QRegularExpression waitWithTime(
            QStringLiteral("^Zahlung wird noch geprüft – bitte bis \\d\\d:\\d\\d:\\d\\d Uhr warten$"));
        const QString firstWait = record.find("checkout|mitte|t1")->waitText;
        QVERIFY2(waitWithTime.match(firstWait).hasMatch(), qPrintable(firstWait));

        backend().setFault(cartPath, FakeFault::delayed(800)); // a read that takes its time
        checkout->processPayment("print");                    // reads again
        QVERIFY(checkout->isProcessing());
        checkout->processPayment("qr"); // while it reads
        QCOMPARE(toast(), firstWait);
        QTRY_VERIFY(!checkout->isProcessing());

        // The reads fail from the re-read time on: each says when the till reads next.
        backend().setFault(cartPath, FakeFault::answering(503));
        timers->advance(6s);
        QTRY_VERIFY(record.find("checkout|mitte|t1")->waitText != firstWait);
        const QString laterWait = record.find("checkout|mitte|t1")->waitText;
        QVERIFY2(waitWithTime.match(laterWait).hasMatch(), qPrintable(laterWait));
        QCOMPARE(laterWait, QStringLiteral("Zahlung wird noch geprüft – bitte bis %1 Uhr warten")
                                .arg(RecheckTimers::clockText(env->services().unsettledRequests().nextReadAt(
                                    QStringLiteral("checkout|mitte|t1")))));

        timers->advance(11min); // past the bound
        QTRY_VERIFY(!record.find("checkout|mitte|t1")->holds());
        QTRY_VERIFY(!checkout->isProcessing());
        checkout->processPayment("print");
        ConfirmDialogState *question = bookAgainQuestion();
        QCOMPARE(question->title(), CheckoutLateLanding::bookAgainTitle);
        question->cancel();
        QTest::qWait(50);
        QVERIFY(!checkout->isProcessing());
        QCOMPARE(checkouts(), 1);
    }

    // A checkout opened again for the seat settles the open booking first; a refusal that says
    // the cart is gone after the wait is taken as the late booking it is.
    void anOpenBookingOutlivesTheScreen() {
        addCart("t1", 2);
        env->services().orderService().setCheckoutLimit(300ms);
        backend().setFault(checkoutPath, lostOnTheWay());
        CheckoutScreenState *checkout = open("t1");
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->bookingUncertain());
        QTRY_VERIFY(!checkout->isProcessing());

        checkout = open("t1"); // the first screen is gone
        QVERIFY(checkout->bookingUncertain());
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY2(toast().contains(waitText), qPrintable(toast()));
        QCOMPARE(checkouts(), 1);
    }

    void aCartGoneRefusalAfterTheWaitFindsTheLateBooking() {
        addCart("t1", 2);
        env->services().orderService().setCheckoutLimit(300ms);
        // Booked long after the wait, as a stalled database may.
        backend().setFault(checkoutPath, FakeFault::actingLate(1500));
        CheckoutScreenState *checkout = open("t1");
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        timers->advance(6s);
        QTRY_VERIFY(!checkout->bookingUncertain());
        QTRY_VERIFY(!checkout->isProcessing());
        QTRY_COMPARE(invoicesOfT1(), 1);

        backend().clearFault(checkoutPath);
        payAgainChecked(checkout);
        QTRY_VERIFY(messageShown().startsWith("Geprüft: Die Zahlung wurde gebucht (Rechnung RE-"));
        QVERIFY2(!messageShown().contains("Failed") && !messageShown().contains('{'), qPrintable(messageShown()));
        QCOMPARE(checkouts(), 2);
        QCOMPARE(invoicesOfT1(), 1);
    }

    // A voucher on a booking whose reply was lost is spent once, on the invoice found for it;
    // without that invoice nothing is spent and the message stays, naming the voucher. A
    // redemption that fails leaves "Erneut einlösen" on that message, which spends it once.
    void aVoucherOfAFoundBookingIsRedeemedOnItsInvoice_data() {
        QTest::addColumn<bool>("historyReadable");
        QTest::addColumn<bool>("redemptionFails");
        QTest::newRow("invoice found") << true << false;
        QTest::newRow("order history unreadable") << false << false;
        QTest::newRow("redemption answered 500") << true << true;
    }
    void aVoucherOfAFoundBookingIsRedeemedOnItsInvoice() {
        QFETCH(bool, historyReadable);
        QFETCH(bool, redemptionFails);
        addCart("t1", 2);
        backend().setFault(checkoutPath, FakeFault::droppedAfterActing());
        if (!historyReadable)
            backend().setFault("/api/pos/orders/mitte", FakeFault::answering(500));
        if (redemptionFails)
            backend().setFault(redeemPath, FakeFault::answering(500));
        CheckoutScreenState *checkout = open("t1");
        // Checked with the backend, the voucher's balance is known: what a failed redemption spent
        // can be read from it.
        checkout->setVoucherCodeText("GUT-2025-0001");
        checkout->validateVoucher();
        QTRY_VERIFY(checkout->voucherApplied());
        const double share = checkout->voucherDiscount();
        checkout->processPayment("print");
        QTRY_VERIFY(messageShown().startsWith("Geprüft: Die Zahlung wurde gebucht"));
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        QCOMPARE(checkouts(), 1);
        const QJsonObject invoice = backend().state().value("orders").toArray().first().toObject();
        if (redemptionFails) {
            QCOMPARE(env->services().messages().actionLabel(), QStringLiteral("Erneut einlösen"));
            QVERIFY2(messageShown().contains("GUT-2025-0001 über €9,60 auf Rechnung RE-"), qPrintable(messageShown()));
            backend().clearFault(redeemPath);
            env->clock().advanceSeconds(31); // past the time the backend may still act on the 500
            env->services().messages().pressAction();
            QTRY_VERIFY2(messageShown().startsWith("Gutschein GUT-2025-0001 über €9,60 auf Rechnung RE-"),
                         qPrintable(messageShown()));
            QTRY_COMPARE(env->services().jobs().pending(), 0);
        }
        const QList<FakeRequest> redeemed = backend().requestsTo(redeemPath);
        if (historyReadable) {
            QCOMPARE(redeemed.size(), redemptionFails ? 2 : 1);
            QCOMPARE(redeemed.last().jsonObject().value("orderId").toString(), invoice.value("id").toString());
            QCOMPARE(redeemed.last().jsonObject().value("amountUsed").toDouble(), share);
            QCOMPARE(backend().state().value("voucherRedemptions").toArray().size(), 1);
        } else {
            QVERIFY(redeemed.isEmpty());
            QVERIFY2(messageShown().contains("GUT-2025-0001"), qPrintable(messageShown()));
            QCOMPARE(env->services().messages().actionLabel(), QStringLiteral("OK"));
            QVERIFY(!checkout->checkoutSuccess());
        }
    }

    // A refusal is certain: the backend's words, no reload, the buttons back at once.
    void aRefusalIsCertain() {
        addCart("t1", 2);
        backend().setFault(checkoutPath, FakeFault::answering(409, "{\"error\":\"Tisch gesperrt\"}"));
        CheckoutScreenState *checkout = open("t1");
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        QCOMPARE(toast(), QStringLiteral("Fehler beim Abschließen: Der Server hat die Buchung abgelehnt: Tisch gesperrt"));
        QCOMPARE(cartReloads(), 0);
        QVERIFY(!checkout->bookingUncertain());
    }
};

} // namespace tst_checkout_unknown_outcome

QTEST_GUILESS_MAIN(tst_checkout_unknown_outcome::TestCheckoutUnknownOutcome)
#include "tst_checkout_unknown_outcome.moc"
