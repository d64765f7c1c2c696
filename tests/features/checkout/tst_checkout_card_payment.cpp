// The checkout's card paths against the fake backend and a scripted ZVT terminal: the sale, the
// booking with the terminal's data, leaving at once, a charge held when its booking fails (no
// second charge), the outcomes that book nothing, the paths that fall back to booking by hand,
// and the SumUp path with its simulation; a voucher whose redemption fails, on these roads and
// by hand.
#include "core/error/message_center.h"
#include "core/network/api_client.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "core/services/device_switch_notifier.h"
#include "core/services/payment/payment_provider_registry.h"
#include "core/services/payment/sumup/sumup_service.h"
#include "core/services/payment/viva/viva_terminal_service.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/usb_printer_service.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/detached.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "core/auth/auth_state_provider.h"
#include "core/auth/session_keys.h"
#include "demo_routes.h"
#include "fake_printer.h"
#include "fake_process_runner.h"
#include "fake_raw_spooler.h"
#include "fake_timer_source.h"
#include "features/checkout/checkout_screen_state.h"
#include "scripted_zvt_terminal.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "test_env.h"

#include <QJsonArray>
#include <QTest>

namespace tst_checkout_card_payment {

using namespace std::chrono_literals;

namespace {
const QString checkoutPath = QStringLiteral("/api/cart/checkout");
const QString redeemPath = QStringLiteral("/api/pos/voucher/redeem");
// Shown as the last line of the failure message while a charge is held, so staff know that another
// tap does not charge the card again.
const QString heldNote = QStringLiteral("Die Karte wurde bereits belastet – erneut tippen wiederholt nur die Buchung.");

// A Viva.com terminal application that approves every sale with its reference and a tip.
class ApprovingVivaBridge : public VivaBridge {
public:
    // Only startSale gets a real answer; any other method gets an empty object. The reference and
    // the tip are the values that must turn up unchanged in the checkout request.
    QCoro::Task<Json> invoke(QString method, Json) override {
        if (method == QLatin1String("startSale"))
            co_return Json{{"status", "approved"}, {"referenceNumber", "VIVA-77"}, {"tipAmount", 2.0}};
        co_return Json::object();
    }
};
} // namespace

// Each test fills the fake backend first, then opens the screen on a seat, pays, and looks at four
// places: the request the backend got, the terminal's commands, the message shown and the router's
// location. Order matters, because the screen loads its cart and payment methods when it is
// opened.
class TestCheckoutCardPayment : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Not owned. init hands the source over to the services, so this pointer is good only until
    // cleanup destroys env.
    FakeTimerSource *timers = nullptr;
    std::unique_ptr<ScriptedZvtTerminal> terminal;
    std::unique_ptr<AppRouter> router;
    // Bound to the services in env and set on a page of the router, so cleanup lets it go before
    // either of them.
    std::unique_ptr<CheckoutScreenState> state;

    PreferencesStore &prefs() { return env->services().preferences(); }
    FakeBackend &backend() { return env->backend(); }
    QString toast() { return env->services().messages().message(); }
    // Counts attempts, not bookings: a request that was answered with a fault is in the number
    // too.
    int checkouts() { return backend().requestsTo(checkoutPath).size(); }
    // 06 01 is the ZVT command that starts a payment, so this number shows how often the terminal
    // was asked to charge a card.
    int authorisations() const { return terminal->receivedCommands().count(QStringLiteral("06 01")); }

    // The bill is price times quantity, so 4.8 and 2 give the 9,60 € seen in many checks. The
    // cart's id is "cart-" plus the seat, which invoiceOfT1 and the saved split part rely on.
    void addCart(const QString &seat, double price, int quantity = 1) {
        QJsonArray carts = backend().state().value("carts").toArray();
        const QJsonObject line{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"},
                               {"quantity", quantity}, {"price", price}, {"tax", 20}};
        carts.append(QJsonObject{{"id", "cart-" + seat}, {"seatId", "/seat/" + seat}, {"branchId", "/branch/mitte"},
                                 {"status", "checkout"}, {"createdAt", "2026-12-14T17:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T17:00:00.000Z"}, {"items", QJsonArray{line}}});
        // The array read above is a copy, so the longer one has to be put back or the backend
        // never sees the cart.
        backend().state().insert("carts", carts);
    }
    // Adds a card method that pays through `provider` ("sumup": a SumUp method).
    void addCardMethod(const QString &id, const QString &provider) {
        QJsonArray methods = backend().state().value("paymentMethods").toArray();
        const bool sumUp = provider == QLatin1String("sumup");
        // A SumUp method is known by its flag and has a null terminalProvider; the others name
        // their provider and have the flag off.
        methods.append(QJsonObject{{"id", id}, {"name", "Karte " + provider}, {"isCard", true}, {"isSumUp", sumUp},
                                   {"terminalProvider", sumUp ? QJsonValue() : QJsonValue(provider)}});
        backend().state().insert("paymentMethods", methods);
    }

    CheckoutScreenState *open(const QString &seat, const QString &method, bool split = false) {
        // The session given here is fixed for the router's life. A later sign-in or sign-out in
        // the services does not reach it.
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", seat, split));
        state = std::make_unique<CheckoutScreenState>();
        state->setPage(router->currentPage());
        state->bind(env->services());
        // QTRY_VERIFY contains a bare return, which does not compile in a function that returns a
        // pointer, so it sits in a lambda. On a timeout the failure is recorded, but only the
        // lambda is left and the code below still runs.
        [&] { QTRY_VERIFY(state->contentView() != "loading"); }();
        // Only after loading, when the payment methods have come from the backend and the id can
        // be found.
        state->selectPaymentMethod(method);
        return state.get();
    }
    void closeScreen() {
        router->go(RoutePaths::map("mitte"));
        state.reset();
    }

    // Needs at least one checkout request to have arrived, as last() must not be called on an
    // empty list. Tests wait for a visible result of the booking first.
    QJsonObject lastCheckoutBody() { return backend().requestsTo(checkoutPath).last().jsonObject(); }

    // The branch's receipt printer is `printer`.
    void useBranchPrinter(FakePrinter &printer) {
        // Started before the branch is changed, because the port to write there is known only now.
        // The entry replaced is the first branch, which must be mitte, the one the tests open.
        const quint16 port = printer.start();
        QJsonArray branches = backend().state().value("branches").toArray();
        QJsonObject mitte = branches.first().toObject();
        mitte.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", port}, {"model", "tm-m30"}});
        branches.replace(0, mitte);
        backend().state().insert("branches", branches);
    }
    double voucherBalance(const QString &code) {
        for (const QJsonValue &voucher : backend().state().value("vouchers").toArray()) {
            if (voucher["code"].toString() == code)
                return voucher["balance"].toDouble();
        }
        // No voucher has a negative balance, so a mistyped code shows up in a comparison and does
        // not pass for an empty voucher.
        return -1;
    }
    QJsonArray redemptions() { return backend().state().value("voucherRedemptions").toArray(); }
    // Finds the order through the cart it came from and joins prefix and number as the messages
    // show them. The text is empty while no order exists for the cart.
    QString invoiceOfT1() {
        for (const QJsonValue &order : backend().state().value("orders").toArray()) {
            if (order["cartId"].toString() == QStringLiteral("cart-t1"))
                return order["invoicePrefix"].toString() + order["invoiceNumber"].toString();
        }
        return {};
    }

    void signIn() {
        AuthStateProvider &session = env->services().authState();
        // The stored session has to finish loading before the login starts. Branch and staff
        // follow in that order, since each step builds on the one before.
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login("chef", "demo1234"));
        await(session.notifier().selectBranch("/branch/mitte"));
        await(session.notifier().selectStaff("s-anna"));
    }
    void turnDeviceLockOn() {
        DeviceLockAfterCheckoutNotifier &lock = env->services().deviceLockAfterCheckout();
        QTRY_VERIFY(!lock.value().isLoading);
        // The change runs detached, so nothing here waits for it to end; the next line polls until
        // the switch is really on.
        runDetached(lock.setLockAfterCheckout(true), QStringLiteral("Test"));
        QTRY_VERIFY(lock.isOn());
    }
    // Starts the SumUp path and lets the simulated reader approve.
    void payWithSumUp(CheckoutScreenState *checkout, const QString &mode) {
        // The capture starts before the payment so that the amount line cannot be missed. Fake
        // time moves only when told to, so it is advanced once the log shows that the reader has
        // been asked; two seconds spent earlier would not reach a timer that starts later.
        LogCapture log;
        checkout->processPayment(mode);
        QTRY_VERIFY(log.contains("[SumUpService] Amount: €"));
        timers->advance(2s);
    }
    void setSumUpActive(bool active) {
        setSumUpSettings(backend(), QJsonObject{{"id", "sumup-1"}, {"isActive", active}});
    }

private slots:
    // Runs before every test and every data row, so each starts with a fresh backend, clock and
    // terminal, and with active ZVT settings that point at the scripted terminal.
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
        // The source is given the environment's clock, so advancing the timers moves the time of
        // day along with them.
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        env->services().useTimers(std::move(fake));
        terminal = std::make_unique<ScriptedZvtTerminal>();
        // A port of 0 would mean the terminal is not listening, and the settings written next need
        // the real one.
        QVERIFY(terminal->start() != 0);
        setZvtSettings(backend(), "default",
                       QJsonObject{{"isActive", true}, {"host", "127.0.0.1"}, {"port", int(terminal->serverPort())},
                                   {"password", "482916"}});
    }
    void cleanup() {
        // Receipts and redemptions may still run after a test's last check, and they use the
        // services in env. They have to finish before anything is torn down.
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        QTest::qWait(50);
        // Users go before what they use: first the screen, then the router and the terminal, and
        // env with all its services last.
        state.reset();
        router.reset();
        terminal.reset();
        env.reset();
    }

    // Terminal path -----------------------------------------------------------------------------

    // "Karte" on the ZVT terminal: booked with the cart, left at once, and the receipt, which
    // nobody waits for, still prints after the screen has gone.
    void terminalSaleBooksAndLeavesAtOnce() {
        FakePrinter printer;
        useBranchPrinter(printer);
        env->services().networkPrinting().transport().tcpSettleDelay = 2s; // the receipt outlasts the looks below
        addCart("t1", 4.8, 2);
        // Stands for the cart kept on the device for this table; a successful booking has to clear
        // it.
        QVERIFY(prefs().setString("cart_mitte_t1", "{}"));

        CheckoutScreenState *checkout = open("t1", "pm-karte");
        LogCapture log;
        checkout->processPayment("print");
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
        QCOMPARE(authorisations(), 1);
        const QByteArray body = backend().requestsTo(checkoutPath).last().body;
        // Compared as raw bytes because the order of the keys is part of the check, and a
        // QJsonObject would sort them.
        QVERIFY2(body.startsWith("{\"seat\":\"t1\",\"payment\":\"pm-karte\",\"cartId\":\"cart-t1\""), body.constData());
        QVERIFY(!body.contains("transactionCode"));
        QVERIFY(!body.contains("tipAmount"));
        // The terminal reported no reference, so the log shows an empty tx, and the two checks
        // above find the keys left out of the request instead of sent empty.
        QVERIFY(log.contains("[Checkout] ZVT Terminal ok: tx= invoice="));
        QVERIFY(!prefs().contains("cart_mitte_t1"));
        // A terminal sale does not store the method as the last one used, unlike the booking by
        // hand in bookedByHand.
        QVERIFY(!prefs().contains("last_payment_method_mitte"));
        QVERIFY(env->services().jobs().pending() > 0); // the receipt is still on its way
        // The screen is destroyed while its receipt is still pending, so printing must not depend
        // on anything the screen owns.
        state.reset();
        QTRY_VERIFY(!printer.allBytes().isEmpty());
    }

    // The receipt after a terminal sale that the device's spooler does not print: the screen has
    // left at once, and the receipt is offered again in a message that stays.
    void terminalReceiptNotPrintedIsOfferedAgain() {
        auto runner = std::make_unique<FakeProcessRunner>();
        auto spooler = std::make_unique<FakeRawSpooler>();
        // Kept before the spooler is moved into the services, to look at its jobs later.
        FakeRawSpooler *jobs = spooler.get();
        jobs->setVerdict(SpoolerVerdict::notPrinted(QStringLiteral("KassenDrucker ist nicht bereit: belegt")));
        // The fake lpstat answer makes one print queue known under the name that the preference
        // below selects.
        runner->respond(QStringLiteral("lpstat"), 0, "device for KassenDrucker: socket://127.0.0.1:9\n");
        env->services().usePrinterSystem(std::move(runner), std::move(spooler), PrinterPlatform::Cups);
        env->services().usbPrinterService().setJobFileDirectory(env->tempPath(QString()));
        env->services().usbPrinterService().setJobFileRemovalDelay(1ms);
        // These three settings turn the receipt away from the backend's printer and towards the
        // queue on this device.
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::useBackendPrinterSettings, false));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerConnectionType, "usb"));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::usbPrinterDevice, "KassenDrucker"));
        addCart("t1", 4.8, 2);
        CheckoutScreenState *checkout = open("t1", "pm-karte");
        checkout->processPayment("print");
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
        // The way out does not wait for the printer, so being on the map says nothing about the
        // receipt. The message is checked once the job has ended.
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        // One job only: a receipt that failed is offered through the button and is not sent again
        // by itself.
        QCOMPARE(jobs->jobs().size(), 1);
        MessageCenter &center = env->services().messages();
        QCOMPARE(center.title(), QStringLiteral("Bon nicht gedruckt"));
        QVERIFY2(center.message().endsWith(QStringLiteral("\nKassenDrucker ist nicht bereit: belegt")), qPrintable(center.message()));
        QCOMPARE(center.actionLabel(), QStringLiteral("Bon drucken"));
    }

    void terminalSaleLeaves_data() {
        QTest::addColumn<bool>("deviceLock");
        QTest::addColumn<bool>("split");
        QTest::newRow("device lock") << true << false;
        QTest::newRow("split part") << false << true;
    }
    void terminalSaleLeaves() {
        QFETCH(bool, deviceLock);
        QFETCH(bool, split);
        if (deviceLock) {
            // The lock sends staff back to the selection, so someone has to be signed in and
            // selected for the check on the stored staff to mean anything.
            signIn();
            turnDeviceLockOn();
        }
        addCart("t1", 4.8, 2);
        // The part to pay is read from this saved text. It holds one of the two Pils on the table,
        // which is why one split item is expected in the request.
        if (split)
            QVERIFY(prefs().setString("split_cart_mitte_t1",
                                      "{\"cartId\":\"cart-t1\",\"items\":[{\"productId\":\"p-pils\",\"name\":\"Pils\","
                                      "\"quantity\":1,\"price\":4.8,\"tax\":20}]}"));
        CheckoutScreenState *checkout = open("t1", "pm-karte", split);
        LogCapture log;
        checkout->processPayment("print");
        if (deviceLock) {
            // This router keeps the session it was made with, so the way out shows as the
            // location asked for.
            QTRY_VERIFY(log.contains("ROUTER: Redirect check - target: /select-staff,"));
            QVERIFY(!prefs().contains(SessionKeys::selectedStaff));
        } else {
            QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
            QCOMPARE(lastCheckoutBody().value("splitItems").toArray().size(), 1);
        }
    }

    // The booking fails after the card was charged: the charge is held, the next button books it
    // again without a second sale, and nothing can change what was charged.
    void failedBookingHoldsTheCharge() {
        addCart("t1", 4.8, 2);
        // A 409 answers the booking only. The terminal has approved the sale by then, so the card
        // is already charged.
        backend().setFault(checkoutPath, {409, 0, false, "{\"error\":\"kaputt\"}"});
        CheckoutScreenState *checkout = open("t1", "pm-karte");
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->cardChargeHeld());
        // The charge is marked as held before the payment run ends, so both are waited for; the
        // message and the next tap belong to the time after the run.
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY2(toast().startsWith("Fehler beim Abschließen: ") && toast().endsWith("\n" + heldNote), qPrintable(toast()));
        QCOMPARE(checkout->heldCardChargeText(), QStringLiteral("ZVT Terminal: €9,60 belastet, noch nicht gebucht"));

        // The payment choice is fixed.
        checkout->selectPaymentMethod("pm-bar");
        checkout->voucherChipTapped();
        checkout->setVoucher(2.0, QString("GUT-2025-0001"));
        checkout->setSplitPayment(true, {});
        // None of the four calls above may have had an effect: another method, a voucher or a
        // split would change the amount due while the card has already paid 9,60 €.
        QCOMPARE(checkout->selectedPaymentMethod()->id, QStringLiteral("pm-karte"));
        QVERIFY(!checkout->showVoucherInput());
        QCOMPARE(checkout->voucherDiscount(), 0.0);
        QVERIFY(!checkout->isSplitPayment());

        // Back asks first; "Bleiben" keeps the screen.
        checkout->backFromCheckout();
        QTRY_VERIFY(env->services().dialogs().top<ConfirmDialogState>());
        ConfirmDialogState *question = env->services().dialogs().top<ConfirmDialogState>();
        QCOMPARE(question->text(), QStringLiteral("Kartenzahlung erfolgt, aber nicht gebucht. Trotzdem verlassen?"));
        QCOMPARE(question->cancelLabel(), QStringLiteral("Bleiben"));
        QCOMPARE(question->confirmLabel(), QStringLiteral("Verlassen"));
        question->cancel();
        // Nothing is expected to happen, so there is no condition to poll for. The short wait
        // gives an unwanted change of page the time to show itself.
        QTest::qWait(20);
        QCOMPARE(router->currentPage()->name(), QStringLiteral("checkout"));

        backend().clearFault(checkoutPath);
        checkout->processPayment("print");
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
        // Two requests, the refused one and the repeat, but a single payment command at the
        // terminal: the second tap went straight to the booking.
        QCOMPARE(checkouts(), 2);
        QCOMPARE(authorisations(), 1);
        QCOMPARE(lastCheckoutBody().value("payment").toString(), QStringLiteral("pm-karte"));
    }

    // Leaving with a held charge says in the console what staff must book by hand.
    void leavingWithAHeldChargeLogsIt() {
        addCart("t1", 4.8, 2);
        backend().setFault(checkoutPath, {500, 0, false, "{}"});
        CheckoutScreenState *checkout = open("t1", "pm-karte");
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->cardChargeHeld());
        QTRY_VERIFY(!checkout->isProcessing());
        // Starts after the failed booking, so the line found below was written by leaving and not
        // by the failure.
        LogCapture log;
        checkout->backFromCheckout();
        QTRY_VERIFY(env->services().dialogs().top<ConfirmDialogState>());
        env->services().dialogs().top<ConfirmDialogState>()->confirm();
        // Back leads to the table's order screen, not to the map that a finished sale goes to.
        QTRY_VERIFY(router->currentLocation().startsWith("/order/mitte/t1?refresh="));
        // The dash stands for the reference this terminal did not give; the amount is 4.8 times 2,
        // written with a point.
        QVERIFY(log.contains("Left with an unbooked card charge: provider zvt, transaction -, amount 9.60"));
    }

    void terminalOutcomesThatBookNothing_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("connections");
        // The number of connections tells the rows apart: a cancelled sale did reach the terminal,
        // while inactive settings stop the payment before any connection is made.
        QTest::newRow("cancelled at the terminal") << true << "Zahlung am Terminal abgebrochen" << 1;
        QTest::newRow("inactive settings")
            << false << "ZVT Terminal ist nicht konfiguriert. Bitte im Backoffice einrichten." << 0;
    }
    void terminalOutcomesThatBookNothing() {
        QFETCH(bool, active);
        QFETCH(QString, message);
        QFETCH(int, connections);
        if (!active)
            setZvtSettings(backend(), "default",
                           QJsonObject{{"isActive", false}, {"host", "127.0.0.1"}, {"port", int(terminal->serverPort())}});
        // The terminal accepts the command and then reports an abort. In the inactive row this
        // reply stays in the queue, since nobody connects.
        terminal->queueSaleReply({ZvtTerminalStep::send(ScriptedZvtTerminal::ack()),
                                  ZvtTerminalStep::send(ScriptedZvtTerminal::abort())});
        addCart("t1", 4.8);
        CheckoutScreenState *checkout = open("t1", "pm-karte");
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        QCOMPARE(toast(), message);
        QCOMPARE(terminal->connectionCount(), connections);
        QCOMPARE(checkouts(), 0);
        // No money has moved, so nothing is held, and the buttons and the chosen method are ready
        // for another try.
        QVERIFY(!checkout->cardChargeHeld());
        QVERIFY(checkout->paymentActionsEnabled());
        QCOMPARE(checkout->selectedPaymentMethod()->id, QStringLiteral("pm-karte"));
    }

    // No sale: an unknown provider, Viva.com on the desktop (no settings asked) and an amount due
    // of 0 are booked by hand with the chosen method.
    void bookedByHand_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<double>("voucher");
        QTest::newRow("unknown provider") << "foo" << 0.0;
        QTest::newRow("Viva.com on the desktop") << "viva" << 0.0;
        // The voucher covers the whole bill, 4.8 less 4.8, so nothing is left to charge and the
        // terminal is not contacted although its settings are active.
        QTest::newRow("amount due 0") << "zvt" << 4.8;
    }
    void bookedByHand() {
        QFETCH(QString, provider);
        QFETCH(double, voucher);
        addCardMethod("pm-test", provider);
        addCart("t1", 4.8);
        CheckoutScreenState *checkout = open("t1", "pm-test");
        if (voucher > 0)
            checkout->setVoucher(voucher, QString("GUT-2025-0001"));
        checkout->processPayment("print");
        // This road stays on the screen and reports success there, where a terminal sale leaves at
        // once.
        QTRY_VERIFY(checkout->checkoutSuccess());
        const QJsonObject body = lastCheckoutBody();
        QCOMPARE(body.value("payment").toString(), QStringLiteral("pm-test"));
        QVERIFY(!body.contains("transactionCode"));
        QCOMPARE(terminal->connectionCount(), 0);
        // The provider is ruled out by the platform before its settings matter, so not even one
        // request for them may be seen.
        QVERIFY(backend().requestsTo("/api/viva/settings").isEmpty());
        QCOMPARE(prefs().getString("last_payment_method_mitte").value_or(""), QStringLiteral("pm-test"));
    }

    // A terminal that reports a tip and a reference: both go with the checkout.
    void terminalTipAndCodeAreBooked() {
        auto *viva = qobject_cast<VivaTerminalService *>(env->services().paymentProviderRegistry().get("viva"));
        // The cast gives null if the registry has no such provider or one of another type, and the
        // next line would then crash instead of failing the test.
        QVERIFY(viva);
        // Replaces the desktop platform, on which the same provider falls back to booking by hand,
        // with one that has a terminal application.
        viva->usePlatform(VivaPlatform{true, std::make_shared<ApprovingVivaBridge>(), {}});
        addCardMethod("pm-viva", "viva");
        addCart("t1", 4.8);
        CheckoutScreenState *checkout = open("t1", "pm-viva");
        checkout->processPayment("print");
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
        const QJsonObject body = lastCheckoutBody();
        QCOMPARE(body.value("transactionCode").toString(), QStringLiteral("VIVA-77"));
        QCOMPARE(body.value("tipAmount").toDouble(), 2.0);
    }

    // "QR Code" on the terminal path opens the QR screen; a reply without amounts shows the
    // amount due.
    void terminalQrOpensTheQrScreen() {
        addCart("t1", 4.8, 2);
        // A fault with status 200 is used here to script the reply: an order and an invoice
        // number, but no total. The amount in the address then has to come from the screen, 4.8
        // times 2.
        backend().setFault(checkoutPath, {200, 0, false, "{\"id\":\"o-1\",\"invoiceNumber\":\"1001\"}"});
        CheckoutScreenState *checkout = open("t1", "pm-karte");
        checkout->processPayment("qr");
        QTRY_COMPARE(router->currentPage()->name(), QStringLiteral("checkout-qr"));
        QVERIFY2(router->currentLocation().contains("invoice=1001") && router->currentLocation().contains("&amount=9.60"),
                 qPrintable(router->currentLocation()));
        QCOMPARE(authorisations(), 1);
    }

    // SumUp path ------------------------------------------------------------------------------

    void sumUpSimulationBooksAndRedirects() {
        setSumUpActive(true);
        addCardMethod("pm-sumup", "sumup");
        addCart("t1", 4.8);
        // A fixed time makes the simulated reference predictable. The reader approves after two
        // seconds, so 1765000000000 becomes 1765000002000 in the code checked below.
        env->clock().set(QDateTime::fromMSecsSinceEpoch(1765000000000));
        CheckoutScreenState *checkout = open("t1", "pm-sumup");
        payWithSumUp(checkout, "print");
        // The delay before leaving starts with the success, so the clock may move on only after it
        // has been seen.
        QTRY_VERIFY(checkout->checkoutSuccess());
        const QJsonObject body = lastCheckoutBody();
        QCOMPARE(body.value("payment").toString(), QStringLiteral("pm-sumup"));
        QCOMPARE(body.value("transactionCode").toString(), QStringLiteral("MOCK-1765000002000"));
        QVERIFY(!body.contains("tipAmount"));
        // One millisecond short of a second the screen must still be there, and the next one takes
        // it away, which pins the delay to exactly one second.
        timers->advance(999ms);
        QCOMPARE(router->currentPage()->name(), QStringLiteral("checkout"));
        timers->advance(1ms);
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }

    void sumUpUnavailableBooksNothing_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("simulation off") << "simulation off";
        QTest::newRow("inactive") << "inactive";
        QTest::newRow("settings 500") << "500";
    }
    void sumUpUnavailableBooksNothing() {
        QFETCH(QString, situation);
        // Settings are active in the other two rows, so there only the missing simulation or the
        // failed request can be the cause.
        setSumUpActive(situation != QLatin1String("inactive"));
        if (situation == QLatin1String("simulation off"))
            env->services().useSumUpService(std::make_unique<SumUpService>(
                env->services().apiClient(), env->services().timers(), env->clock(), SumUpServiceOptions{false}));
        if (situation == QLatin1String("500"))
            backend().setFault("/api/sumup/settings", {500, 0, false, "{}"});
        addCardMethod("pm-sumup", "sumup");
        addCart("t1", 4.8);
        CheckoutScreenState *checkout = open("t1", "pm-sumup");
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        QCOMPARE(toast(), QStringLiteral("SumUp ist nicht verfügbar. Bitte überprüfen Sie die Einstellungen."));
        QCOMPARE(checkouts(), 0);
        // Only a failed request can heal by itself on the next tap; the other two rows are
        // finished here.
        if (situation != QLatin1String("500"))
            return;
        // A failed load is not kept: the next try asks again, and books.
        backend().clearFault("/api/sumup/settings");
        payWithSumUp(checkout, "print");
        // One request that failed and one from the second try. A remembered failure would leave
        // this at one and keep SumUp blocked.
        QCOMPARE(backend().requestsTo("/api/sumup/settings").size(), 2);
        QTRY_VERIFY(checkout->checkoutSuccess());
        // Lets the pending way out run, so that no timer is left waiting when cleanup begins.
        timers->advance(1s);
    }

    void sumUpQrShowsTheAmountDue() {
        setSumUpActive(true);
        addCardMethod("pm-sumup", "sumup");
        addCart("t1", 10.0);
        backend().setFault(checkoutPath, {200, 0, false, "{\"id\":\"o-1\",\"invoiceNumber\":\"1001\"}"});
        CheckoutScreenState *checkout = open("t1", "pm-sumup");
        // The voucher takes 2.00 off the 10.00, and the QR screen has to show the 8.00 that the
        // card paid.
        checkout->setVoucher(2.0, QString("GUT-2025-0001"));
        payWithSumUp(checkout, "qr");
        QTRY_COMPARE(router->currentPage()->name(), QStringLiteral("checkout-qr"));
        QVERIFY2(router->currentLocation().contains("&amount=8.00"), qPrintable(router->currentLocation()));
    }

    // A move of the table begins while the reader takes the card (here another screen of this
    // till sent it): the charge is not booked onto a table whose cart may have gone, staff read
    // the move's wait, and the charge stays held. Once the move is known, "Bon drucken" books the
    // charge once, without a second sale.
    void aMoveBegunDuringTheSaleHoldsItsBooking() {
        setSumUpActive(true);
        addCardMethod("pm-sumup", "sumup");
        addCart("t1", 4.8);
        CheckoutScreenState *checkout = open("t1", "pm-sumup");
        LogCapture log;
        checkout->processPayment("print");
        // The move must begin after the reader was asked. Written earlier, it would meet the
        // payment before any charge exists.
        QTRY_VERIFY(log.contains("[SumUpService] Amount: €"));
        const QString wait = QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 läuft – bitte warten");
        UnsettledRequest move;
        move.key = QStringLiteral("move|mitte/t1/t3");
        move.kind = UnsettledKind::move;
        move.branch = QStringLiteral("mitte");
        move.seat = QStringLiteral("t1");
        move.sentAt = env->clock().now();
        // The recheck lies 65 seconds ahead and the reader needs only two, so the move is still
        // open when the approval arrives.
        move.recheckAt = move.sentAt.addSecs(65);
        move.label = QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3");
        move.waitText = wait;
        move.details = Json{{"targetSeat", "/seat/t3"}};
        UnsettledRequests &record = env->services().unsettledRequests();
        QVERIFY(record.write(move));
        QCOMPARE(checkout->seatHoldText(), wait);

        timers->advance(2s); // the reader approves
        QTRY_VERIFY(checkout->cardChargeHeld() && !checkout->isProcessing());
        QCOMPARE(checkouts(), 0);
        QVERIFY2(toast().contains(wait) && toast().contains(heldNote), qPrintable(toast()));
        // With the table still on hold the tap is refused before any request: the toast is there
        // at once, and the number of checkouts stays at 0.
        checkout->processPayment("print");
        QCOMPARE(toast(), wait);
        QCOMPARE(checkouts(), 0);

        // Settling the record lifts the hold, and the open screen notices it without being loaded
        // again.
        QVERIFY(record.settle(move.key));
        QVERIFY(checkout->seatHoldText().isEmpty());
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(checkouts(), 1);
        QVERIFY(lastCheckoutBody().value("transactionCode").toString().startsWith("MOCK-"));
        // The capture has run since before the first tap, so a single amount line proves that the
        // later taps did not start another sale.
        QCOMPARE(log.lines().filter("[SumUpService] Amount: €").size(), 1);
        timers->advance(1s);
    }

    // Vouchers ----------------------------------------------------------------------------------

    // The redemption is answered 500 before the backend acted (nothing spent) or after it (spent
    // all the same). Either way staff keep one message, and "Erneut einlösen" spends the voucher's
    // share on the invoice exactly once in all.
    void aFailedRedemptionIsSpentOnceOnRequest_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<bool>("backendActed");
        QTest::addColumn<QString>("afterRetry");
        // A voucher of 50 € on a bill of 9,60 €: paid by the voucher alone, by hand.
        QTest::newRow("by hand, not spent") << "pm-bar" << "GUT-2025-0001" << false
                                            << "Gutschein GUT-2025-0001 über €9,60 auf Rechnung";
        // The backend did act, so the retry finds the voucher on the invoice and reports that
        // instead of spending it again. 40,40 € of the 50 € remain, so the balance alone would not
        // forbid a second redemption.
        QTest::newRow("by hand, spent") << "pm-bar" << "GUT-2025-0001" << true
                                        << "Geprüft: Der Gutschein GUT-2025-0001 ist auf Rechnung";
        // A voucher of 10 € on a bill of 14,40 €: the rest on the card.
        // A voucher of 10 € on a bill of 14,40 €: the rest on the card. Spent, it is used up, and
        // the backend says so.
        const QString redeemed = "Gutschein GUT-2025-0002 über €10,00 auf Rechnung";
        const QString usedUp = "Der Gutschein GUT-2025-0002 lässt sich laut Server nicht mehr einlösen: Gutschein ist "
                               "bereits aufgebraucht.";
        QTest::newRow("terminal, not spent") << "pm-karte" << "GUT-2025-0002" << false << redeemed;
        QTest::newRow("terminal, spent") << "pm-karte" << "GUT-2025-0002" << true << usedUp;
        QTest::newRow("SumUp, not spent") << "pm-sumup" << "GUT-2025-0002" << false << redeemed;
        QTest::newRow("SumUp, spent") << "pm-sumup" << "GUT-2025-0002" << true << usedUp;
    }
    void aFailedRedemptionIsSpentOnceOnRequest() {
        QFETCH(QString, method);
        QFETCH(QString, voucher);
        QFETCH(bool, backendActed);
        QFETCH(QString, afterRetry);
        // The receipt prints: no printing failure stands in for the message looked for.
        FakePrinter printer;
        useBranchPrinter(printer);
        if (method == QLatin1String("pm-sumup")) {
            setSumUpActive(true);
            addCardMethod("pm-sumup", "sumup");
        }
        const bool wholeBill = voucher == QLatin1String("GUT-2025-0001");
        // Two Pils make 9,60 €, which the 50 € voucher covers alone. Three make 14,40 €, of which
        // the 10 € voucher pays its full value and the card the remaining 4,40 €.
        addCart("t1", 4.8, wholeBill ? 2 : 3);
        // Read before anything is spent, as the last checks measure the balance against it.
        const double balance = voucherBalance(voucher);
        const double share = wholeBill ? 9.6 : 10.0;
        // Both faults give the screen the same 500. They differ only in whether the redemption has
        // been stored, which the screen cannot know from the answer.
        backend().setFault(redeemPath, backendActed ? FakeFault::errorAfterActing(500, "Datenbank überlastet")
                                                : FakeFault::answering(500, "{\"error\":\"Datenbank überlastet\"}"));
        CheckoutScreenState *checkout = open("t1", method);
        checkout->setVoucherCodeText(voucher);
        checkout->validateVoucher();
        QTRY_VERIFY(checkout->voucherApplied());
        LogCapture log;
        checkout->processPayment("print");
        if (method == QLatin1String("pm-sumup")) {
            QTRY_VERIFY(log.contains("[SumUpService] Amount: €"));
            timers->advance(2s);
        }
        QTRY_COMPARE(backend().requestsTo(redeemPath).size(), 1);
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        // It stays, whatever the road showed after it.
        QTRY_COMPARE(env->services().messages().actionLabel(), QStringLiteral("Erneut einlösen"));
        const QString text = toast();
        const QString invoice = invoiceOfT1();
        QVERIFY(!invoice.isEmpty());
        // The share is written the way staff see it: 9.6 becomes "€9.60" and then "€9,60".
        QVERIFY2(text.contains(voucher) && text.contains(QString("€%1").arg(share, 0, 'f', 2).replace('.', ',')) &&
                     text.contains("Rechnung " + invoice),
                 qPrintable(text));
        // A 500 leaves open whether it was spent, and the backend may still act on it for a while.
        QVERIFY2(text.contains("eventuell trotzdem eingelöst") && text.contains(" Uhr: bis dahin kann der Server") &&
                     text.contains("Meldung des Servers: Datenbank überlastet"),
                 qPrintable(text));
        // Staff get the server's own sentence, but no status code and no technical wording.
        QVERIFY2(!text.contains("500") && !text.contains("Failed") && !text.contains("Exception"), qPrintable(text));
        QCOMPARE(redemptions().size(), backendActed ? 1 : 0);

        backend().clearFault(redeemPath);
        if (!backendActed) {
            // The balance shows nothing spent, but the backend may still act on the request it
            // answered with 500: for one more limit the button only reads.
            env->services().messages().pressAction();
            QTRY_VERIFY2(toast().contains("noch nicht eingelöst") && toast().contains("bitte bis"), qPrintable(toast()));
            QTRY_COMPARE(env->services().jobs().pending(), 0);
            QCOMPARE(env->services().messages().actionLabel(), QStringLiteral("Erneut einlösen"));
            // Still the one request from the payment: this press has only read the voucher's
            // state.
            QCOMPARE(backend().requestsTo(redeemPath).size(), 1);
            // Goes past the time up to which the message asked staff to wait, so the next press
            // may send the redemption again.
            env->clock().advanceSeconds(31);
        }
        env->services().messages().pressAction();
        QTRY_VERIFY2(toast().contains(afterRetry), qPrintable(toast()));
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        QCOMPARE(redemptions().size(), 1);
        QVERIFY(!redemptions().first()["orderId"].toString().isEmpty());
        QCOMPARE(redemptions().first()["amountUsed"].toDouble(), share);
        // 50 less 9.6 leaves 40.4, and 10 less 10 leaves exactly 0. The exact zero matters, since
        // QCOMPARE allows doubles only a relative difference, which is none at zero.
        QCOMPARE(voucherBalance(voucher), balance - share);
        // Where the backend had acted, the button settles the matter by reading alone. Otherwise
        // the second request is the one that spends the voucher.
        QCOMPARE(backend().requestsTo(redeemPath).size(), backendActed ? 1 : 2);
    }
};

} // namespace tst_checkout_card_payment

// Runs each test slot, and each row of a table-driven one, between its own init and cleanup.
QTEST_MAIN(tst_checkout_card_payment::TestCheckoutCardPayment)
#include "tst_checkout_card_payment.moc"
