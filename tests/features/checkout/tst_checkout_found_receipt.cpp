// The receipt printed after a booking whose reply was lost and which was then found in the order
// history is the receipt the reply would have printed: VAT per rate from the booked lines, the
// invoice's number and signature, the company's website and footer. A stored invoice whose lines
// carry no rate, and which holds no company settings, must not make it a lesser receipt; nor must
// a restart between the booking and its finding.
#include "core/config/api_config.h"
#include "core/error/message_center.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "core/services/checkout_receipt.h"
#include "core/services/document_printing.h"
#include "core/services/order_service.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/usb_printer_service.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/job_runner.h"
#include "core/utils/preferences_store.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "fake_process_runner.h"
#include "fake_raw_spooler.h"
#include "fake_timer_source.h"
#include "features/checkout/checkout_screen_state.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace tst_checkout_found_receipt {

using namespace std::chrono_literals;

namespace {
const QString checkoutPath = QStringLiteral("/api/cart/checkout");

// The VAT lines of a receipt, styles removed ("MwSt 10%: € 2,26").
QStringList vatLines(const QStringList &receipt) {
    QStringList lines;
    for (QString line : receipt) {
        line.remove(QRegularExpression(QStringLiteral("^\\{[^}]*\\} ")));
        if (line.startsWith(QStringLiteral("MwSt")))
            lines.append(line.simplified());
    }
    return lines;
}
} // namespace

class TestCheckoutFoundReceipt : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<FakePrinter> receiptPrinter;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<CheckoutScreenState> state;
    FakeTimerSource *timers = nullptr;

    FakeBackend &backend() { return env->backend(); }
    AppServices &app() { return env->services(); }
    void useTestTimers(AppServices &services) {
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        services.useTimers(std::move(fake));
    }
    void setMitte(const QString &key, const QJsonValue &value) {
        QJsonArray branches = backend().state().value("branches").toArray();
        QJsonObject mitte = branches.first().toObject();
        mitte.insert(key, value);
        branches.replace(0, mitte);
        backend().state().insert("branches", branches);
    }

    // Two Schnitzel at 10 % and three Pils at 20 % at the seat.
    void addCart(const QString &seat) {
        QJsonArray carts = backend().state().value("carts").toArray();
        const QJsonArray lines{
            QJsonObject{{"productId", "p-schnitzel"}, {"productName", "Wiener Schnitzel vom Kalb"}, {"quantity", 2},
                        {"price", 24.9}, {"tax", 10}},
            QJsonObject{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"}, {"quantity", 3},
                        {"price", 4.8}, {"tax", 20}}};
        carts.append(QJsonObject{{"id", "cart-" + seat}, {"seatId", "/seat/" + seat}, {"branchId", "/branch/mitte"},
                                 {"status", "checkout"}, {"createdAt", "2026-12-14T17:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T17:00:00.000Z"}, {"items", lines}});
        backend().state().insert("carts", carts);
    }

    // The checkout of the seat, ready to pay in cash.
    void open(const QString &seat) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", seat, false));
        state = std::make_unique<CheckoutScreenState>();
        state->setPage(router->currentPage());
        state->bind(env->services());
        QTRY_VERIFY(state->contentView() == QLatin1String("content") && state->selectedPaymentMethod());
    }

    // The seat paid in cash with "Bon drucken"; the receipt's lines once it has printed.
    QStringList payAndPrint(const QString &seat) {
        const qsizetype printedBefore = receiptPrinter->jobs().size();
        open(seat);
        if (QTest::currentTestFailed())
            return {};
        state->processPayment("print");
        [&] { QTRY_VERIFY_WITH_TIMEOUT(receiptPrinter->jobs().size() > printedBefore, 10000); }();
        [&] { QTRY_COMPARE(env->services().jobs().pending(), 0); }();
        const QList<QByteArray> jobs = receiptPrinter->jobs();
        QStringList lines;
        for (qsizetype i = printedBefore; i < jobs.size(); ++i)
            lines += decodeEscPosJob(jobs.at(i));
        return lines;
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
        receiptPrinter = std::make_unique<FakePrinter>();
        const quint16 port = receiptPrinter->start();
        setMitte("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", port}, {"model", "tm-m30"}});
        backend().state().insert("cashRegisterId", "KASSE-MITTE-1"); // invoices carry a signature
        // A stored invoice as a backend may keep it: lines without a VAT rate, no company
        // settings (only the checkout's reply carries them).
        backend().route("GET", QStringLiteral("/api/pos/order/*"), [this](const FakeRequest &request) {
            for (const QJsonValue &value : backend().state().value("orders").toArray()) {
                QJsonObject invoice = value.toObject();
                if (invoice.value("id").toString() != request.params.value("*"))
                    continue;
                QJsonArray items;
                for (const QJsonValue &item : invoice.value("items").toArray()) {
                    QJsonObject line = item.toObject();
                    line.remove("taxRate");
                    items.append(line);
                }
                invoice.insert("items", items);
                invoice.remove("companySettings");
                return FakeResponse::json(invoice);
            }
            return FakeResponse::error(404, QStringLiteral("Rechnung nicht gefunden"));
        });
    }
    void cleanup() {
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        state.reset();
        router.reset();
        env.reset();
        receiptPrinter.reset();
    }

    void aFoundBookingPrintsTheReceiptTheReplyWouldHavePrinted() {
        addCart("t1");
        addCart("t3");
        const QStringList normal = payAndPrint("t1");
        QVERIFY(!QTest::currentTestFailed());

        backend().setFault(checkoutPath, FakeFault::droppedAfterActing());
        const QStringList found = payAndPrint("t3");
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(backend().requestsTo(checkoutPath).size(), 2);
        const QJsonObject invoice = backend().state().value("orders").toArray().first().toObject();
        QCOMPARE(invoice.value("seatId").toString(), QStringLiteral("/seat/t3"));

        // The same VAT lines, one per rate, as the normal checkout's receipt of the same cart.
        const QStringList vat = vatLines(normal);
        QCOMPARE(vat.size(), 3);
        QVERIFY2(vat.first().startsWith("MwSt gesamt"), qPrintable(vat.join('|')));
        QVERIFY2(vat.at(1).startsWith("MwSt 10%") && vat.at(2).startsWith("MwSt 20%"), qPrintable(vat.join('|')));
        QCOMPARE(vatLines(found).join(" | "), vat.join(" | "));

        // The invoice's number and signature, and the company's website and footer.
        const QString paper = found.join('\n');
        QVERIFY2(paper.contains(invoice.value("invoiceNumber").toString()), qPrintable(paper));
        QVERIFY2(paper.contains("www.gasthaus-kelvarion.example"), qPrintable(paper));
        QVERIFY2(paper.contains("Wir freuen uns auf Ihren nächsten Besuch."), qPrintable(paper));
        const QString signature = invoice.value("qrCodeData").toString();
        QVERIFY(!signature.isEmpty());
        QCOMPARE(found.filter(QRegularExpression("^<qr .*> ")).size(), 1);
        QVERIFY2(found.filter(QRegularExpression("^<qr .*> ")).first().endsWith(" " + signature), qPrintable(paper));
        QCOMPARE(normal.filter(QRegularExpression("^<qr .*> ")).size(), 1);
    }

    // A booking found after a restart is named in a message whose "Bon drucken" prints the receipt
    // its lost reply would have printed, byte for byte, as a booking found in the run does: what
    // the screen knew (the booked lines and their rates, the method, a kiosk branch's receipt
    // without its table) is kept in the record. An entry written before the record kept the
    // kiosk flag still loads and prints (with the table, as a checkout before its seat is read).
    void afterARestartTheFoundBookingPrintsTheCheckoutsReceipt_data() {
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<bool>("entryWithoutKioskFlag");
        QTest::newRow("table") << false << false;
        QTest::newRow("kiosk branch") << true << false;
        QTest::newRow("entry from before the kiosk flag") << false << true;
    }
    void afterARestartTheFoundBookingPrintsTheCheckoutsReceipt() {
        QFETCH(bool, kiosk);
        QFETCH(bool, entryWithoutKioskFlag);
        const QString key = QStringLiteral("checkout|mitte|t1");
        useTestTimers(app());
        app().orderService().setCheckoutLimit(300ms); // the re-read 5.6 s after the send
        addCart("t1");
        setMitte("isKiosk", kiosk);
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        open("t1");
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(state->isKioskMode(), kiosk); // the seat's read has come
        state->processPayment("print");
        QTRY_COMPARE(backend().requestsTo(checkoutPath).size(), 1);
        QTRY_VERIFY(state->bookingUncertain() && !state->isProcessing());
        std::optional<UnsettledRequest> entry = app().unsettledRequests().find(key);
        QVERIFY(entry);
        QCOMPARE(entry->details.value("isKioskMode", !kiosk), kiosk);
        if (entryWithoutKioskFlag) {
            entry->details.erase("isKioskMode");
            QVERIFY(app().unsettledRequests().write(*entry));
        }

        // Killed while the backend holds the request, which it books meanwhile; started again.
        timers->advance(3s);
        state.reset();
        router.reset();
        env->restartServices([this](AppServices &services) { useTestTimers(services); });
        app().sharedPreferences().load();
        backend().actOnHeld();
        timers->advance(3s);
        QTRY_COMPARE(app().messages().actionLabel(), QStringLiteral("Bon drucken"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QVERIFY(receiptPrinter->jobs().isEmpty()); // nothing printed by itself
        app().messages().pressAction();
        QTRY_COMPARE(receiptPrinter->jobs().size(), 1);
        QTRY_COMPARE(app().jobs().pending(), 0);

        // The checkout's receipt of the same bill, from the reply the backend made and lost.
        const QJsonObject reply = backend().state().value("orders").toArray().first().toObject();
        QCOMPARE(reply.value("seatId").toString(), QStringLiteral("/seat/t1"));
        CheckoutReceipt::ScreenValues screen;
        screen.paymentMethodName = QStringLiteral("Bar");
        screen.isKioskMode = kiosk;
        const CheckoutReceipt::Job checkout = CheckoutReceipt::build(JsonText::parse(QJsonDocument(reply).toJson()), screen,
                                                                     app().clock().now(), app().apiConfig().baseUrl());
        ReceiptTarget target;
        target.backend = checkout.printer;
        target.windowsModel = checkout.usbModel;
        const ReceiptResult printed =
            await(printCustomerReceipt(PrintOutput(app().printing()), checkout.receipt, std::move(target)));
        QVERIFY(printed.printed.value_or(false));
        QCOMPARE(receiptPrinter->jobs().size(), 2);

        const QStringList found = decodeEscPosJob(receiptPrinter->jobs().first());
        QCOMPARE(found.join('\n'), decodeEscPosJob(receiptPrinter->jobs().last()).join('\n'));
        QCOMPARE(receiptPrinter->jobs().first(), receiptPrinter->jobs().last());
        QCOMPARE(vatLines(found).size(), 3); // "MwSt gesamt", 10 % and 20 %
        QCOMPARE(found.filter("Tisch:").isEmpty(), kiosk);
    }

    // "Bon drucken" of a booking found after a restart, on the device's own CUPS queue that does
    // not print it: the tap has used up the message that offered it, so the receipt is offered
    // again in its own message that stays, until a tap prints it.
    void afterARestartAReceiptTheSpoolerDidNotPrintIsOfferedAgain() {
        useTestTimers(app());
        app().orderService().setCheckoutLimit(300ms);
        addCart("t1");
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        open("t1");
        QVERIFY(!QTest::currentTestFailed());
        state->processPayment("print");
        QTRY_COMPARE(backend().requestsTo(checkoutPath).size(), 1);
        QTRY_VERIFY(state->bookingUncertain() && !state->isProcessing());

        timers->advance(3s);
        state.reset();
        router.reset();
        env->restartServices([this](AppServices &services) { useTestTimers(services); });
        app().sharedPreferences().load();
        auto runner = std::make_unique<FakeProcessRunner>();
        auto spooler = std::make_unique<FakeRawSpooler>();
        FakeRawSpooler *jobs = spooler.get();
        const QString busy = QStringLiteral("KassenDrucker ist nicht bereit: belegt");
        jobs->setVerdict(SpoolerVerdict::notPrinted(busy));
        runner->respond(QStringLiteral("lpstat"), 0, "device for KassenDrucker: socket://127.0.0.1:9\n");
        app().usePrinterSystem(std::move(runner), std::move(spooler), PrinterPlatform::Cups);
        app().usbPrinterService().setJobFileDirectory(env->tempPath(QString()));
        app().usbPrinterService().setJobFileRemovalDelay(1ms);
        PreferencesStore &prefs = app().preferences();
        QVERIFY(prefs.setBool(PrinterPreferenceKeys::useBackendPrinterSettings, false));
        QVERIFY(prefs.setString(PrinterPreferenceKeys::printerConnectionType, "usb"));
        QVERIFY(prefs.setString(PrinterPreferenceKeys::usbPrinterDevice, "KassenDrucker"));
        backend().actOnHeld();
        timers->advance(3s);
        MessageCenter &center = app().messages();
        QTRY_COMPARE(center.actionLabel(), QStringLiteral("Bon drucken"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QVERIFY(jobs->jobs().isEmpty()); // nothing printed by itself

        center.pressAction();
        QTRY_COMPARE(jobs->jobs().size(), 1);
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(center.title(), QStringLiteral("Bon nicht gedruckt"));
        QVERIFY2(center.message().startsWith(QStringLiteral("Beleg Nr. ")) && center.message().endsWith("\n" + busy),
                 qPrintable(center.message()));
        QCOMPARE(center.actionLabel(), QStringLiteral("Bon drucken"));
        QVERIFY(!center.autoCloseRunning());

        jobs->setVerdict(SpoolerVerdict::printed());
        center.pressAction();
        QTRY_COMPARE(center.message(), QStringLiteral("✅ Bon wurde gedruckt (USB)"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(jobs->jobs().size(), 2);
        QCOMPARE(jobs->jobs().at(1).bytes, jobs->jobs().at(0).bytes);
    }
};

} // namespace tst_checkout_found_receipt

QTEST_GUILESS_MAIN(tst_checkout_found_receipt::TestCheckoutFoundReceipt)
#include "tst_checkout_found_receipt.moc"
