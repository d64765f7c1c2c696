// What a booked checkout leaves behind, against the fake backend and recording printers: the
// customer receipt read back from the printer's bytes, the kitchen and bar slips of units never
// printed, the A4 invoice, the "Senden" dialog and the digital receipt link on each channel.
#include "catalogue_edits.h"
#include "core/config/api_config.h"
#include "core/error/message_center.h"
#include "core/platform/receipt_link_opener.h"
#include "core/services/printer_preference_keys.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "core/services/network_printing.h"
#include "core/services/printing/receipt_city_line.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "demo_recording_printers.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "fake_process_runner.h"
#include "fake_raw_spooler.h"
#include "fake_timer_source.h"
#include "features/checkout/checkout_output.h"
#include "core/services/checkout_receipt.h"
#include "features/checkout/checkout_screen_state.h"
#include "features/checkout/send_options_dialog_state.h"
#include "scripted_windows_printers.h"
#include "core/dialogs/dialog_service.h"
#include "recording_print_dialog.h"
#include "recording_share_sheet.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace tst_checkout_output {

using namespace std::chrono_literals;

namespace {

// Takes a checkout to its outputs on a TestEnv with a fake backend and reads back what reached the
// printers, the print dialog, the share sheet and the message center. A test first puts carts,
// settings and printers into the backend's JSON state, then calls open(), which routes to the seat
// and loads a CheckoutScreenState from that state. From there it either pays through the screen or
// hands a reply written in the test to a CheckoutOutput function. Signal handlers and recording
// doubles fill the fixture's lists, which init() empties. Output can go on as a job or arrive on a
// later turn of the event loop, hence the many waits before a check.
const QString checkoutPath = QStringLiteral("/api/cart/checkout");

Json json(const QByteArray &text) { return JsonText::parse(text); }

// Says yes or no for every link and records the links it was asked to open.
class RecordingLinkOpener final : public ReceiptLinkOpener {
public:
    // The list is borrowed, not owned: the opener is handed over to the services, so the list has
    // to live at least as long as they do. The fixture's own list does.
    RecordingLinkOpener(bool handlerInstalled, QStringList *opened) : _handler(handlerInstalled), _opened(opened) {}
    // Both conditions count: a scheme that isReceiptScheme() refuses gets a no even when a handler
    // is said to be installed. The URL is taken by value, so the coroutine holds its own copy.
    QCoro::Task<bool> canOpen(QUrl url) override { co_return _handler && isReceiptScheme(url); }
    // Records the encoded form, so that a test can compare the percent escapes of a link exactly
    // as they were handed over. It reports success for each link, which means a refusal can come
    // from canOpen() alone.
    bool open(const QUrl &url) override {
        _opened->append(QString::fromLatin1(url.toEncoded()));
        return true;
    }

private:
    bool _handler;
    QStringList *_opened;
};

// Builds one cart line as the backend stores it. The tax is in whole percent here (20), while the
// checkout replies below write the rate as a fraction (0.2). The last argument is the number of
// units already on a slip: quantity 3 with 1 printed leaves 2 open.
QJsonObject line(const QString &productId, const QString &name, double price, int quantity, double tax,
                 int printed = 0) {
    QJsonObject item{{"productId", productId}, {"productName", name}, {"quantity", quantity}, {"price", price},
                     {"tax", tax}};
    // With 0 the key is left out altogether, so the plain lines of these tests also cover a cart
    // that carries no printedQuantity.
    if (printed > 0)
        item.insert("printedQuantity", printed);
    return item;
}

} // namespace

// The screen state and the router work on the services inside env, so env has to outlive both. It
// is declared first for that reason, and cleanup() resets the three from the user to the used.
class TestCheckoutOutput : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Borrowed: the services own the timer source once init() has handed it over. The pointer is
    // good from init() until env is reset and must not be used outside a test.
    FakeTimerSource *timers = nullptr;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<CheckoutScreenState> state;
    // Holds the text of each message seen when the current one changes, the staying ones included,
    // not toasts alone. The last entry is therefore the latest message shown, whatever its kind.
    QStringList toasts;
    // The processing texts in the order they appeared, without direct repeats, so that a status
    // which is gone by the end of a payment can still be checked.
    QStringList statuses;
    QStringList printed;
    // One entry per use of the share sheet: the shared text first, the subject last.
    QList<QStringList> shared;
    QStringList opened;

    AppServices &app() { return env->services(); }
    FakeBackend &backend() { return env->backend(); }
    PreferencesStore &prefs() { return app().preferences(); }

    // Has to run before open(), since the screen loads its cart from this state. The id and the
    // seat path are both derived from the seat: "t1" gives "cart-t1" and "/seat/t1".
    void addCart(const QString &seat, const QJsonArray &items, const QString &status = "checkout") {
        // toArray() hands out a value of its own, so appending to it does not touch the backend;
        // the insert at the end is what stores the longer list.
        QJsonArray carts = backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", "cart-" + seat}, {"seatId", "/seat/" + seat}, {"branchId", "/branch/mitte"},
                                 {"status", status}, {"createdAt", "2026-12-14T17:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T17:00:00.000Z"}, {"items", items}});
        backend().state().insert("carts", carts);
    }
    // Sets the status on each cart in the backend, not on one seat's alone, which is enough
    // because a test here has added one cart. Objects taken from a QJsonArray are copies, so the
    // changed cart has to be put back at its index and the array back into the state.
    void setCartStatus(const QString &status) {
        QJsonArray carts = backend().state().value("carts").toArray();
        for (qsizetype i = 0; i < carts.size(); ++i) {
            QJsonObject cart = carts[i].toObject();
            cart.insert("status", status);
            carts.replace(i, cart);
        }
        backend().state().insert("carts", carts);
    }
    // The branch's POS settings: output mode, monitor switch and the two station printers.
    void setPosSettings(const QJsonValue &mode, bool monitor, std::optional<quint16> kitchen,
                        std::optional<quint16> bar) {
        // Changes the first settings record alone, so the state must already hold one; the other
        // fields of the record are kept.
        QJsonArray list = backend().state().value("posSettings").toArray();
        QJsonObject settings = list.first().toObject();
        settings.insert("orderOutputMode", mode);
        settings.insert("monitorEnabled", monitor);
        // Both printers are taken out before the wanted ones go in. Without this, passing no port
        // would leave a printer configured earlier in place, and "no kitchen printer" could not be
        // tested.
        settings.remove("kitchenPrinter");
        settings.remove("barPrinter");
        if (kitchen)
            settings.insert("kitchenPrinter", QJsonObject{{"id", "pr-k"}, {"name", "Küche"}, {"ipAddress", "127.0.0.1"},
                                                          {"model", "tm-m30"}, {"port", *kitchen}});
        if (bar)
            settings.insert("barPrinter", QJsonObject{{"id", "pr-b"}, {"name", "Schank"}, {"ipAddress", "127.0.0.1"},
                                                      {"model", "tm-m30"}, {"port", *bar}});
        list.replace(0, settings);
        backend().state().insert("posSettings", list);
    }

    // Builds the router and the screen for a seat of branch "mitte" and returns once the seat is
    // loaded. The page is set before bind(), which needs it to know the seat. The returned pointer
    // belongs to the fixture and ends with cleanup() or the next open().
    CheckoutScreenState *open(const QString &seat) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", seat));
        state = std::make_unique<CheckoutScreenState>();
        state->setPage(router->currentPage());
        // Connected before bind(), so that no status is lost. The signal also fires for changes
        // other than the status, so empty texts and repeats are dropped. The test for state covers
        // a signal sent while the screen is being destroyed: unique_ptr is already null by then.
        connect(state.get(), &CheckoutScreenState::changed, this, [this] {
            if (state && !state->processingStatus().isEmpty() &&
                (statuses.isEmpty() || statuses.last() != state->processingStatus()))
                statuses.append(state->processingStatus());
        });
        state->bind(app());
        // QTRY_VERIFY contains a plain return, which does not compile in a function that returns a
        // pointer; the lambda gives it a void function to leave. When the wait fails, the failure
        // is recorded and open() still returns the screen.
        [&] { QTRY_VERIFY(state->contentView() != "loading" && state->seatRecord().has_value()); }();
        return state.get();
    }

    // A checkout reply with the receipt printer at `port` (none: no "printer").
    static QByteArray withPrinter(QByteArray reply, std::optional<quint16> port) {
        // Parses the reply and writes it again, with the printer added if there is a port. Without
        // one the fields stay as they were, which stands for a backend that names no receipt
        // printer.
        QJsonObject object = QJsonDocument::fromJson(reply).object();
        if (port)
            object.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", *port}, {"model", "tm-m30"}});
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    QStringList receiptLines(const QByteArray &job) { return decodeEscPosJob(job); }

    // Prints without paying: the reply comes from the test, the other values from the opened
    // screen. The receipt's coroutine has finished when this returns, so the message it ended with
    // can be checked on the next line.
    void printWithScreen(const QByteArray &reply, CheckoutScreenState *screen) {
        await(CheckoutOutput::printReceipt(app(), json(reply), screen->output().values(), PrintOutput(app().printing()),
                                           screen->output().screen()));
    }

private slots:
    // Runs before each test and each data row. The doubles are put in place here, ahead of open(),
    // so that the screen finds them from its first use of the services.
    void init() {
        env = std::make_unique<TestEnv>();
        app().sharedPreferences().load();
        // Driven by the environment's clock and moved by advance(), so delays of the app such as
        // the return to the map take no real time. The raw pointer is taken before the move, as
        // the unique_ptr is empty afterwards.
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        app().useTimers(std::move(fake));
        // Shortens the real wait after sending to a network printer.
        // slowReceiptPrinterHoldsTheStatus() raises it again, because there the wait is the point.
        app().networkPrinting().transport().tcpSettleDelay = 10ms;
        app().usePdfPrintDialog(std::make_unique<RecordingPrintDialog>(&printed));
        app().useShareSheet(std::make_unique<RecordingShareSheet>(&shared));
        toasts.clear();
        statuses.clear();
        printed.clear();
        shared.clear();
        opened.clear();
        // The test for env matters at the end of a test: env.reset() clears the pointer before it
        // destroys the environment, so a message that changes during that time would otherwise
        // reach app() through a null pointer.
        connect(&app().messages(), &MessageCenter::currentChanged, this, [this] {
            if (env && app().messages().showing())
                toasts.append(app().messages().message());
        });
    }
    // Jobs can outlive the test function that started them and still use the services, so they
    // have to end before anything is taken down. The short wait lets events already queued run
    // while their receivers exist.
    void cleanup() {
        QTRY_COMPARE(app().jobs().pending(), 0);
        QTest::qWait(50);
        state.reset();
        router.reset();
        env.reset();
    }

    // The rule behind the rows: zip and city are trimmed, blank or null parts are dropped, and
    // what is left is joined by one space. " 70173 " and " Stuttgart " give "70173 Stuttgart"; a
    // city of two blanks leaves the zip alone, with no space behind it.
    void cityLine_data() {
        QTest::addColumn<QByteArray>("branch");
        QTest::addColumn<QString>("line");
        QTest::newRow("zip and city, trimmed") << QByteArray("{\"zip\":\" 70173 \",\"city\":\" Stuttgart \"}")
                                               << "70173 Stuttgart";
        // The zip may come as a JSON number as well as a string, and both have to print the same.
        QTest::newRow("zip as a number") << QByteArray("{\"zip\":70173}") << "70173";
        QTest::newRow("zip only") << QByteArray("{\"zip\":\"70173\",\"city\":\"  \"}") << "70173";
        QTest::newRow("city only") << QByteArray("{\"city\":\"Stuttgart\",\"zip\":null}") << "Stuttgart";
        QTest::newRow("neither") << QByteArray("{\"name\":\"Mitte\"}") << "";
        // The record itself is JSON null here, not an object with empty fields, and still has to
        // end in an empty line instead of an error.
        QTest::newRow("no record") << QByteArray("null") << "";
    }
    void cityLine() {
        QFETCH(QByteArray, branch);
        QFETCH(QString, line);
        QCOMPARE(buildCityLine(json(branch)), line);
    }

    // What the receipt shows, read back from the bytes at the printer the reply names.
    void receiptAtTheRepliesPrinter_data() {
        // Each expected text has to appear somewhere on the paper; the order of the texts is not
        // checked. A screenVoucher of 0 means that no voucher is set on the screen.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<double>("screenVoucher");
        QTest::addColumn<QStringList>("expected");
        const QByteArray item = "{\"productName\":\"Pils vom Fass 0,5 l\",\"quantity\":2,\"unitPrice\":4.8,\"taxRate\":0.2}";
        // The two parts add up to the total, 10 + 15.5 = 25.5, and each is printed with its
        // method, two decimals and a decimal comma.
        QTest::newRow("split payment")
            << QByteArray("{\"invoiceNumber\":\"1001\",\"total\":25.5,\"items\":[" + item +
                          "],\"paymentSplits\":[{\"paymentMethod\":\"Bar\",\"amount\":10},"
                          "{\"paymentMethod\":\"Karte\",\"amount\":15.5}]}")
            << 0.0 << QStringList{"Zahlungsart: Bar €10,00 + Karte €15,50", "Beleg Nr.: 1001"};
        // The reply names no payment method at all, so the "Bar" on the paper cannot come from it.
        QTest::newRow("one method") << QByteArray("{\"invoiceNumber\":\"1001\",\"total\":9.6,\"items\":[" + item + "]}")
                                    << 0.0 << QStringList{"Zahlungsart: Bar"};
        // The voucher is worth 5 and the bill 4. The receipt shows the voucher at its full value,
        // while the amount paid stops at 0 instead of going to 4 - 5 = -1.
        QTest::newRow("voucher above the total")
            << QByteArray("{\"invoiceNumber\":\"1001\",\"total\":4,\"voucherCode\":\"ABC\",\"voucherDiscount\":5,"
                          "\"items\":[{\"productName\":\"Espresso\",\"quantity\":1,\"unitPrice\":4}]}")
            << 0.0 << QStringList{"Gutschein ABC: € 5,00", "Bezahlt: € 0,00"};
        // The reply says nothing of a voucher, so the one set on the screen is used: 9.60 - 2.00
        // leaves 7.60 paid. The code GUT-1 is set in the test body together with the amount.
        QTest::newRow("voucher of the screen")
            << QByteArray("{\"invoiceNumber\":\"1001\",\"total\":9.6}") << 2.0
            << QStringList{"Gutschein GUT-1: € 2,00", "Bezahlt: € 7,60"};
        // 0.1 must be printed as 10%. Taken for a percentage, it would come out as a rate of a
        // tenth of a percent.
        QTest::newRow("rate as a fraction") << QByteArray("{\"invoiceNumber\":\"1001\",\"total\":9.6,\"items\":[{\"productName\":"
                                                          "\"Schnitzel\",\"quantity\":1,\"unitPrice\":11,\"taxRate\":0.1}]}")
                                            << 0.0 << QStringList{"MwSt 10%:"};
        // A reply with neither total nor items still has to print the customer. Names, street with
        // number, and zip with city are each joined into one line; the company and the VAT number
        // keep lines of their own.
        QTest::newRow("customer") << QByteArray("{\"invoiceNumber\":\"1001\",\"customer\":{\"firstName\":\"Markus\","
                                                "\"lastName\":\"Rebstock\",\"companyName\":\"Weinhandlung Rebstock GmbH\","
                                                "\"street\":\"Weinsteige\",\"houseNumber\":\"12\",\"zip\":\"70180\","
                                                "\"city\":\"Stuttgart\",\"vatNumber\":\"DE298765432\"}}")
                                  << 0.0
                                  << QStringList{"Weinhandlung Rebstock GmbH", "Markus Rebstock", "Weinsteige 12",
                                                 "70180 Stuttgart", "DE298765432"};
    }
    void receiptAtTheRepliesPrinter() {
        QFETCH(QByteArray, reply);
        QFETCH(double, screenVoucher);
        QFETCH(QStringList, expected);
        FakePrinter printer;
        const quint16 port = printer.start();
        // Port 0 would mean that the fake is not listening, and the test would then fail later
        // with a misleading text about printing.
        QVERIFY(port != 0);
        addCart("t1", {line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20)});
        CheckoutScreenState *screen = open("t1");
        if (screenVoucher > 0)
            screen->setVoucher(screenVoucher, QString("GUT-1"));
        printWithScreen(withPrinter(reply, port), screen);
        QCOMPARE(toasts.value(toasts.size() - 1), QStringLiteral("Bon wurde gedruckt"));
        // The message tells that the sender is done. The fake printer reads in the same event loop
        // and may get its turn later, so the bytes are waited for.
        QTRY_VERIFY(!printer.allBytes().isEmpty());
        const QString paper = receiptLines(printer.allBytes()).join('\n');
        for (const QString &text : expected)
            QVERIFY2(paper.contains(text), qPrintable(text + " not in:\n" + paper));
    }

    // Step by step, the values the layouts get: a reply without lines takes the cart's with
    // the side prices folded in; the voucher is a payment, never an item, and never makes the
    // amount paid negative; the port defaults.
    void receiptValuesFromTheReply() {
        // Calls the builder directly, without backend, screen or printer. The date and the base
        // address are arguments, which makes the whole result predictable.
        Cart cart;
        CartItem schnitzel;
        schnitzel.productName = "Wiener Schnitzel";
        schnitzel.quantity = 2;
        schnitzel.price = 20;
        schnitzel.tax = 10;
        CartItemSide fries;
        fries.name = "Pommes";
        fries.price = 3.5;
        schnitzel.sides = QList<CartItemSide>{fries};
        cart.items = {schnitzel};
        CheckoutReceipt::ScreenValues screen;
        screen.cart = cart;
        // The reply leaves out items, invoice number, date, voucher code and printer port on
        // purpose: each of the checks below that is not about total or voucher shows what steps in
        // for a value left out.
        const CheckoutReceipt::Job job =
            CheckoutReceipt::build(json("{\"total\":4,\"voucherDiscount\":5,\"printer\":{\"ipAddress\":\"10.0.0.5\"}}"),
                                   screen, QDateTime(QDate(2026, 12, 14), QTime(20, 0)), "https://kasse.test");
        QCOMPARE(job.receipt.items.size(), 1);
        // The side is priced per unit and folded in before multiplying: 2 x (20 + 3.5) = 47.
        // Adding it once per line would give 43.5.
        QCOMPARE(job.receipt.items[0].totalPrice, 47.0);
        QCOMPARE(job.receipt.items[0].modifiers->first().name, QStringLiteral("Pommes"));
        QVERIFY(job.receipt.voucher.has_value());
        QCOMPARE(job.receipt.voucher->amount, 5.0);
        QCOMPARE(job.receipt.voucher->code, std::nullopt);
        // The total stays at the bill's 4 and is not lowered by the voucher. The deduction shows
        // in amountPaid(), where 4 - 5 is held at 0.
        QCOMPARE(job.receipt.total, 4.0);
        QCOMPARE(job.receipt.amountPaid(), 0.0);
        QCOMPARE(job.printer.port, 9100);
        QCOMPARE(job.printer.ipAddress.value_or(""), QStringLiteral("10.0.0.5"));
        QVERIFY(!job.usbModel); // no model: the station's own
        // The logo address is the base address given to build() with a fixed path behind it.
        QCOMPARE(job.receipt.logoUrl.value_or(""), QStringLiteral("https://kasse.test/api/pos/company-logo"));
        // Neither the reply nor the screen values hold a number, a table or a staff name, so fixed
        // texts fill the fields; the receipt is built all the same.
        QCOMPARE(job.receipt.invoiceNumber, QStringLiteral("N/A"));
        QCOMPARE(job.receipt.tableName, QStringLiteral("Unbekannt"));
        QCOMPARE(job.receipt.staffName, QStringLiteral("N/A"));
        // With no createdAt in the reply, the time given to build() becomes the receipt's time.
        QCOMPARE(job.receipt.timestamp, QDateTime(QDate(2026, 12, 14), QTime(20, 0)));
    }

    // The same payment text on the Windows printer, laid out for the reply's model.
    void splitPaymentOnTheUsbPrinter() {
        // The runner and the spooler are prepared first and then moved into the services. The raw
        // spooler pointer is kept, as it is the way to see the jobs afterwards.
        auto runner = std::make_unique<FakeProcessRunner>();
        auto spooler = std::make_unique<FakeRawSpooler>();
        FakeRawSpooler *jobs = spooler.get();
        scriptWindowsPrinters(*runner, {"EPSON Kasse"});
        app().usePrinterSystem(std::move(runner), std::move(spooler), PrinterPlatform::Windows);
        // Job files go to the environment's own temporary directory and are removed after a
        // millisecond, so that nothing is left over for the next test.
        app().usbPrinterService().setJobFileDirectory(env->tempPath(QString()));
        app().usbPrinterService().setJobFileRemovalDelay(1ms);
        // The connection type decides the road: the reply names a network address too, yet the job
        // has to arrive at the spooler. What counts from the reply's printer is its model, which
        // sets the line width.
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerConnectionType, "usb"));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::usbPrinterDevice, "EPSON Kasse"));
        addCart("t1", {line("p-pils", "Pils", 4.8, 2, 20)});
        CheckoutScreenState *screen = open("t1");
        printWithScreen("{\"invoiceNumber\":\"1001\",\"total\":25.5,\"printer\":{\"ipAddress\":\"127.0.0.1\","
                        "\"model\":\"tm-m20ii\"},\"paymentSplits\":[{\"paymentMethod\":\"Bar\",\"amount\":10},"
                        "{\"paymentMethod\":\"Karte\",\"amount\":15.5}]}",
                        screen);
        QCOMPARE(toasts.value(toasts.size() - 1), QStringLiteral("Bon wurde gedruckt (USB)"));
        QCOMPARE(jobs->jobs().size(), 1);
        const QStringList paper = receiptLines(jobs->jobs().first().bytes);
        QVERIFY2(paper.join('\n').contains("Bar €10,00 + Karte €15,50"), qPrintable(paper.join('\n')));
        // 42 columns of the TM-m20II, not the 48 of the station's default model
        QVERIFY(std::any_of(paper.begin(), paper.end(), [](const QString &l) { return l == QString(42, '-'); }));
    }

    // A receipt the printer may hold (its spooler could not tell) is told in a message that
    // stays, naming the printer, instead of a failure's toast; the till does not print it again
    // by itself, and "Erneut drucken" prints it once more on purpose.
    void aReceiptThePrinterMayHoldIsNotPrintedAgainByItself() {
        auto runner = std::make_unique<FakeProcessRunner>();
        auto spooler = std::make_unique<FakeRawSpooler>();
        FakeRawSpooler *jobs = spooler.get();
        // Each job handed over gets this verdict until another is set. Its reason is left empty,
        // as a spooler that cannot tell has none to give.
        jobs->setVerdict(SpoolerVerdict::maybePrinted({}));
        // The answer to lpstat lists the queue, which lets the till find the printer named in the
        // preferences below.
        runner->respond(QStringLiteral("lpstat"), 0, "device for KassenDrucker: socket://127.0.0.1:9\n");
        app().usePrinterSystem(std::move(runner), std::move(spooler), PrinterPlatform::Cups);
        app().usbPrinterService().setJobFileDirectory(env->tempPath(QString()));
        app().usbPrinterService().setJobFileRemovalDelay(1ms);
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerConnectionType, "usb"));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::usbPrinterDevice, "KassenDrucker"));
        addCart("t1", {line("p-pils", "Pils", 4.8, 2, 20)});
        CheckoutScreenState *screen = open("t1");
        printWithScreen("{\"invoiceNumber\":\"1001\",\"total\":9.6}", screen);
        MessageCenter &center = app().messages();
        QCOMPARE(center.title(), QStringLiteral("Bon möglicherweise gedruckt"));
        QCOMPARE(center.message(), QStringLiteral("Beleg Nr. 1001\nKassenDrucker hat den Bon vielleicht schon – bitte am "
                                                  "Drucker prüfen, bevor Sie erneut drucken"));
        // No countdown may run: the message asks the staff to look at the printer, and it has to
        // wait for them.
        QVERIFY(!center.autoCloseRunning());
        QCOMPARE(jobs->jobs().size(), 1);
        QVERIFY(!toasts.join('|').contains("Druckfehler"));

        // The pointer still reaches the spooler inside the services, so the verdict for the next
        // job can be changed in the middle of a test.
        jobs->setVerdict(SpoolerVerdict::printed());
        center.pressAction();
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(jobs->jobs().size(), 2);
        // The second print must equal the first byte for byte. A receipt built afresh could
        // differ, for instance in a time.
        QCOMPARE(jobs->jobs().at(1).bytes, jobs->jobs().at(0).bytes);
        QTRY_COMPARE(center.message(), QStringLiteral("✅ Bon wurde gedruckt (USB)"));
    }

    // The station prints on its CUPS queue and `lpstat` cannot be started (cups-client not
    // installed): the till cannot find its printer, and says why on the receipt and the slips,
    // as the printer tab does, instead of "Kein Drucker konfiguriert" or no cause.
    void missingCupsToolsAreNamedOnTheReceiptAndTheSlips() {
        auto runner = std::make_unique<FakeProcessRunner>(); // no lp, lpstat or cancel
        auto spooler = std::make_unique<FakeRawSpooler>();
        FakeRawSpooler *jobs = spooler.get();
        app().usePrinterSystem(std::move(runner), std::move(spooler), PrinterPlatform::Cups);
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::useBackendPrinterSettings, false));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerConnectionType, "usb"));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::usbPrinterDevice, "KassenDrucker"));
        // Sends kitchen and bar slips to the station's own printer. This is why the failed slip
        // names KassenDrucker below, although the settings name a kitchen printer.
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::localPrinterHandlesKitchenBar, true));
        FakePrinter kitchen;
        // The kitchen's network printer is running and reachable, so its empty job list at the end
        // proves that the slip did not take that road when the local printer failed.
        setPosSettings("printer-only", false, kitchen.start(), std::nullopt);
        setProductTax(backend(), "p-schnitzel", 10);
        addCart("t1", {line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10)});
        QStringList titles;
        QStringList messages;
        // The fixture keeps message texts but no titles, and this test needs both. The slot writes
        // to local lists and must not outlive them.
        connect(&app().messages(), &MessageCenter::currentChanged, this, [this, &titles, &messages] {
            if (app().messages().showing()) {
                titles.append(app().messages().title());
                messages.append(app().messages().message());
            }
        });
        CheckoutScreenState *screen = open("t1");
        screen->processPayment("print");
        QTRY_VERIFY(screen->checkoutSuccess());
        QTRY_COMPARE(app().jobs().pending(), 0);
        // Cleanup still runs the event loop after the local lists are gone, so the connection has
        // to end here. The call cuts the fixture's own handler as well: toasts keeps what it has
        // and gets nothing more.
        disconnect(&app().messages(), nullptr, this, nullptr);
        const QString missing = QStringLiteral("CUPS-Programme fehlen (lpstat) – bitte cups-client installieren");
        // The receipt is offered again in its message that stays, with the reason.
        QVERIFY2(titles.contains("Bon nicht gedruckt"), qPrintable(titles.join(" | ")));
        // The pattern covers the whole message: one line with the number, then the reason. The
        // reason holds parentheses and is escaped to be matched literally. A count of exactly 1
        // also fails when the same receipt is reported twice.
        QVERIFY2(messages.filter(QRegularExpression("^Beleg Nr\\. .*\n" + QRegularExpression::escape(missing) + "$"))
                         .size() == 1,
                 qPrintable(messages.join(" | ")));
        QVERIFY2(toasts.contains("Tisch 1: 1x Wiener Schnitzel vom Kalb\n" + missing +
                                 ". Bitte Drucker prüfen und erneut drucken."),
                 qPrintable(toasts.join(" | ")));
        QVERIFY2(titles.contains("Küchenbon an KassenDrucker nicht gedruckt"), qPrintable(titles.join(" | ")));
        QVERIFY(!toasts.join('|').contains("Kein Drucker konfiguriert"));
        QVERIFY(jobs->jobs().isEmpty());
        QVERIFY(kitchen.jobs().isEmpty());
    }

    // A cash payment's receipt that the device's spooler did not print (its queue busy with the
    // drawer's kick), booked by its reply or found after the reply was lost: the kick and the
    // receipt go to the spooler in this order, the receipt before the kick has its answer, and the
    // receipt is offered again in a message that stays, with its number and the reason. Each
    // "Bon drucken" prints it once more, as it was: still not ready, the message comes back;
    // ready, a toast says it printed.
    void aReceiptNotPrintedIsOfferedAgain_data() {
        QTest::addColumn<bool>("replyLost");
        QTest::newRow("booked by its reply") << false;
        QTest::newRow("found after a lost reply") << true;
    }
    void aReceiptNotPrintedIsOfferedAgain() {
        QFETCH(bool, replyLost);
        auto runner = std::make_unique<FakeProcessRunner>();
        auto spooler = std::make_unique<FakeRawSpooler>();
        FakeRawSpooler *jobs = spooler.get();
        const QString busy = QStringLiteral("KassenDrucker ist nicht bereit: belegt");
        // Applies to the drawer's kick as well as to the receipt, so both fail in the same way
        // until the verdict is changed near the end.
        jobs->setVerdict(SpoolerVerdict::notPrinted(busy));
        // Opens a window in which a job has been handed over but has no answer yet. The check of
        // the order further down depends on it: without the delay the kick could be answered
        // before the receipt arrives.
        jobs->setDelay(1s); // each job's answer, after its hand-over
        runner->respond(QStringLiteral("lpstat"), 0, "device for KassenDrucker: socket://127.0.0.1:9\n");
        app().usePrinterSystem(std::move(runner), std::move(spooler), PrinterPlatform::Cups);
        app().usbPrinterService().setJobFileDirectory(env->tempPath(QString()));
        app().usbPrinterService().setJobFileRemovalDelay(1ms);
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::useBackendPrinterSettings, false));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::printerConnectionType, "usb"));
        QVERIFY(prefs().setString(PrinterPreferenceKeys::usbPrinterDevice, "KassenDrucker"));
        QVERIFY(prefs().setBool(PrinterPreferenceKeys::cashDrawerEnabled, true));
        // No station slips are printed in this mode, so the spooler's count holds the kick and the
        // receipt alone.
        setPosSettings(QJsonValue("monitor-only"), true, std::nullopt, std::nullopt);
        addCart("t1", {line("p-pils", "Pils", 4.8, 2, 20)});
        CheckoutScreenState *screen = open("t1");
        // The drawer belongs to cash payments, so the method is chosen explicitly; without the
        // kick there would be one job instead of two.
        screen->selectPaymentMethod("pm-bar");
        if (replyLost)
            backend().setFault(checkoutPath, FakeFault::droppedAfterActing());
        // Has to exist before the payment starts, as it is asked for lines written while the
        // payment runs.
        LogCapture log;
        screen->processPayment("print");
        QTRY_COMPARE(jobs->jobs().size(), 2);
        // Both jobs are with the spooler, and the log has no line about the drawer yet. This shows
        // that the receipt was handed over without waiting for the kick's answer.
        QVERIFY2(!log.contains(QStringLiteral("Kassenlade:")), qPrintable(log.lines().join('\n'))); // no answer yet
        QCOMPARE(jobs->jobs().at(0).bytes, QByteArray::fromHex("1b700019fa"));
        // Kept as the reference: the two reprints below have to equal these bytes.
        const QByteArray receipt = jobs->jobs().at(1).bytes;
        QVERIFY(decodeEscPosJob(receipt).join('\n').contains("Pils"));
        QTRY_VERIFY(screen->checkoutSuccess());
        QTRY_COMPARE(app().jobs().pending(), 0);
        if (replyLost)
            QVERIFY2(log.contains(QStringLiteral("finished after its reply was lost")), qPrintable(log.lines().join('\n')));

        MessageCenter &center = app().messages();
        // A found booking is named first, in its own message.
        while (center.showing() && center.title() != QStringLiteral("Bon nicht gedruckt"))
            center.dismiss();
        QCOMPARE(center.title(), QStringLiteral("Bon nicht gedruckt"));
        // The receipt's number is not fixed in this test, so the message is checked at both ends:
        // the label in front, the spooler's reason on the last line.
        QVERIFY2(center.message().startsWith(QStringLiteral("Beleg Nr. ")) && center.message().endsWith("\n" + busy),
                 qPrintable(center.message()));
        QCOMPARE(center.actionLabel(), QStringLiteral("Bon drucken"));
        QVERIFY(!center.autoCloseRunning());
        const QString shown = center.message();

        // The verdict is unchanged, so this print fails too. It adds exactly one job, 2 to 3, and
        // the message must come back with the same text, without a second reason added to it.
        center.pressAction(); // still busy
        QTRY_COMPARE(jobs->jobs().size(), 3);
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(jobs->jobs().at(2).bytes, receipt);
        QCOMPARE(center.title(), QStringLiteral("Bon nicht gedruckt"));
        QCOMPARE(center.message(), shown);

        jobs->setVerdict(SpoolerVerdict::printed());
        center.pressAction();
        QTRY_COMPARE(center.message(), QStringLiteral("✅ Bon wurde gedruckt (USB)"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        // Two jobs from the payment and one for each press make 4. Jobs 2 and 3 both equal the
        // receipt, so the drawer is not kicked again by a reprint.
        QCOMPARE(jobs->jobs().size(), 4);
        QCOMPARE(jobs->jobs().at(3).bytes, receipt);
    }

    void receiptFailuresEndInAToast_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("printerState"); // "none", "closed"
        QTest::addColumn<QString>("message");
        // A number where a string belongs is refused, not converted, and the message names the
        // field. The printer is closed in this row too, yet the message is about the reply and not
        // about the connection.
        QTest::newRow("numeric invoice number") << QByteArray("{\"invoiceNumber\":1001,\"total\":9.6}") << "closed"
                                                << "Fehler beim Drucken: checkout.invoiceNumber: expected a string";
        QTest::newRow("unreadable date") << QByteArray("{\"invoiceNumber\":\"1001\",\"createdAt\":\"gestern\"}")
                                         << "closed" << "Fehler beim Drucken: createdAt: not a date: gestern";
        // Differs from the row below in one thing: no port is added to the reply, so there is no
        // address to try, and the text speaks of the configuration instead of the connection.
        QTest::newRow("nothing configured") << QByteArray("{\"invoiceNumber\":\"1001\"}") << "none"
                                            << "Kein Drucker konfiguriert";
        QTest::newRow("printer unreachable") << QByteArray("{\"invoiceNumber\":\"1001\"}") << "closed"
                                             << "Druckfehler - Drucker nicht erreichbar";
    }
    void receiptFailuresEndInAToast() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, printerState);
        QFETCH(QString, message);
        std::optional<quint16> port;
        // The fake printer lives in this block alone. Its port is kept after it has gone, which
        // gives an address that was free to use a moment ago and that nobody answers.
        if (printerState == "closed") {
            FakePrinter gone;
            port = gone.start();
        }
        addCart("t1", {line("p-pils", "Pils", 4.8, 1, 20)});
        CheckoutScreenState *screen = open("t1");
        printWithScreen(withPrinter(reply, port), screen);
        // Compares the beginning of the message, so that details behind the main text do not
        // matter.
        QVERIFY2(!toasts.isEmpty() && toasts.last().startsWith(message), qPrintable(toasts.join(" | ")));
    }

    // The manual path waits for the receipt: the status stays while the printer takes its time.
    void slowReceiptPrinterHoldsTheStatus() {
        FakePrinter printer;
        const quint16 port = printer.start();
        app().networkPrinting().transport().tcpSettleDelay = 2s; // outlasts the look below on a loaded machine
        // This payment goes through the backend instead of a reply written in the test, so the
        // receipt printer has to stand in the branch record, and before open().
        QJsonArray branches = backend().state().value("branches").toArray();
        QJsonObject mitte = branches.first().toObject();
        mitte.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", port}, {"model", "tm-m30"}});
        branches.replace(0, mitte);
        backend().state().insert("branches", branches);
        addCart("t1", {line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20)});
        CheckoutScreenState *screen = open("t1");
        screen->processPayment("print");
        // The status is checked twice, before and after the bytes have arrived. At the second look
        // the printer already has the receipt but the settle delay still runs, so the payment must
        // not count as finished yet.
        QTRY_COMPARE(screen->processingStatus(), QStringLiteral("Rechnung wird gedruckt..."));
        QTRY_VERIFY(!printer.allBytes().isEmpty());
        QCOMPARE(screen->processingStatus(), QStringLiteral("Rechnung wird gedruckt..."));
        QVERIFY(!screen->checkoutSuccess());
        QTRY_VERIFY(screen->checkoutSuccess());
        QCOMPARE(toasts.last(), QStringLiteral("Bon wurde gedruckt"));
        QVERIFY(receiptLines(printer.allBytes()).join('\n').contains("Pils vom Fass 0,5 l"));
        // The way back to the map hangs on a timer of the fake source, so nothing moves until the
        // clock is advanced.
        timers->advance(1s);
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }

    // The demo's recording printer is the branch's receipt printer: a booked receipt lands in its
    // folder, as the printer received it.
    void demoRecordingPrinterGetsTheReceipt() {
        // Declared before the printers and so destroyed after them: they write into this folder as
        // long as they run.
        QTemporaryDir folder;
        DemoRecordingPrinters printers(folder.path());
        QVERIFY(printers.start(backend()));
        addCart("t1", {line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20)});
        CheckoutScreenState *screen = open("t1");
        screen->processPayment("print");
        QTRY_VERIFY(screen->checkoutSuccess());
        QFile receipt(folder.filePath("receipt-1.escpos"));
        // The printer writes its file on its own turn, after the payment may already be reported
        // as done, so the file is waited for before it is opened.
        QTRY_VERIFY(receipt.exists());
        QVERIFY(receipt.open(QIODevice::ReadOnly));
        const QString paper = decodeEscPosJob(receipt.readAll()).join('\n');
        QVERIFY2(paper.contains("Pils vom Fass 0,5 l") && paper.contains("Zahlungsart: Bar"), qPrintable(paper));
        QCOMPARE(toasts.last(), QStringLiteral("Bon wurde gedruckt"));
    }

    // The demo's printers on one host, the kitchen switched off: after the payment the bar slip
    // and the receipt print all the same; the kitchen's slip is named in a message that stays
    // until used and prints it again on the kitchen: still off, the message comes back; on
    // again, the slip prints once.
    void kitchenDownAfterPayment() {
        QTemporaryDir folder;
        DemoRecordingPrinters printers(folder.path());
        QVERIFY(printers.start(backend()));
        // Changes the mode alone. setPosSettings() would take the station printers out of the
        // record, and this test needs them.
        QJsonArray list = backend().state().value("posSettings").toArray();
        QJsonObject settings = list.first().toObject();
        settings.insert("orderOutputMode", "both");
        list.replace(0, settings);
        backend().state().insert("posSettings", list);
        QVERIFY(printers.setRunning("kitchen", false));
        // The station follows from the tax rate in the catalogue: at 10 percent the Schnitzel goes
        // to the kitchen, while the Pils goes to the bar.
        setProductTax(backend(), "p-schnitzel", 10);
        addCart("t1", {line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 2, 10),
                       line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20)});
        CheckoutScreenState *screen = open("t1");
        screen->processPayment("print");
        QTRY_VERIFY(screen->checkoutSuccess());
        QTRY_COMPARE(app().jobs().pending(), 0);
        // Gives an empty text as long as the file cannot be opened, so it can be polled by
        // QTRY_VERIFY before the slip has been written.
        const auto paper = [&folder](const QString &name) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::ReadOnly) ? decodeEscPosJob(file.readAll()).join('\n') : QString();
        };
        QTRY_VERIFY(paper("receipt-1.escpos").contains("Wiener Schnitzel vom Kalb"));
        QTRY_VERIFY(paper("bar-1.escpos").contains("1x Pils vom Fass 0,5 l"));
        // The slip that failed leaves no file behind and uses up no number, so the successful
        // print later becomes kitchen-1, not kitchen-2.
        QVERIFY(!QFile::exists(folder.filePath("kitchen-1.escpos")));

        MessageCenter &center = app().messages();
        // The receipt's own toast may be in front. Once it is dismissed, the staying message about
        // the kitchen slip is the current one.
        if (center.isToast())
            center.dismiss();
        QCOMPARE(center.title(), QStringLiteral("Küchenbon an Küche nicht gedruckt"));
        // The first line tells the table and the units, so that the kitchen can be told by word of
        // mouth; the reason follows on the next line.
        QVERIFY2(center.message().startsWith("Tisch 1: 2x Wiener Schnitzel vom Kalb\n"), qPrintable(center.message()));
        QCOMPARE(center.actionLabel(), QStringLiteral("Erneut drucken"));

        center.pressAction(); // the kitchen is still off
        QTRY_COMPARE(center.title(), QStringLiteral("Küchenbon an Küche nicht gedruckt"));
        QTRY_COMPARE(app().jobs().pending(), 0);

        QVERIFY(printers.setRunning("kitchen", true));
        center.pressAction();
        QTRY_VERIFY(paper("kitchen-1.escpos").contains("2x Wiener Schnitzel vom Kalb"));
        QTRY_COMPARE(center.message(), QStringLiteral("Küchenbon wurde gedruckt"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        // A second file at either station would mean a slip printed twice: the kitchen's by the
        // retries, or the bar's along with them.
        QVERIFY(!QFile::exists(folder.filePath("kitchen-2.escpos")));
        QVERIFY(!QFile::exists(folder.filePath("bar-2.escpos")));
    }

    // Which units reach which slip after the payment. The kitchen printer answers on one port,
    // the bar printer on another. (The output modes: tst_slip_roads.)
    void slipsOfUnprintedUnits_data() {
        QTest::addColumn<QJsonValue>("mode");
        QTest::addColumn<bool>("monitor");
        QTest::addColumn<bool>("kitchenPrinter");
        QTest::addColumn<QJsonArray>("lines");
        QTest::addColumn<QString>("paidCart"); // on the backend now: "active", "checkout", "gone"
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<QStringList>("kitchen");
        QTest::addColumn<QStringList>("bar");
        // One line for each station: 10 percent goes to the kitchen, 20 percent to the bar.
        const QJsonObject schnitzel = line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10);
        const QJsonObject weizen = line("p-weizen", "Hefeweizen 0,5 l", 5.2, 1, 20);
        QTest::newRow("both: printed") << QJsonValue("both") << true << true << QJsonArray{schnitzel} << "active"
                                       << false << QStringList{"1x Wiener Schnitzel vom Kalb"} << QStringList{};
        // Of 3 Hefeweizen 1 is printed, so the slip says 2x, not 3x. Of 2 Pils both are printed, 2
        // - 2 = 0, and the line is left out instead of appearing as 0x.
        QTest::newRow("open units only, fully printed skipped")
            << QJsonValue("printer-only") << false << true
            << QJsonArray{line("p-weizen", "Hefeweizen 0,5 l", 5.2, 3, 20, 1),
                          line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 2)}
            << "active" << false << QStringList{} << QStringList{"2x Hefeweizen 0,5 l"};
        // p-gone is not found in the catalogue, so the 10 percent on its cart line decide and it
        // goes to the kitchen. The lines on the slip keep the order of the cart: the soup comes
        // before the Schnitzel.
        QTest::newRow("13 % at the bar, 10 % in the kitchen, unknown product by its own rate")
            << QJsonValue("printer") << false << true
            << QJsonArray{line("p-riesling", "Riesling trocken 0,2 l", 6.9, 1, 13),
                          line("p-gone", "Tagessuppe", 4.5, 1, 10), schnitzel}
            << "active" << false << QStringList{"1x Tagessuppe", "1x Wiener Schnitzel vom Kalb"}
            << QStringList{"1x Riesling trocken 0,2 l"};
        // Both units are unprinted and both stations have a printer, and still no slip is due at
        // either of them.
        QTest::newRow("deposit article: none") << QJsonValue("both") << false << true
                                               << QJsonArray{line("p-pfand-flasche", "Pfand Flasche", 0.25, 2, 19)}
                                               << "active" << false << QStringList{} << QStringList{};
        // The kitchen's line must not be moved to the bar printer for want of its own; the bar
        // still gets the line that belongs there.
        QTest::newRow("bar printer only: kitchen items nowhere")
            << QJsonValue("both") << false << false << QJsonArray{schnitzel, weizen} << "active" << false
            << QStringList{} << QStringList{"1x Hefeweizen 0,5 l"};
        // The cart's status does not count as proof of a slip: without a printedQuantity the units
        // are still open.
        QTest::newRow("saved as checkout (its slips failed): printed")
            << QJsonValue("both") << false << true << QJsonArray{schnitzel, weizen} << "checkout" << false
            << QStringList{"1x Wiener Schnitzel vom Kalb"} << QStringList{"1x Hefeweizen 0,5 l"};
        // The cart can no longer be read from the backend, so the slip has to come from the values
        // taken off the screen beforehand.
        QTest::newRow("paid cart removed: the screen's cart") << QJsonValue("both") << false << true
                                                              << QJsonArray{schnitzel} << "gone" << false
                                                              << QStringList{"1x Wiener Schnitzel vom Kalb"} << QStringList{};
        // The same lines as in the "saved as checkout" row, which print there on both stations, so
        // the kiosk flag alone makes the difference.
        QTest::newRow("kiosk: none") << QJsonValue("both") << false << true << QJsonArray{schnitzel, weizen}
                                     << "active" << true << QStringList{} << QStringList{};
    }
    void slipsOfUnprintedUnits() {
        QFETCH(QJsonValue, mode);
        QFETCH(bool, monitor);
        QFETCH(bool, kitchenPrinter);
        QFETCH(QJsonArray, lines);
        QFETCH(QString, paidCart);
        QFETCH(bool, kiosk);
        QFETCH(QStringList, kitchen);
        QFETCH(QStringList, bar);
        FakePrinter kitchenStation;
        FakePrinter barStation;
        const quint16 kitchenPort = kitchenStation.start();
        const quint16 barPort = barStation.start();
        setPosSettings(mode, monitor, kitchenPrinter ? std::optional<quint16>(kitchenPort) : std::nullopt, barPort);
        // The rates are set in the catalogue before open(), as the choice of the station rests on
        // the product's rate when the product is known.
        setProductTax(backend(), "p-schnitzel", 10);
        setProductTax(backend(), "p-riesling", 13);
        addCart("t1", lines);
        CheckoutScreenState *screen = open("t1");
        // A copy taken while the cart still exists. The changes to the backend below cannot reach
        // it, and the kiosk flag is set on the copy without touching the screen.
        CheckoutOutputValues values = screen->output().values();
        values.receipt.isKioskMode = kiosk;
        if (paidCart == "gone")
            backend().state().insert("carts", QJsonArray{});
        else
            setCartStatus(paidCart);
        // Drops the requests made while loading the screen, so that the last check of this test
        // sees those made by the slips alone.
        backend().clearLog();
        await(CheckoutOutput::printKitchenReceiptsForUnprintedItems(app(), values, PrintOutput(app().printing())));
        // The stations read what was sent on their own turns: wait for the slips due, then a
        // little for any that should not come.
        QTRY_COMPARE(kitchenStation.closedConnections(), kitchen.isEmpty() ? 0 : 1);
        QTRY_COMPARE(barStation.closedConnections(), bar.isEmpty() ? 0 : 1);
        // An expected count of 0 is met at once by the waits above, so they cannot notice a slip
        // that comes too late; this pause gives it time to show up.
        QTest::qWait(50);
        // Reduces a station's jobs to their item lines: a leading group in braces is cut off, then
        // the lines that begin with a number, "x" and a space are kept. Headings, the table and
        // the time drop out.
        const auto itemLines = [](const FakePrinter &printer) {
            QStringList items;
            for (const QByteArray &job : printer.jobs()) {
                for (QString text : decodeEscPosJob(job)) {
                    text.remove(QRegularExpression("^\\{[^}]*\\} "));
                    if (text.contains(QRegularExpression("^\\d+x ")))
                        items.append(text);
                }
            }
            return items;
        };
        QCOMPARE(itemLines(kitchenStation), kitchen);
        QCOMPARE(itemLines(barStation), bar);
        // Several lines for one station share one slip: the soup and the Schnitzel make one job,
        // not two.
        QCOMPARE(kitchenStation.jobs().size(), kitchen.isEmpty() ? 0 : 1);
        QCOMPARE(barStation.jobs().size(), bar.isEmpty() ? 0 : 1);
        if (!kitchen.isEmpty())
            QVERIFY(decodeEscPosJob(kitchenStation.jobs().first()).join('\n').contains("Tisch: Tisch 1"));
        QVERIFY(backend().requestsTo("/api/pos/cart").isEmpty()); // nothing read, nothing marked
    }

    void a4InvoiceGoesToThePrintDialog() {
        addCart("t1", {line("p-pils", "Pils", 4.8, 1, 20)});
        // The next invoice takes the counter plus one, 1001, which makes the name of the PDF below
        // predictable.
        backend().state().insert("invoiceCounter", 1000);
        CheckoutScreenState *screen = open("t1");
        screen->processPayment("a4-print");
        QTRY_VERIFY(screen->checkoutSuccess());
        QCOMPARE(printed, QStringList{"Rechnung-1001.pdf"});
        QVERIFY(statuses.contains("A4 Rechnung wird vorbereitet..."));
        QVERIFY(toasts.contains("A4 Rechnung wurde an den Systemdruck übergeben"));
    }

    void a4WithoutNumberStillBooks() {
        addCart("t1", {line("p-pils", "Pils", 4.8, 1, 20)});
        // Not a failure: the fault is used to hand out a reply of the test's own with status 200.
        // It has an id and a total but no invoiceNumber, which the A4 print needs.
        backend().setFault(checkoutPath, {200, 0, false, "{\"id\":\"o-1\",\"total\":4.8}"});
        CheckoutScreenState *screen = open("t1");
        screen->processPayment("a4-print");
        QTRY_VERIFY(screen->checkoutSuccess());
        QVERIFY(printed.isEmpty());
        // The position is kept because the order matters: first the reason, and directly after it
        // the message that the invoice exists all the same.
        const qsizetype first = toasts.indexOf("Fehler beim A4-Druck: Keine Rechnungsnummer vorhanden");
        QVERIFY2(first >= 0, qPrintable(toasts.join(" | ")));
        QCOMPARE(toasts.value(first + 1),
                 QStringLiteral("A4-Druckfehler: Keine Rechnungsnummer vorhanden\nRechnung wurde trotzdem erstellt."));
        // The failed print does not hold the screen: the payment counts as done and the way back
        // to the map is the usual one.
        timers->advance(1s);
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }

    // "Senden": the dialog's channels start the payment; each link goes to the system's program,
    // or to the share sheet when there is none.
    void sendDialogSharesTheLink_data() {
        // The link column holds the part in front of the receipt address, already percent-encoded:
        // %20 is a space, %3A the colon and %0A the line break before the address. The address
        // itself depends on the environment and is added in the test body.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("handler");
        QTest::addColumn<QString>("link"); // before the encoded receipt address
        QTest::newRow("WhatsApp") << "whatsapp" << true
                                  << "whatsapp://send?text=Ihre%20digitale%20Rechnung%201001%20ist%20bereit%3A%0A";
        QTest::newRow("SMS") << "sms" << true << "sms:?body=Ihre%20digitale%20Rechnung%201001%20ist%20bereit%3A%0A";
        QTest::newRow("e-mail") << "email" << true
                                << "mailto:?subject=Rechnung%201001&body=Ihre%20digitale%20Rechnung%201001%20ist%20bereit%3A%0A";
        // The link stays empty, as nothing may be opened in this row; the body then looks at the
        // share sheet instead.
        QTest::newRow("no program: share sheet") << "whatsapp" << false << "";
    }
    void sendDialogSharesTheLink() {
        QFETCH(QString, button);
        QFETCH(bool, handler);
        QFETCH(QString, link);
        app().useReceiptLinkOpener(std::make_unique<RecordingLinkOpener>(handler, &opened));
        addCart("t1", {line("p-pils", "Pils", 4.8, 1, 20)});
        // A scripted reply with a fixed number and hash, from which the address checked below is
        // put together.
        backend().setFault(checkoutPath, {200, 0, false,
                                          "{\"id\":\"o-1\",\"invoiceNumber\":\"1001\",\"receiptHash\":\"3f9a2c\",\"total\":4.8}"});
        CheckoutScreenState *screen = open("t1");
        screen->showSendOptions();
        SendOptionsDialogState *dialog = nullptr;
        // The dialog may come up on a later turn of the event loop. The assignment stands inside
        // the macro so that the lookup is repeated with each try, until it no longer gives null.
        QTRY_VERIFY((dialog = app().dialogs().top<SendOptionsDialogState>()) != nullptr);
        // Choosing a channel is what starts the payment; there is no call of processPayment() in
        // this test.
        dialog->choose(button);
        QTRY_VERIFY(screen->checkoutSuccess());
        QVERIFY(statuses.contains("Rechnung wird geteilt..."));
        const QString receipt = app().apiConfig().baseUrl() + "/receipt/1001/3f9a2c";
        if (handler) {
            // The address is encoded in full, slashes and colon included, so that it stays part of
            // the message text instead of being read as part of the link around it.
            QCOMPARE(opened, QStringList{link + QUrl::toPercentEncoding(receipt)});
            QVERIFY(shared.isEmpty());
        } else {
            QVERIFY(opened.isEmpty());
            // The share sheet takes plain text, so here nothing is percent-encoded and the line
            // break is a real one.
            QCOMPARE(shared, (QList<QStringList>{{"Ihre digitale Rechnung 1001 ist bereit:\n" + receipt, "Rechnung 1001"}}));
        }
        QCOMPARE(toasts.last(), QStringLiteral("✅ Rechnung wurde geteilt"));
    }

    void cancelledSendDialogBooksNothing() {
        addCart("t1", {line("p-pils", "Pils", 4.8, 1, 20)});
        CheckoutScreenState *screen = open("t1");
        screen->showSendOptions();
        SendOptionsDialogState *dialog = nullptr;
        QTRY_VERIFY((dialog = app().dialogs().top<SendOptionsDialogState>()) != nullptr);
        dialog->dismiss();
        // Leaves time for a payment started by mistake to show itself before the two checks that
        // nothing was booked.
        QTest::qWait(50);
        QVERIFY(!screen->isProcessing());
        QVERIFY(backend().requestsTo(checkoutPath).isEmpty());
    }

    // "share" goes to the share sheet and the other three to a program of the system, yet the lack
    // of a hash has to end all four in the same way.
    void sharingWithoutHashFailsOnEveryChannel_data() {
        QTest::addColumn<QString>("mode");
        for (const char *mode : {"whatsapp", "sms", "email", "share"})
            QTest::newRow(mode) << QString(mode);
    }
    void sharingWithoutHashFailsOnEveryChannel() {
        QFETCH(QString, mode);
        // A handler is present for each channel, so the sharing can stop here for the sake of the
        // hash and not for want of a program.
        app().useReceiptLinkOpener(std::make_unique<RecordingLinkOpener>(true, &opened));
        addCart("t1", {line("p-pils", "Pils", 4.8, 1, 20)});
        CheckoutScreenState *screen = open("t1");
        await(CheckoutOutput::shareDigitalReceipt(app(), json("{\"invoiceNumber\":\"1001\"}"), mode, screen->output().screen()));
        QCOMPARE(toasts.last(), QStringLiteral("Fehler beim Teilen: Receipt hash not available"));
        QVERIFY(opened.isEmpty());
        QVERIFY(shared.isEmpty());
    }

    // An invoice number with a slash stays one segment of the receipt address.
    void invoiceNumberIsOneSegmentOfTheLink() {
        addCart("t1", {line("p-pils", "Pils", 4.8, 1, 20)});
        CheckoutScreenState *screen = open("t1");
        await(CheckoutOutput::shareDigitalReceipt(
            app(), json("{\"invoiceNumber\":\"2024/17\",\"receiptHash\":\"3f9a2c\"}"), "share", screen->output().screen()));
        QCOMPARE(shared.size(), 1);
        // A bare slash would split the number into two path segments and shift the hash by one, so
        // it is written as %2F. In the subject, which people read, it stays a slash.
        QVERIFY2(shared.first().first().endsWith("/receipt/2024%2F17/3f9a2c"), qPrintable(shared.first().first()));
        QCOMPARE(shared.first().last(), QStringLiteral("Rechnung 2024/17"));
    }
};

} // namespace tst_checkout_output

// Runs the private slots as tests, with init() and cleanup() around each data row, and the _data
// slot of the same name supplying the rows. The include of the .moc has to follow the class,
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_checkout_output::TestCheckoutOutput)
#include "tst_checkout_output.moc"
