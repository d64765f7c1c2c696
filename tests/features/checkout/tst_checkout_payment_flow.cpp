// The checkout's payment flow against the fake backend: the manual booking with its request body,
// status lines, cart key, last method and way out; the cash drawer; split payments; deposit
// returns; failures and time-outs; special bookings; the voucher redemption; the QR route; the
// device lock; a screen closed while the booking runs.
#include "core/auth/auth_state_provider.h"
#include "core/auth/session_keys.h"
#include "core/error/message_center.h"
#include "core/providers/map_data_provider.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/services/printer_preference_keys.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "core/services/device_switch_notifier.h"
#include "core/services/order_service.h"
#include "core/utils/detached.h"
#include "core/utils/preferences_store.h"
#include "core/services/printing/cups_raw_spooler.h"
#include "core/services/usb_printer_service.h"
#include "fake_printer.h"
#include "fake_process_runner.h"
#include "fake_timer_source.h"
#include "features/checkout/checkout_payment_rules.h"
#include "features/checkout/checkout_screen_state.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>
#include <algorithm>

namespace tst_checkout_payment_flow {

namespace {
const QString checkoutPath = QStringLiteral("/api/cart/checkout");
const QString redeemPath = QStringLiteral("/api/pos/voucher/redeem");
} // namespace

// The tests seed carts in the fake backend, open a CheckoutScreenState on them, start a payment
// and then read the result from the recorded requests, the preferences, the message center and the
// router. Time-dependent steps run on a fake timer source, so a test has to advance it before the
// way out happens.
class TestCheckoutPaymentFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Not owned: it points into the timer source handed to the services in init() and is valid
    // until env is reset.
    FakeTimerSource *timers = nullptr;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<CheckoutScreenState> state;
    // The status lines in the order the screen showed them, without direct repeats. Only init()
    // clears the list, so a second open() in one test would append to it.
    QStringList statuses;

    PreferencesStore &prefs() { return env->services().preferences(); }
    FakeBackend &backend() { return env->backend(); }
    QString toast() { return env->services().messages().message(); }

    // The array read from the state is a copy, so it has to be inserted again after the append.
    // Ids follow from the seat: "t1" gives cart "cart-t1" on "/seat/t1". Earlier carts stay, which
    // lets one test use two seats.
    void addCart(const QString &seat, const QJsonArray &items) {
        QJsonArray carts = backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", "cart-" + seat}, {"seatId", "/seat/" + seat}, {"branchId", "/branch/mitte"},
                                 {"status", "checkout"}, {"createdAt", "2026-12-14T17:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T17:00:00.000Z"}, {"items", items}});
        backend().state().insert("carts", carts);
    }
    // The total of a cart follows from these lines: line(25.0, 2) makes 50.00, and a negative
    // price makes a deposit return.
    static QJsonObject line(double price, int quantity = 1) {
        return QJsonObject{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"},
                           {"quantity", quantity}, {"price", price}, {"tax", 20}};
    }

    // Call it after the cart, the preferences and the faults are in place, because binding starts
    // the loading. The returned pointer stays owned by the state member and dies when that is
    // reset.
    CheckoutScreenState *open(const QString &seat, bool split = false) {
        // The router gets its session as fixed values, so a test reaches the checkout without
        // signIn(). That call is needed only where the services themselves must know the staff
        // member.
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", seat, split));
        state = std::make_unique<CheckoutScreenState>();
        state->setPage(router->currentPage());
        // Connected before bind() so that no status is missed. The signal can come again with an
        // unchanged status, hence the comparison with the last entry. The null check covers a
        // signal sent while the screen is being destroyed, when the unique_ptr is already empty.
        connect(state.get(), &CheckoutScreenState::changed, this, [this] {
            if (state && !state->processingStatus().isEmpty() &&
                (statuses.isEmpty() || statuses.last() != state->processingStatus()))
                statuses.append(state->processingStatus());
        });
        state->bind(env->services());
        // The macro contains a plain return on failure, which does not compile in a function that
        // returns a pointer, so it sits in a void lambda. After a time-out only the lambda is
        // left: the test is marked as failed, but open() still returns the screen.
        [&] { QTRY_VERIFY(state->contentView() != "loading"); }();
        return state.get();
    }

    // Needs at least one recorded checkout request, since last() must not be called on an empty
    // list. Wait for the success or the failure of the payment first.
    QJsonObject lastCheckoutBody() { return backend().requestsTo(checkoutPath).last().jsonObject(); }

    // The steps build on each other: the session must have finished loading before the login, and
    // the branch and the staff member are chosen within the session that the login opens.
    void signIn() {
        AuthStateProvider &session = env->services().authState();
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login("chef", "demo1234"));
        await(session.notifier().selectBranch("/branch/mitte"));
        await(session.notifier().selectStaff("s-anna"));
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
        // The source works on the environment's clock, so advancing the timers moves the app's
        // time as well. The split-part test relies on this: 2000 ms after 1765000000000 the clock
        // reads 1765000002000.
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        // Taken before the move, after which the local unique_ptr is empty.
        timers = fake.get();
        env->services().useTimers(std::move(fake));
        statuses.clear();
    }
    void cleanup() {
        // Printing and other jobs can outlast the success view. They use the services, so they
        // have to end before the environment goes.
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        QTest::qWait(100);
        // The screen uses the router's page and the services, so it goes first and the environment
        // last.
        state.reset();
        router.reset();
        env.reset();
    }

    void cashReceiptBooksAndLeaves() {
        addCart("t1", {line(4.8)});
        // Stands for the locally stored cart of this seat. Its content does not matter here, only
        // that the booking removes the key.
        QVERIFY(prefs().setString("cart_mitte_t1", "{}"));
        // Reads the map data once so that the count below is a baseline. The last check then
        // proves that leaving the checkout loads it again.
        await(env->services().mapDataProvider().read("mitte"));
        const int mapReads = backend().requestsTo("/api/pos/map-data").size();
        CheckoutScreenState *checkout = open("t1");
        // Nothing was selected, so this is the screen's own choice.
        QCOMPARE(checkout->selectedPaymentMethod()->id, QStringLiteral("pm-bar"));
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        // The raw bytes are compared because the order of the keys matters here, and a QJsonObject
        // would sort them and hide a change.
        const QByteArray body = backend().requestsTo(checkoutPath).last().body;
        QVERIFY2(body.startsWith("{\"seat\":\"t1\",\"payment\":\"pm-bar\",\"cartId\":\"cart-t1\""), body.constData());
        // The whole sequence appears on a plain cash receipt too, including the voucher line,
        // although no voucher is set.
        QCOMPARE(statuses, (QStringList{"Zahlungsinformationen werden geprüft...", "Rechnung wird erstellt...",
                                        "Gutschein wird eingelöst...", "Küchenbon wird gedruckt...",
                                        "Rechnung wird gedruckt..."}));
        QCOMPARE(prefs().getString("last_payment_method_mitte").value_or(""), QStringLiteral("pm-bar"));
        QVERIFY(!prefs().contains("cart_mitte_t1"));
        QVERIFY(!checkout->isProcessing());
        QVERIFY(checkout->processingStatus().isEmpty());
        // The two steps pin the delay to exactly 1000 ms: after 999 ms the checkout is still open,
        // and the last millisecond triggers the way out.
        timers->advance(std::chrono::milliseconds(999));
        QCOMPARE(router->currentLocation(), RoutePaths::checkout("mitte", "u", "s", "t1"));
        timers->advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
        QTRY_VERIFY(backend().requestsTo("/api/pos/map-data").size() > mapReads);
    }

    // An empty byte array means that no drawer kick is expected. The kick needs both a cash method
    // and local printer settings, so each of the other two rows takes away one of these
    // conditions.
    void cashDrawer_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("backendPrinters");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cash, local printer") << "pm-bar" << false << QByteArray::fromHex("1b700019fa");
        QTest::newRow("cash, backend printers") << "pm-bar" << true << QByteArray();
        QTest::newRow("card") << "pm-ec-manuell" << false << QByteArray();
    }
    void cashDrawer() {
        QFETCH(QString, method);
        QFETCH(bool, backendPrinters);
        QFETCH(QByteArray, bytes);
        FakePrinter printer;
        // The fake printer listens on a port chosen at start, so the port has to be written to the
        // preferences before the payment. Zero would mean that it is not listening.
        const quint16 port = printer.start();
        QVERIFY(port != 0);
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::cashDrawerEnabled, true));
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::useBackendPrinterSettings, backendPrinters));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerConnectionType, "network"));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerIp, "127.0.0.1"));
        QVERIFY(prefs().setInt(PrinterPreferenceKeys::printerPort, port));
        addCart("t1", {line(4.8)});
        CheckoutScreenState *checkout = open("t1");
        checkout->selectPaymentMethod(method);
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        // A receipt may follow on the same local printer; the kick, when sent, comes first.
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        // The kick must be a print job of its own and the first one. A receipt alone does not
        // count, because its bytes differ. The list is checked for being empty first, as first()
        // requires an entry.
        const bool kicked = !printer.jobs().isEmpty() && printer.jobs().first() == QByteArray::fromHex("1b700019fa");
        QCOMPARE(kicked, !bytes.isEmpty());
    }

    // A cash payment on a CUPS queue that is not ready: the drawer kick, the slips and the receipt
    // are one output, held up once by the queue within their bound (one `lp` limit, the 5-s wait,
    // one `cancel` limit: 18 s) on the app's clock. The receipt goes to CUPS once the kick is
    // handed over, both are followed side by side and withdrawn together; once CUPS did not
    // answer, the receipt is not tried. The receipt's message that stays says why; the drawer's
    // reason is only logged.
    void cupsThatIsNotReadyHoldsThePaymentOnce_data() {
        // heldMs is the time the payment may be held on the app's clock. The stopped queue costs
        // the 5-s wait. With the frozen service the single `lp` call runs into its limit after 8
        // s, and neither a wait nor a `cancel` follows.
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<qint64>("heldMs");
        QTest::newRow("stopped queue") << false << "Bon ist nicht bereit: angehalten" << qint64(5000);
        QTest::newRow("frozen cupsd") << true << "CUPS antwortet nicht" << qint64(8000);
    }

    void cupsThatIsNotReadyHoldsThePaymentOnce() {
        QFETCH(bool, frozen);
        QFETCH(QString, reason);
        QFETCH(qint64, heldMs);
        auto runner = std::make_unique<FakeProcessRunner>();
        // The reference stays valid after the runner is moved into the services, because only the
        // ownership changes and the object stays where it is.
        FakeProcessRunner &cups = *runner;
        // A hanging command then runs into its limit on fake time, so the 8 s pass without real
        // waiting.
        cups.useTimers(*timers);
        // Shared by the two handlers below: `lp` counts the jobs and `lpstat` lists them. Both
        // handlers live on in the runner after this function has returned, so the counter cannot
        // be a plain local variable.
        auto queued = std::make_shared<int>(0);
        cups.setHandler(QStringLiteral("lp"), [queued](const ProcessRequest &) {
            return processResult(0, "request id is Bon-" + QByteArray::number(++*queued) + " (1 file(s))\n");
        });
        // The device query gets the queue's address, and other queries get the job list plus the
        // state of the queue. After two `lp` calls the list holds Bon-1 and Bon-2. Jobs are not
        // removed from it, so the queue never appears to have printed them.
        cups.setHandler(QStringLiteral("lpstat"), [queued](const ProcessRequest &request) {
            if (request.arguments == QStringList{QStringLiteral("-v")})
                return processResult(0, "device for Bon: socket://127.0.0.1:9\n");
            QByteArray listing;
            for (int job = 1; job <= *queued; ++job)
                listing += "Bon-" + QByteArray::number(job) + "  root  1024  Thu Dec 17 14:56:25 2026\n\tAlerts: none\n";
            return processResult(0, listing + "printer Bon disabled since Thu Dec 17 14:56:25 2026 -\n\tPaused\n"
                                              "\tForm mounted:\n\tAlerts: paused\n");
        });
        cups.respond(QStringLiteral("cancel"), 0, {});
        FakeClock &clock = env->clock();
        // The spooler works on the same runner, timers and clock as the rest of the test. With a
        // clock of its own, the measured holding time would mean nothing.
        auto spooler = std::make_unique<CupsRawSpooler>(cups, [this]() -> TimerSource & { return *timers; }, clock);
        env->services().usePrinterSystem(std::move(runner), std::move(spooler), PrinterPlatform::Cups);
        env->services().usbPrinterService().setJobFileDirectory(env->tempPath(QString()));
        env->services().usbPrinterService().setJobFileRemovalDelay(std::chrono::milliseconds(1));
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::cashDrawerEnabled, true));
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::useBackendPrinterSettings, false));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerConnectionType, "usb"));
        // Must match the queue name in the canned CUPS replies, as the printer is looked up by it.
        QVERIFY(prefs().setString(PrinterPreferenceKeys::usbPrinterDevice, "Bon"));
        // The printer is found before the payment; then CUPS stops answering.
        QVERIFY(await(env->services().usbPrinterService().connectToPrinter(UsbPrinterDevice{"Bon", {}, {}})));
        if (frozen)
            cups.hang(QStringLiteral("lp"));
        addCart("t1", {line(4.8)});
        CheckoutScreenState *checkout = open("t1");
        checkout->selectPaymentMethod("pm-bar");
        // Collects the messages as they appear, because a later one can replace the one this test
        // looks for.
        QStringList shown;
        connect(&env->services().messages(), &MessageCenter::currentChanged, this, [this, &shown] {
            if (env->services().messages().showing())
                shown.append(env->services().messages().message());
        });
        LogCapture log;
        // Taken from the app's clock, so real time spent in the event loop does not count.
        const QDateTime tapped = clock.now();
        checkout->processPayment("print");
        // Each round lets pending events run and then moves the app's time by 20 ms, so the loop
        // gives up after 60 s of app time. Small steps matter: one large jump could pass several
        // limits at once and blur the measured time.
        for (int step = 0; step < 3000 && !checkout->checkoutSuccess(); ++step) {
            QTest::qWait(1);
            timers->advance(std::chrono::milliseconds(20));
        }
        QVERIFY2(checkout->checkoutSuccess(), qPrintable(log.lines().join('\n')));
        const qint64 held = tapped.msecsTo(clock.now());
        // The lambda holds a reference to the local list, while its context, the test object,
        // lives on. The connection must be cut before the list goes out of scope.
        disconnect(&env->services().messages(), nullptr, this, nullptr);
        // The upper bound proves that the output is held only once: a second 5-s wait would give
        // about 10000 ms, well over the 6000 allowed for the stopped queue.
        QVERIFY2(held >= heldMs && held <= heldMs + 1000, qPrintable(QString::number(held)));
        // The kick and the receipt went to CUPS and were withdrawn, the receipt first; after an
        // `lp` that never answered, nothing more was tried.
        QCOMPARE(cups.requestsOf(QStringLiteral("lp")).size(), frozen ? 1 : 2);
        QCOMPARE(cups.requestsOf(QStringLiteral("cancel")).size(), frozen ? 0 : 2);
        // The kick was queued as job 1 and the receipt as job 2, so the receipt's number comes
        // first.
        if (!frozen)
            QCOMPARE(cups.requestsOf(QStringLiteral("cancel")).first().arguments, QStringList{"2"});
        QVERIFY2(log.contains(QStringLiteral("Kassenlade: ❌ Fehler (Pin 0)")), qPrintable(log.lines().join('\n')));
        QCOMPARE(env->services().messages().title(), QStringLiteral("Bon nicht gedruckt"));
        // The reason has to be the last line of a message that begins with the receipt number. All
        // collected messages are searched, as the order among them is not fixed here.
        QVERIFY2(std::any_of(shown.cbegin(), shown.cend(),
                             [&reason](const QString &message) {
                                 return message.startsWith(QStringLiteral("Beleg Nr. ")) && message.endsWith('\n' + reason);
                             }),
                 qPrintable(shown.join(" | ")));
        for (const QString &message : std::as_const(shown))
            QVERIFY2(!message.contains(QStringLiteral("Kassenlade")), qPrintable(message));
    }

    void splitPaymentBooksBothParts() {
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::cashDrawerEnabled, true));
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::useBackendPrinterSettings, false));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerConnectionType, "network"));
        FakePrinter printer;
        const quint16 port = printer.start();
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerIp, "127.0.0.1"));
        QVERIFY(prefs().setInt(PrinterPreferenceKeys::printerPort, port));
        // Two at 25.00 make 50.00, which the parts of 30.00 and 20.00 below cover exactly. A
        // different sum would be refused before any request.
        addCart("t1", {line(25.0, 2)});
        CheckoutScreenState *checkout = open("t1");
        const PaymentMethod bar = checkout->paymentMethods().at(0);
        const PaymentMethod card = checkout->paymentMethods().at(1);
        checkout->setSplitPayment(true, {{bar, 30.00}, {card, 20.00}});
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        const QJsonObject body = lastCheckoutBody();
        // The single payment field is filled even for a split. The amounts travel only in
        // paymentSplits, in the order in which they were set.
        QCOMPARE(body.value("payment").toString(), QStringLiteral("pm-bar"));
        QCOMPARE(body.value("paymentSplits").toArray(),
                 (QJsonArray{QJsonObject{{"paymentId", "pm-bar"}, {"amount", 30.0}},
                             QJsonObject{{"paymentId", "pm-karte"}, {"amount", 20.0}}}));
        // One cash part is enough to open the drawer, and the kick again comes before any receipt.
        QTRY_VERIFY(!printer.jobs().isEmpty());
        QTRY_COMPARE(printer.jobs().first(), QByteArray::fromHex("1b700019fa"));
        // A split has no single method to preselect next time, so none is remembered.
        QVERIFY(!prefs().contains("last_payment_method_mitte"));
    }

    // The first row misses the total by one cent: 30.00 and 19.99 make 49.99 instead of 50.00. In
    // the second row the sum fits, so only the kind of the second method can be the reason for the
    // refusal.
    void splitChecksStopTheRoad_data() {
        QTest::addColumn<double>("secondAmount");
        QTest::addColumn<bool>("sumUp");
        QTest::addColumn<QString>("message");
        QTest::newRow("mismatch") << 19.99 << false << "Split-Zahlungen stimmen nicht mit dem Betrag überein.";
        QTest::newRow("SumUp part") << 20.00 << true << "SumUp ist bei Split-Zahlungen nicht verfügbar.";
    }
    void splitChecksStopTheRoad() {
        QFETCH(double, secondAmount);
        QFETCH(bool, sumUp);
        QFETCH(QString, message);
        addCart("t1", {line(25.0, 2)});
        CheckoutScreenState *checkout = open("t1");
        // A copy: the flag is set on the part passed to the split, not on the screen's own list of
        // methods.
        PaymentMethod second = checkout->paymentMethods().at(1);
        second.isSumUp = sumUp;
        checkout->setSplitPayment(true, {{checkout->paymentMethods().at(0), 30.00}, {second, secondAmount}});
        checkout->processPayment("print");
        // Read without waiting, because the checks run within processPayment() itself, before
        // anything asynchronous starts.
        QCOMPARE(toast(), message);
        QVERIFY(!checkout->isProcessing());
        // Gives a request sent by mistake the time to reach the backend. Without the pause the
        // next check could pass too early.
        QTest::qWait(50);
        QVERIFY(backend().requestsTo(checkoutPath).isEmpty());
    }

    void depositReturnOnlyOnItsSeat() {
        // The only line is negative, so the total is -0.25. On an ordinary seat this is refused at
        // once, while the same cart on the deposit-return seat is booked.
        addCart("t1", {line(-0.25)});
        CheckoutScreenState *checkout = open("t1");
        checkout->processPayment("print");
        QCOMPARE(toast(), QStringLiteral("Reine Pfandretoure bitte über Kassenausgang/Retoure buchen."));
        QVERIFY(!checkout->isProcessing());
        QTest::qWait(50);
        QVERIFY(backend().requestsTo(checkoutPath).isEmpty());

        // open() replaces the router before the screen, so the old screen has to go first or it
        // would outlive the page it was given.
        state.reset();
        addCart("special-deposit-return-mitte", {line(-0.25)});
        checkout = open("special-deposit-return-mitte");
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(lastCheckoutBody().value("seat").toString(), QStringLiteral("special-deposit-return-mitte"));
    }

    // Refusals are certain: nothing was booked. (Outcomes the reply leaves open:
    // tst_checkout_unknown_outcome.)
    void failuresKeepTheScreen_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("start");
        // The backend's own words, never its raw JSON.
        QTest::newRow("400") << 400 << "Fehler beim Abschließen: Der Server hat die Buchung abgelehnt: kaputt";
        QTest::newRow("409") << 409 << "Fehler beim Abschließen: Der Server hat die Buchung abgelehnt: kaputt";
    }
    void failuresKeepTheScreen() {
        QFETCH(int, status);
        QFETCH(QString, start);
        addCart("t1", {line(4.8)});
        // The fault replaces the reply with this status and body. Only the value of "error", here
        // "kaputt", may reach the user.
        backend().setFault(checkoutPath, {status, 0, false, "{\"error\":\"kaputt\"}"});
        CheckoutScreenState *checkout = open("t1");
        checkout->processPayment("print");
        QTRY_VERIFY(!checkout->isProcessing());
        QVERIFY2(toast().startsWith(start), qPrintable(toast()));
        // The time-out note belongs to bookings whose outcome is unclear, and a refusal is a clear
        // answer.
        QVERIFY(!toast().contains(CheckoutPayment::timeoutNote));
        QVERIFY(!checkout->checkoutSuccess());
        // The cart and the chosen method stay in place, so the payment can be started again from
        // the same screen.
        QVERIFY(checkout->cart().has_value());
        QCOMPARE(checkout->selectedPaymentMethod()->id, QStringLiteral("pm-bar"));
        QCOMPARE(checkout->contentView(), QStringLiteral("content"));
    }

    void specialOrderReplyEndsTheRoad() {
        FakePrinter printer;
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::cashDrawerEnabled, true));
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::useBackendPrinterSettings, false));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerIp, "127.0.0.1"));
        QVERIFY(prefs().setInt(PrinterPreferenceKeys::printerPort, printer.start()));
        addCart("t1", {line(4.8)});
        // The reply itself marks the booking as special, although the seat is an ordinary one and
        // the normal payment was started. Redemption, printing and remembering the method are then
        // left out.
        backend().setFault(checkoutPath, {200, 0, false, "{\"id\":\"o-1\",\"isSpecialOrder\":true,\"specialOrderType\":\"bruch\"}"});
        CheckoutScreenState *checkout = open("t1");
        // Set so that there is something to redeem. Without a voucher, the missing request below
        // would prove nothing.
        checkout->setVoucher(2.0, QString("GUT-2025-0001"));
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(toast(), QStringLiteral("Sonderbuchung erfolgreich abgesendet"));
        QTest::qWait(100);
        QVERIFY(backend().requestsTo(redeemPath).isEmpty());
        QVERIFY(printer.allBytes().isEmpty());
        QVERIFY(!prefs().contains("last_payment_method_mitte"));
        timers->advance(std::chrono::seconds(1));
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }

    void submitSpecialBooking() {
        addCart("special-personal-mitte", {line(4.8)});
        CheckoutScreenState *checkout = open("special-personal-mitte");
        QVERIFY(checkout->isSpecialSeat());
        checkout->processSpecialOrder();
        // Read before the event loop runs again, so the status must be set within the call and not
        // when the reply arrives.
        QCOMPARE(checkout->processingStatus(), QStringLiteral("Sonderbuchung wird abgesendet..."));
        QTRY_VERIFY(checkout->checkoutSuccess());
        const QJsonObject body = lastCheckoutBody();
        QCOMPARE(body.value("payment").toString(), QStringLiteral("pm-bar"));
        QCOMPARE(body.value("cartId").toString(), QStringLiteral("cart-special-personal-mitte"));
        // With no customer chosen the key is left out entirely instead of being sent as null or
        // empty.
        QVERIFY(!body.contains("customerId"));
        QCOMPARE(toast(), QStringLiteral("Sonderbuchung erfolgreich abgesendet"));
    }

    void submitSpecialBookingWithoutMethodsAndFailing() {
        // Must happen before open(), which loads the methods. With an empty list the booking is
        // still sent, and its payment field reads "none".
        backend().state().insert("paymentMethods", QJsonArray{});
        backend().setFault(checkoutPath, {409, 0, false, "{}"});
        addCart("special-personal-mitte", {line(4.8)});
        CheckoutScreenState *checkout = open("special-personal-mitte");
        checkout->processSpecialOrder();
        QTRY_VERIFY(!checkout->isProcessing());
        QCOMPARE(lastCheckoutBody().value("payment").toString(), QStringLiteral("none"));
        // The refusal body has no "error" text, so the message ends with a full stop where the
        // backend's words would otherwise follow after a colon.
        QCOMPARE(toast(), QStringLiteral("Fehler beim Absenden: Der Server hat die Buchung abgelehnt."));
    }

    void voucherIsRedeemedAfterTheBooking() {
        // The redemption names the staff member who made it, and that comes from the signed-in
        // session, not from the router.
        signIn();
        addCart("t1", {line(4.8, 2)});
        CheckoutScreenState *checkout = open("t1");
        checkout->setVoucher(2.0, QString("GUT-2025-0001"));
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        QCOMPARE(backend().requestsTo(redeemPath).size(), 1);
        const FakeRequest redeem = backend().requestsTo(redeemPath).first();
        // The order id comes from the reply to the checkout, which is why the redemption cannot be
        // sent before the booking has succeeded.
        QVERIFY2(redeem.body.startsWith("{\"code\":\"GUT-2025-0001\",\"orderId\":\"inv-"), redeem.body.constData());
        const QJsonObject body = redeem.jsonObject();
        // The six keys are code, orderId, amountUsed, orderTotal, staffId and staffName. A new
        // field in the request has to be added to this test.
        QCOMPARE(body.keys().size(), 6);
        QCOMPARE(body.value("amountUsed").toDouble(), 2.0);
        // The order total is the full 2 × 4.80 = 9.60, not the 7.60 that remain after the voucher.
        QCOMPARE(body.value("orderTotal").toDouble(), 9.6);
        QCOMPARE(body.value("staffId").toString(), QStringLiteral("/staff/s-anna"));
        QVERIFY(!body.value("staffName").toString().isEmpty());
        // The backend has taken 2.00 off the voucher, which leaves 48.00 of the 50.00 it held
        // before.
        QCOMPARE(backend().state().value("vouchers").toArray().first()["balance"].toDouble(), 48.0);
    }

    // A failed redemption does not stop the road, and its message outlives the success view and
    // the way out (what it offers: tst_checkout_card_payment).
    void failedRedemptionStillLeaves() {
        addCart("t1", {line(4.8, 2)});
        // Only the redemption fails. The checkout request is answered normally, so the booking
        // stands and the screen still reaches its success view.
        backend().setFault(redeemPath, {500, 0, false, "{}"});
        CheckoutScreenState *checkout = open("t1");
        checkout->setVoucher(2.0, QString("GUT-2025-0001"));
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        // Said last: over the success view, no toast of the road over it.
        QCOMPARE(env->services().messages().actionLabel(), QStringLiteral("Erneut einlösen"));
        QVERIFY2(toast().contains("GUT-2025-0001"), qPrintable(toast()));
        timers->advance(std::chrono::seconds(1));
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
        QCOMPARE(env->services().messages().actionLabel(), QStringLiteral("Erneut einlösen"));
    }

    void qrModeGoesToTheQrScreen_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<double>("voucher");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("hash");
        // The total comes as text with a decimal comma: 12.50 less the voucher of 2.00 gives
        // 10.50. The hash contains characters with a meaning in a URL. Unless it is encoded once
        // and decoded once it would not come back unchanged; a second decoding would turn %41 into
        // A.
        QTest::newRow("total as text, voucher")
            << QByteArray("{\"id\":\"o-1\",\"invoiceNumber\":\"1001\",\"total\":\"12,50\",\"receiptHash\":\"a+b&c%41\"}")
            << 2.0 << "10.50" << "a+b&c%41";
        // Without a total the amount is subtotal plus tax, 10 + 0.7, written with two decimals as
        // 10.70. A missing hash arrives as an empty string.
        QTest::newRow("subtotal and tax")
            << QByteArray("{\"id\":\"o-1\",\"invoiceNumber\":\"1001\",\"subtotal\":10,\"tax\":0.7}") << 0.0 << "10.70" << "";
    }
    void qrModeGoesToTheQrScreen() {
        QFETCH(QByteArray, reply);
        QFETCH(double, voucher);
        QFETCH(QString, amount);
        QFETCH(QString, hash);
        // The cart's 20.00 differs from both expected amounts on purpose: the QR screen must take
        // its amount from the reply and not from the cart.
        addCart("t1", {line(20.0)});
        backend().setFault(checkoutPath, {200, 0, false, reply});
        CheckoutScreenState *checkout = open("t1");
        if (voucher > 0)
            checkout->setVoucher(voucher, QString("GUT-2025-0001"));
        checkout->processPayment("qr");
        QTRY_COMPARE(router->currentPage()->name(), QStringLiteral("checkout-qr"));
        QVERIFY(router->currentLocation().contains("&amount=" + amount));
        const QVariantMap arguments = router->currentPage()->arguments();
        QCOMPARE(arguments.value("branchId").toString(), QStringLiteral("mitte"));
        QCOMPARE(arguments.value("invoice").toString(), QStringLiteral("1001"));
        QCOMPARE(arguments.value("hash").toString(), hash);
        QCOMPARE(arguments.value("amount").toDouble(), amount.toDouble());
        // The QR route leaves the checkout directly, without the success view and its delay, so no
        // timer has to be advanced here.
        QVERIFY(!checkout->checkoutSuccess());
        QVERIFY(!prefs().contains("last_payment_method_mitte"));
    }

    void splitPartGoesBackToTheOrderScreen() {
        addCart("t1", {line(4.8, 2)});
        // The cart holds two Pils and the stored split only one of them. The screen opened with
        // the split flag must send that part as splitItems, still under the id of the whole cart.
        QVERIFY(prefs().setString("split_cart_mitte_t1",
                                  "{\"cartId\":\"cart-t1\",\"items\":[{\"productId\":\"p-pils\",\"name\":\"Pils\","
                                  "\"quantity\":1,\"price\":4.8,\"tax\":20}]}"));
        // A fixed start makes the refresh value in the final location predictable.
        env->clock().set(QDateTime::fromMSecsSinceEpoch(1765000000000));
        CheckoutScreenState *checkout = open("t1", true);
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        const QJsonObject body = lastCheckoutBody();
        QCOMPARE(body.value("cartId").toString(), QStringLiteral("cart-t1"));
        QCOMPARE(body.value("splitItems").toArray().size(), 1);
        // A split part stays for 2 s, not the 1 s of a full payment, and returns to the order
        // screen of the seat instead of the map.
        timers->advance(std::chrono::milliseconds(1999));
        QCOMPARE(router->currentPage()->name(), QStringLiteral("checkout"));
        timers->advance(std::chrono::milliseconds(1));
        // The refresh value is the app's time in milliseconds at the moment of leaving:
        // 1765000000000 plus the 2000 ms advanced above.
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/order/mitte/t1?refresh=1765000002000"));
    }

    void deviceLockGoesToStaffSelection() {
        signIn();
        // Proves that the staff choice was stored at first. Otherwise the last check of this test
        // would hold without the lock doing anything.
        QVERIFY(prefs().contains(SessionKeys::selectedStaff));
        // Through the switch itself: it has read the store already and does not read it again.
        DeviceLockAfterCheckoutNotifier &lock = env->services().deviceLockAfterCheckout();
        // The switch must have finished its own loading before it is set, so that a late read
        // cannot overwrite the new value.
        QTRY_VERIFY(!lock.value().isLoading);
        runDetached(lock.setLockAfterCheckout(true), QStringLiteral("Test"));
        QTRY_VERIFY(lock.isOn());
        addCart("t1", {line(4.8)});
        CheckoutScreenState *checkout = open("t1");
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        // Started only after the success, so the redirect checks made while opening the checkout
        // are not in the log and the first one found belongs to the way out.
        LogCapture log;
        timers->advance(std::chrono::seconds(1));
        // This router keeps the session it was made with (the app builds a new one when the staff
        // choice is cleared), so the way out shows as the location asked for.
        QTRY_VERIFY(log.contains("ROUTER: Redirect check - target: "));
        const QStringList checks = log.lines().filter(QStringLiteral("ROUTER: Redirect check - target: "));
        QVERIFY2(checks.first().contains("target: /select-staff,"), qPrintable(checks.first()));
        QVERIFY(!prefs().contains(SessionKeys::selectedStaff));
    }

    // The page goes while the checkout request is on its way: the booking still finishes.
    void screenClosedDuringTheBooking() {
        addCart("t1", {line(4.8)});
        QVERIFY(prefs().setString("cart_mitte_t1", "{}"));
        backend().setFault(checkoutPath, {0, 1000, false, {}}); // answered once the page has gone
        CheckoutScreenState *checkout = open("t1");
        checkout->processPayment("print");
        // The page may only be closed once the request has reached the backend. Closed earlier,
        // the test could pass through a booking that was never sent.
        QTRY_COMPARE(backend().requestsTo(checkoutPath).size(), 1);
        router->go(RoutePaths::map("mitte"));
        // From here on no screen exists. Removing the stored cart and remembering the method must
        // therefore not depend on it, and both are checked below.
        state.reset();
        QTRY_VERIFY(!prefs().contains("cart_mitte_t1"));
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        QCOMPARE(prefs().getString("last_payment_method_mitte").value_or(""), QStringLiteral("pm-bar"));
    }
};

} // namespace tst_checkout_payment_flow

// Provides main() for this one test class. The class is declared in a .cpp file with Q_OBJECT, so
// the generated moc file has to be included below it, after the full class definition.
QTEST_MAIN(tst_checkout_payment_flow::TestCheckoutPaymentFlow)
#include "tst_checkout_payment_flow.moc"
