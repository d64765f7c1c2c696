// The checkout's payments in the record of unsettled requests: written before the request leaves,
// so a till killed while the backend holds it, and started again, holds the seat at once, reads
// it at its re-read time and says what came of it, printing nothing by itself. A card charged
// before the crash is booked without a second charge; a change of server reads nothing on the
// new one; a "Zuerst prüfen" answered after its cause settled sends nothing.
#include "core/config/api_config.h"
#include "core/dialogs/dialog_service.h"
#include "core/error/message_center.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "core/services/order_service.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/unsettled_payments.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/job_runner.h"
#include "core/utils/preferences_store.h"
#include "core/utils/recheck_timers.h"
#include "features/checkout/checkout_booking_check.h"
#include "demo_routes.h"
#include "fake_printer.h"
#include "fake_timer_source.h"
#include "core/utils/log.h"
#include "features/checkout/checkout_screen_state.h"
#include "scripted_zvt_terminal.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "test_env.h"

#include <QJsonArray>
#include <QTest>

namespace tst_checkout_payment_record {

using namespace std::chrono_literals;

namespace {
const QString checkoutPath = QStringLiteral("/api/cart/checkout");
const QString cartPath = QStringLiteral("/api/pos/cart");
const QString foundAfterRestart = QStringLiteral("Die Kasse wurde inzwischen neu gestartet: Es wurde nichts gedruckt "
                                                 "und keine Kassenlade geöffnet.");
// After "Geprüft um <time of the read> Uhr: ".
const QString notBooked =
    QStringLiteral("Die Zahlung ist noch nicht gebucht, die Positionen sind am Tisch weiter offen.");
const QString paymentKey = QStringLiteral("checkout|mitte|t1");

} // namespace

class TestCheckoutPaymentRecord : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    FakeTimerSource *timers = nullptr;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<CheckoutScreenState> state;
    std::unique_ptr<FakePrinter> receiptPrinter;
    std::unique_ptr<FakePrinter> drawerPrinter;

    AppServices &app() { return env->services(); }
    PreferencesStore &prefs() { return app().preferences(); }
    FakeBackend &backend() { return env->backend(); }
    UnsettledRequests &record() { return app().unsettledRequests(); }
    QString message() { return app().messages().message(); }
    int checkouts() { return backend().requestsTo(checkoutPath).size(); }
    int cartReads(FakeBackend &server) {
        int reads = 0;
        for (const FakeRequest &request : server.requestsTo(cartPath))
            reads += request.method == "GET";
        return reads;
    }
    // Every printer of the test: the branch's, the kitchen's and the bar's.
    int printed() {
        return int(receiptPrinter->jobs().size() + env->printers().kitchen().jobs().size() +
                   env->printers().bar().jobs().size());
    }
    bool seatHeld() { return app().unsettledPayments().isUnsettled("/branch/mitte", "t1"); }

    void addCart(int quantity) {
        QJsonArray carts = backend().state().value("carts").toArray();
        const QJsonObject line{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"},
                               {"quantity", quantity}, {"price", 4.8}, {"tax", 20}};
        carts.append(QJsonObject{{"id", "cart-t1"}, {"seatId", "/seat/t1"}, {"branchId", "/branch/mitte"},
                                 {"status", "checkout"}, {"createdAt", "2026-12-14T17:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T17:00:00.000Z"}, {"items", QJsonArray{line}}});
        backend().state().insert("carts", carts);
    }
    void parkOneUnit() {
        QVERIFY(prefs().setString("split_cart_mitte_t1",
                                  "{\"cartId\":\"cart-t1\",\"items\":[{\"productId\":\"p-pils\",\"name\":\"Pils\","
                                  "\"quantity\":1,\"price\":4.8,\"tax\":20}]}"));
    }
    int invoicesOfT1() {
        int count = 0;
        for (const QJsonValue &order : backend().state().value("orders").toArray())
            count += order["cartId"].toString() == QStringLiteral("cart-t1");
        return count;
    }
    QString invoiceOfT1() {
        for (const QJsonValue &order : backend().state().value("orders").toArray()) {
            if (order["cartId"].toString() == QStringLiteral("cart-t1"))
                return order["invoicePrefix"].toString() + order["invoiceNumber"].toString();
        }
        return {};
    }

    CheckoutScreenState *open(bool split = false, const QString &method = QStringLiteral("pm-bar")) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", "t1", split));
        state = std::make_unique<CheckoutScreenState>();
        state->setPage(router->currentPage());
        state->bind(app());
        [&] { QTRY_VERIFY(state->contentView() != "loading"); }();
        state->selectPaymentMethod(method);
        return state.get();
    }
    ConfirmDialogState *question() {
        ConfirmDialogState *asked = nullptr;
        [&] { QTRY_VERIFY((asked = app().dialogs().top<ConfirmDialogState>()) != nullptr); }();
        return asked;
    }
    void useTestTimers(AppServices &services) {
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        services.useTimers(std::move(fake));
    }
    // The till is killed and started again on the same files.
    void restart() {
        state.reset();
        router.reset();
        env->restartServices([this](AppServices &services) { useTestTimers(services); });
        app().sharedPreferences().load();
        useDrawerPrinter();
    }
    // A cash drawer on a printer of its own, so a kick is seen.
    void useDrawerPrinter() {
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::cashDrawerEnabled, true));
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::useBackendPrinterSettings, false));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerConnectionType, "network"));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerIp, "127.0.0.1"));
        QVERIFY(prefs().setInt(PrinterPreferenceKeys::printerPort, drawerPrinter->serverPort()));
    }
    void settle() {
        QTRY_COMPARE(app().jobs().pending(), 0);
        QTest::qWait(100); // a print begun would have reached its printer
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        app().sharedPreferences().load();
        useTestTimers(app());
        // The re-read 5.6 s after the send. The till is restarted only once the send has timed out:
        // a send-once transfer still open would outlive the torn-down services of the test.
        app().orderService().setCheckoutLimit(300ms);
        receiptPrinter = std::make_unique<FakePrinter>();
        const quint16 port = receiptPrinter->start();
        QJsonArray branches = backend().state().value("branches").toArray();
        QJsonObject mitte = branches.first().toObject();
        mitte.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", port}, {"model", "tm-m30"}});
        branches.replace(0, mitte);
        backend().state().insert("branches", branches);
        drawerPrinter = std::make_unique<FakePrinter>();
        QVERIFY(drawerPrinter->start() != 0);
        useDrawerPrinter();
    }
    void cleanup() {
        QTRY_COMPARE(app().jobs().pending(), 0);
        state.reset();
        router.reset();
        env.reset();
        receiptPrinter.reset();
        drawerPrinter.reset();
    }

    // A payment or a split part, written before it left; the till killed while the backend holds
    // it (and says it checks again) and started again: the seat is held at once and read at its
    // re-read time, not before. A
    // booking the backend made late is named with its invoice and "Bon drucken", nothing printed
    // and no drawer opened; one it never made leaves the seat asking "Zuerst prüfen".
    void aPaymentOutlivesARestart_data() {
        QTest::addColumn<bool>("splitPart");
        QTest::addColumn<bool>("bookedLate");
        QTest::newRow("payment, booked late") << false << true;
        QTest::newRow("payment, not booked") << false << false;
        QTest::newRow("split part, booked late") << true << true;
        QTest::newRow("split part, not booked") << true << false;
    }
    void aPaymentOutlivesARestart() {
        QFETCH(bool, splitPart);
        QFETCH(bool, bookedLate);
        addCart(3);
        if (splitPart)
            parkOneUnit();
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        CheckoutScreenState *checkout = open(splitPart);
        checkout->processPayment("print");
        QTRY_COMPARE(checkouts(), 1);
        const std::optional<UnsettledRequest> written = record().find(paymentKey);
        QVERIFY(written && written->holds());
        QCOMPARE(written->kind, splitPart ? UnsettledKind::splitPart : UnsettledKind::payment);
        QTRY_VERIFY(checkout->bookingUncertain() && !checkout->isProcessing());
        QCOMPARE(record().find(paymentKey)->state, UnsettledRequest::State::unsettled);

        timers->advance(3s);
        restart();
        LogCapture log;
        QVERIFY(seatHeld());
        const int readsBefore = cartReads(backend());
        if (bookedLate)
            backend().actOnHeld();
        timers->advance(2s); // the re-read is due 5.6 s after the send
        QTest::qWait(200); // a read begun would have reached the backend
        QCOMPARE(cartReads(backend()), readsBefore);
        QVERIFY(seatHeld());
        timers->advance(1s);
        QTRY_VERIFY(!seatHeld());
        QCOMPARE(cartReads(backend()), readsBefore + 1);
        if (bookedLate) {
            QTRY_VERIFY2(message().contains(foundAfterRestart), qPrintable(message()));
            QVERIFY2(message().startsWith("Geprüft: Die Zahlung wurde gebucht (Rechnung " + invoiceOfT1() + ")"),
                     qPrintable(message()));
            QCOMPARE(app().messages().actionLabel(), QStringLiteral("Bon drucken"));
            settle();
            QVERIFY2(!log.contains("[PrinterService] Connecting to printer"), qPrintable(log.lines().join(" | ")));
            QCOMPARE(printed(), 0);
            QVERIFY(drawerPrinter->jobs().isEmpty());
            // Printed when staff ask, as the order history reprints it.
            app().messages().pressAction();
            QTRY_VERIFY(log.contains("after a restart: printed"));
            for (const QByteArray &job : drawerPrinter->jobs())
                QVERIFY(!job.contains(QByteArray("\x1bp", 2))); // a receipt, never a drawer kick
            QVERIFY(!record().find(paymentKey));
        } else {
            QTRY_VERIFY2(message().contains(notBooked), qPrintable(message()));
            QCOMPARE(record().find(paymentKey)->state, UnsettledRequest::State::askFirst);
            backend().clearFault(checkoutPath);
            open(splitPart)->processPayment("print");
            question()->cancel();
            settle();
            QCOMPARE(checkouts(), 1);
        }
        QCOMPARE(invoicesOfT1(), bookedLate ? 1 : 0);
    }

    // A re-read time that passed while the till was off: read at once when it starts again.
    void aPassedRereadTimeIsReadAtOnce() {
        addCart(2);
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        CheckoutScreenState *checkout = open();
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->bookingUncertain() && !checkout->isProcessing());
        backend().actOnHeld();
        env->clock().advanceSeconds(600); // off for ten minutes
        restart();
        timers->advance(1ms); // the next turn
        QTRY_VERIFY(!seatHeld());
        QTRY_VERIFY2(message().contains(foundAfterRestart), qPrintable(message()));
        QCOMPARE(invoicesOfT1(), 1);
    }

    // The terminal charged the card, then the till died before the booking's reply. Started again,
    // it does not charge again: found booked, the charge is done; found not booked, the checkout
    // holds the charge and "erneut tippen" books it, with no second sale.
    void aCardChargeOutlivesARestart_data() {
        QTest::addColumn<bool>("bookedLate");
        QTest::newRow("booked late") << true;
        QTest::newRow("not booked") << false;
    }
    void aCardChargeOutlivesARestart() {
        QFETCH(bool, bookedLate);
        ScriptedZvtTerminal terminal;
        QVERIFY(terminal.start() != 0);
        setZvtSettings(backend(), "default",
                       QJsonObject{{"isActive", true}, {"host", "127.0.0.1"}, {"port", int(terminal.serverPort())},
                                   {"password", "482916"}});
        const auto sales = [&terminal] { return terminal.receivedCommands().count(QStringLiteral("06 01")); };
        addCart(2);
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        CheckoutScreenState *checkout = open(false, "pm-karte");
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->bookingUncertain() && !checkout->isProcessing());
        QCOMPARE(checkouts(), 1);
        QCOMPARE(sales(), 1);
        const QJsonObject charged = backend().requestsTo(checkoutPath).first().jsonObject();

        restart();
        if (bookedLate)
            backend().actOnHeld();
        timers->advance(6s);
        QTRY_VERIFY(!seatHeld());
        if (bookedLate) {
            QTRY_VERIFY2(message().contains(foundAfterRestart), qPrintable(message()));
            QVERIFY(!record().find(paymentKey)); // nothing of the charge is kept to book again
        } else {
            QTRY_VERIFY2(message().contains(notBooked), qPrintable(message()));
            QVERIFY2(message().contains("Die Karte ist bereits belastet"), qPrintable(message()));
            backend().clearFault(checkoutPath);
            checkout = open(false, "pm-karte");
            QVERIFY(checkout->cardChargeHeld());
            checkout->processPayment("print");
            question()->confirm();
            QTRY_COMPARE(checkouts(), 2);
            QTRY_COMPARE(invoicesOfT1(), 1);
            QCOMPARE(backend().requestsTo(checkoutPath).last().jsonObject(), charged);
            QTRY_VERIFY(!checkout->cardChargeHeld());
        }
        settle();
        QCOMPARE(sales(), 1);
    }

    // One message per payment: the wait, then whatever is known last takes its place (the
    // outcome, the end of its checks at the bound, or a change of server), and no word on it with
    // a past clock time waits behind it. After the bound the next tap asks first, saying until when
    // it could not be checked.
    void oneMessagePerPayment_data() {
        QTest::addColumn<QString>("then"); // outcome, bound, server
        QTest::newRow("the outcome") << "outcome";
        QTest::newRow("the bound") << "bound";
        QTest::newRow("a change of server") << "server";
    }
    void oneMessagePerPayment() {
        QFETCH(QString, then);
        addCart(2);
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        CheckoutScreenState *checkout = open();
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->bookingUncertain() && !checkout->isProcessing());
        QTRY_VERIFY2(message().contains("Um 12:00:05 Uhr prüft die Kasse"), qPrintable(message()));
        if (then == "outcome") {
            backend().actOnHeld();
            timers->advance(6s);
            QTRY_VERIFY2(message().startsWith("Geprüft: Die Zahlung wurde gebucht (Rechnung " + invoiceOfT1() + ")"),
                         qPrintable(message()));
        } else if (then == "bound") {
            backend().setFault(cartPath, FakeFault::answering(503), "GET");
            timers->advance(6s);
            timers->advance(10min);
            QTRY_VERIFY2(message().endsWith(" konnte nicht geprüft werden – bitte unter „Rechnungen“ prüfen"),
                         qPrintable(message()));
        } else {
            FakeBackend other(backend().token());
            QVERIFY(other.start() != 0);
            app().apiConfig().customServerUrl = other.baseUrl();
            emit app().serverChanged();
            QVERIFY2(message().startsWith("Nicht geprüft, weil der Server gewechselt wurde: Zahlung "), qPrintable(message()));
        }
        settle();
        QCOMPARE(app().messages().waiting(), 0);
        if (then != "bound")
            return;
        const QDateTime since = record().find(paymentKey)->askingSince;
        backend().clearFault(cartPath);
        backend().clearFault(checkoutPath);
        open()->processPayment("print");
        QVERIFY2(question()->text().startsWith("Die letzte Zahlung dieses Tisches konnte bis " +
                                               RecheckTimers::minuteText(since) + " Uhr nicht geprüft werden. "),
                 qPrintable(question()->text()));
        question()->cancel();
        settle();
        QCOMPARE(checkouts(), 1);
    }

    // A payment whose reply was lost on server A; staff change to server B while the till waits
    // for its re-read (27 s of 65 s, scaled to the test's limit). Nothing is read from B (or A)
    // meanwhile, and the one message names the payment and server A. Back on A the payment is
    // read at once and settles as any re-read: booked meanwhile, it is named with its invoice and
    // "Bon drucken", printing nothing by itself; not booked, the next payment asks with the time of
    // that read. The change's message stays only while A's read fails.
    void aChangeOfServerAndBack_data() {
        QTest::addColumn<QString>("onA"); // booked, notBooked, readFails
        QTest::newRow("booked on A meanwhile") << "booked";
        QTest::newRow("not booked") << "notBooked";
        QTest::newRow("A's read fails at first") << "readFails";
    }
    void aChangeOfServerAndBack() {
        QFETCH(QString, onA);
        FakeBackend other(backend().token());
        other.loadFixtures();
        installDemoRoutes(other);
        QVERIFY(other.start() != 0);
        const QString serverA = app().apiConfig().baseUrl();
        addCart(2);
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        CheckoutScreenState *checkout = open();
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->bookingUncertain() && !checkout->isProcessing());
        timers->advance(2400ms);
        app().apiConfig().customServerUrl = other.baseUrl();
        emit app().serverChanged();
        const QString changed = message();
        QVERIFY2(changed.startsWith("Nicht geprüft, weil der Server gewechselt wurde: Zahlung "), qPrintable(changed));
        QVERIFY2(changed.endsWith("(€9,60). Ob gebucht wurde, ist unbekannt – bitte auf dem Server " + serverA +
                                  " unter „Rechnungen“ prüfen."),
                 qPrintable(changed));
        QCOMPARE(app().messages().waiting(), 0);
        if (onA == "booked")
            backend().actOnHeld();
        const int readsOnA = cartReads(backend());
        timers->advance(60s); // the re-read time and its bound pass
        settle();
        QCOMPARE(cartReads(other), 0);
        QCOMPARE(cartReads(backend()), readsOnA);
        QCOMPARE(message(), changed);
        QVERIFY(!seatHeld());

        if (onA == "readFails")
            backend().setFault(cartPath, FakeFault::answering(503), "GET");
        app().apiConfig().customServerUrl = serverA;
        emit app().serverChanged();
        QVERIFY(seatHeld()); // read as any unsettled payment: nothing is booked meanwhile
        timers->advance(1ms); // the next turn
        if (onA == "readFails") {
            QTRY_COMPARE(cartReads(backend()), readsOnA + 1);
            settle();
            QVERIFY(seatHeld());
            QVERIFY(app().messages().holds(UnsettledRequests::otherServerTopic));
            backend().clearFault(cartPath);
            timers->advance(15s);
        }
        if (onA == "booked") {
            QTRY_VERIFY2(message().startsWith("Geprüft: Die Zahlung wurde gebucht (Rechnung " + invoiceOfT1() + ")"),
                         qPrintable(message()));
            QVERIFY2(message().contains(CheckoutBookingCheck::foundAfterServerChangeText), qPrintable(message()));
            QCOMPARE(app().messages().actionLabel(), QStringLiteral("Bon drucken"));
            settle();
            QCOMPARE(printed(), 0);
            QVERIFY(drawerPrinter->jobs().isEmpty());
        } else {
            QTRY_VERIFY2(message().contains(notBooked), qPrintable(message()));
            const QString readAt = RecheckTimers::clockText(record().find(paymentKey)->askingSince);
            QVERIFY2(message().startsWith("Geprüft um " + readAt + " Uhr: "), qPrintable(message()));
            backend().clearFault(checkoutPath);
            open()->processPayment("print");
            QVERIFY2(question()->text().startsWith("Die letzte Zahlung dieses Tisches war bei der Prüfung um " + readAt +
                                                   " Uhr noch nicht gebucht. "),
                     qPrintable(question()->text()));
            question()->cancel();
        }
        settle();
        QVERIFY(!seatHeld());
        QCOMPARE(app().messages().waiting(), 0);
        QVERIFY(!app().messages().holds(UnsettledRequests::otherServerTopic));
        QCOMPARE(checkouts(), 1);
        QCOMPARE(cartReads(other), 0);
    }

    // "Zuerst prüfen" answered after the first booking was found meanwhile sends nothing and
    // names it; answered after the entry changed (read again, still not booked) it is asked anew,
    // and only the answer to that question books.
    void aStaleQuestionSendsNothing_data() {
        QTest::addColumn<bool>("landedMeanwhile");
        QTest::newRow("the first booking found meanwhile") << true;
        QTest::newRow("read again, still not booked") << false;
    }
    void aStaleQuestionSendsNothing() {
        QFETCH(bool, landedMeanwhile);
        addCart(2);
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        CheckoutScreenState *checkout = open();
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->bookingUncertain());
        QTRY_VERIFY(!checkout->isProcessing());
        timers->advance(6s);
        QTRY_VERIFY2(message().contains(notBooked), qPrintable(message()));

        checkout->processPayment("print");
        ConfirmDialogState *first = question();
        const quint64 asked = record().find(paymentKey)->revision;
        if (landedMeanwhile)
            backend().actOnHeld();
        // The order screen's pay finds the cart gone (or not): the first booking is read again.
        QVERIFY(app().unsettledPayments().checkCartGone("mitte", "t1"));
        if (landedMeanwhile)
            QTRY_VERIFY(!record().find(paymentKey));
        else
            QTRY_VERIFY(record().find(paymentKey)->state == UnsettledRequest::State::askFirst &&
                        record().find(paymentKey)->revision != asked);
        settle();
        backend().clearFault(checkoutPath);
        first->confirm();
        if (landedMeanwhile) {
            QTRY_VERIFY2(message().startsWith("Nicht erneut gebucht: Die erste Zahlung dieses Tisches wurde inzwischen "
                                              "doch gebucht (Rechnung " + invoiceOfT1() + ")."),
                         qPrintable(message()));
            settle();
            QVERIFY(!app().dialogs().top());
            QCOMPARE(checkouts(), 1);
            QCOMPARE(invoicesOfT1(), 1);
            return;
        }
        // Asked anew about what is known now; only that answer books.
        question()->confirm();
        QTRY_COMPARE(checkouts(), 2);
        QTRY_COMPARE(invoicesOfT1(), 1);
    }

    // A move of the table begins while "Zuerst prüfen" is open (another screen of this till sent
    // it): "Geprüft, erneut buchen" books nothing and says the move's wait, and the question stays.
    // Once the move is known the next tap asks again, and only that answer books.
    void aMoveBegunWhileAskingBooksNothing() {
        addCart(2);
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        CheckoutScreenState *checkout = open();
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->bookingUncertain());
        QTRY_VERIFY(!checkout->isProcessing());
        timers->advance(6s);
        QTRY_VERIFY2(message().contains(notBooked), qPrintable(message()));
        backend().clearFault(checkoutPath);
        checkout->processPayment("print");
        ConfirmDialogState *asked = question();
        const QString wait = QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 läuft – bitte warten");
        UnsettledRequest move;
        move.key = QStringLiteral("move|mitte/t1/t3");
        move.kind = UnsettledKind::move;
        move.branch = QStringLiteral("mitte");
        move.seat = QStringLiteral("t1");
        move.sentAt = env->clock().now();
        move.recheckAt = move.sentAt.addSecs(65);
        move.label = QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3");
        move.waitText = wait;
        move.details = Json{{"targetSeat", "/seat/t3"}};
        QVERIFY(record().write(move));
        QCOMPARE(checkout->seatHoldText(), wait);

        QStringList shown;
        connect(&app().messages(), &MessageCenter::currentChanged, this, [this, &shown] {
            if (app().messages().showing())
                shown.append(message());
        });
        asked->confirm();
        settle();
        disconnect(&app().messages(), nullptr, this, nullptr);
        QVERIFY2(shown.contains(wait), qPrintable(shown.join(" | ")));
        QCOMPARE(checkouts(), 1);
        QCOMPARE(record().find(paymentKey)->state, UnsettledRequest::State::askFirst);

        QVERIFY(record().settle(move.key));
        checkout->processPayment("print");
        question()->confirm();
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(checkouts(), 2);
    }

    // A booking found not made and booked again: the look for a late landing of the first, 120 s
    // after it was sent, is kept in the record and made by a till started again.
    void theLateLandingLookOutlivesARestart() {
        addCart(2);
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        CheckoutScreenState *checkout = open();
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->bookingUncertain());
        QTRY_VERIFY(!checkout->isProcessing());
        timers->advance(6s);
        QTRY_VERIFY2(message().contains(notBooked), qPrintable(message()));
        backend().clearFault(checkoutPath);
        checkout->processPayment("print");
        question()->confirm();
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(invoicesOfT1(), 1);
        settle();
        // The held first request lands late (on the cart as it was); the till restarts before the look.
        addCart(2);
        backend().actOnHeld();
        QTRY_COMPARE(invoicesOfT1(), 2);
        restart();
        timers->advance(120s);
        QTRY_VERIFY2(message().startsWith("Möglicherweise doppelt gebucht"), qPrintable(message()));
    }
};

} // namespace tst_checkout_payment_record

QTEST_GUILESS_MAIN(tst_checkout_payment_record::TestCheckoutPaymentRecord)
#include "tst_checkout_payment_record.moc"
