// An invoice handed out again from the order history, against the fake backend: the reprint from
// the stored invoice (read back from the printer's bytes), the printer kinds and their toasts,
// the A4 invoice, the digital receipt link with its signature, and a screen that goes while a
// request runs.
#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/network_printing.h"
#include "core/services/receipt_link.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "demo_recording_printers.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "fake_process_runner.h"
#include "fake_raw_spooler.h"
#include "core/services/order_reprint.h"
#include "features/orders/orders_screen_state.h"
#include "scripted_windows_printers.h"
#include "recording_print_dialog.h"
#include "recording_share_sheet.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QTimeZone>
#include <QTcpSocket>
#include <QTest>

namespace tst_orders_output {

using namespace std::chrono_literals;

namespace {

// Runs the order history's actions the way a user would and checks what leaves the program:
// printer bytes, PDF hand-overs, shared texts, backend requests and toasts. Each test starts with
// a fresh environment around a fake backend. openOrder() loads a list with one order and selects
// it, an action is run by its name, and the fixture's lists record the outcome. Routes, printers
// and sheets have to be in place before the action that uses them. The first tests need no screen
// and check how a stored invoice becomes a receipt; the last one checks the link's signature.
const QString ordersPath = QStringLiteral("/api/pos/orders/b1");

// One row of the order list. It has no line items, so an article found on the paper comes from the
// stored invoice that the reprint fetches, not from here.
QJsonObject listed(const QString &id, const QString &number, bool isCanceled = false) {
    return QJsonObject{{"id", id},           {"seatId", "/seat/t4"},   {"sectionId", "sec-gastraum"},
                       {"seatName", "Tisch 4"}, {"sectionName", "Gastraum"}, {"invoiceNumber", number},
                       {"invoicePrefix", "RE-"}, {"paymentMethod", "Bar"}, {"staffName", "Anna Berger"},
                       {"createdAt", "2026-12-14T11:00:00Z"}, {"subtotal", 10.0}, {"tax", 1.9},
                       {"total", 11.9},         {"tip", 0},               {"isPaid", true},
                       {"isCanceled", isCanceled}, {"items", QJsonArray{}}};
}

// A stored invoice as GET "/api/pos/order/<id>" returns it, its printer on `port`.
QJsonObject stored(std::optional<quint16> port) {
    // There is no "seat" and no "staff" here, so a plain reprint shows the receipt's fallback
    // texts until a test adds those keys. The amounts agree: 2 x 5.95 = 11.90 = 10.00 + 1.90.
    QJsonObject invoice{{"invoiceNumber", "2024017"},
                        {"subtotal", 10.0},
                        {"tax", 1.9},
                        {"total", 11.9},
                        {"paymentMethod", "Bar"},
                        {"createdAt", "2026-12-14T11:00:00Z"},
                        {"branch", QJsonObject{{"name", "Gasthaus Kelvarion Mitte"}, {"zip", "70173"},
                                               {"city", "Stuttgart"}, {"address", "Marktplatz 3"}}},
                        {"items", QJsonArray{QJsonObject{{"productName", "Helles 0,5 l"}, {"quantity", 2},
                                                         {"unitPrice", 5.95}, {"total", 11.9}}}}};
    // Without a port the whole "printer" key is left out, which to the reprint is an invoice
    // without a configured printer.
    if (port)
        invoice.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", *port}, {"model", "tm-m30"}});
    return invoice;
}

Json json(const QByteArray &text) { return JsonText::parse(text); }

// Works out the expected signature without going through ReceiptLink, as lower-case hex: 20 hash
// bytes give 40 characters.
QString sha1(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

// QTest calls init() before and cleanup() after each test function and each data row, so the
// recorded lists start empty every time. The recording dialog and share sheet hold pointers to
// these lists, so the lists have to outlive the environment.
class TestOrdersOutput : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Bound to the services inside env, so it has to be destroyed before env is; cleanup() keeps
    // that order.
    std::unique_ptr<OrdersScreenState> state;
    QStringList toasts; // "<icon> <text>"
    QStringList printedPdfs;
    // One entry per hand-over to the share sheet: the message text first, then the short title.
    QList<QStringList> shared;

    // Goes through env at every call, so after shareFailures() has swapped the environment it
    // reaches the new services.
    AppServices &app() { return env->services(); }
    FakeBackend &backend() { return env->backend(); }

    // The stored invoice the backend returns for every order id.
    void storeInvoice(const QJsonObject &invoice) {
        // The handler keeps its own copy of the invoice, so the caller's object may go out of
        // scope before the request arrives.
        backend().route("GET", "/api/pos/order/*", [invoice](const FakeRequest &) { return FakeResponse::json(invoice); });
    }
    // The history of b1 with the order `id` open.
    void openOrder(const QString &id = "o1", const QString &number = "2024017") {
        // The list has to be in the backend before bind(), because binding starts the first load.
        backend().state().insert("orders", QJsonArray{listed(id, number)});
        state = std::make_unique<OrdersScreenState>();
        state->setBranchId("b1");
        state->bind(app());
        QTRY_COMPARE(state->viewState(), QStringLiteral("data"));
        // The screen starts on the "today" chip and the order's date is fixed, so "all" is chosen
        // first; otherwise index 0 might not exist.
        state->selectFilter("all");
        state->selectOrder(0);
        QVERIFY(state->hasSelection());
    }
    static QString icon(ToastType type) { return toastStyle(type).icon; }
    // For an empty list the index is -1 and value() returns an empty string, so QTRY_COMPARE can
    // poll this before the first toast has come.
    QString lastToast() const { return toasts.value(toasts.size() - 1); }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        app().networkPrinting().transport().tcpSettleDelay = 10ms;
        // Takes the place of the system print dialog and notes the name of each PDF handed to it
        // in printedPdfs.
        app().usePdfPrintDialog(std::make_unique<RecordingPrintDialog>(&printedPdfs));
        toasts.clear();
        printedPdfs.clear();
        shared.clear();
        // The signal alone does not say that a message is up, so showing() is asked as well. While
        // cleanup() destroys the environment env is already null, since unique_ptr clears itself
        // before it deletes; the check keeps a late signal from reaching into services that are
        // going away.
        connect(&app().messages(), &MessageCenter::currentChanged, this, [this] {
            if (env && app().messages().showing())
                toasts.append(app().messages().icon() + " " + app().messages().message());
        });
    }
    // The screen goes first because it uses the services. The short wait lets events that are
    // still queued run while those services exist, and then the environment goes.
    void cleanup() {
        state.reset();
        QTest::qWait(20);
        env.reset();
    }

    // What a stored invoice gives the receipt, the defaults of missing keys included.
    void storedInvoiceBecomesTheReceipt() {
        // build() takes the current time as an argument, so a fixed moment makes the fallback for
        // a missing "createdAt" exactly comparable.
        const QDateTime now(QDate(2026, 12, 14), QTime(20, 0));
        OrderReprint::Job job = OrderReprint::build(json("{}"), now);
        QCOMPARE(job.receipt.invoiceNumber, QStringLiteral("N/A"));
        QCOMPARE(job.receipt.tableName, QStringLiteral("Unbekannt"));
        QCOMPARE(job.receipt.staffName, QStringLiteral("N/A"));
        QCOMPARE(job.receipt.paymentMethod, QStringLiteral("Unbekannt"));
        QCOMPARE(job.receipt.timestamp, now);
        QCOMPARE(job.receipt.cityLine, QString());
        QVERIFY(job.receipt.items.isEmpty());
        QVERIFY(job.receipt.showTableName);
        QVERIFY(!job.printer.ipAddress);
        // The port falls back to 9100 even when no printer is named, so it is the missing address
        // above that tells the two cases apart.
        QCOMPARE(job.printer.port, 9100);
        QVERIFY(!job.receipt.customerName && !job.receipt.customerCompany);
        // Nothing of the online receipt's extras.
        QVERIFY(!job.receipt.logoUrl && !job.receipt.companyWebsite && !job.receipt.receiptFooterText);

        // A sparse invoice with one line: the missing quantity counts as 1, the missing modifier
        // price as 0 and the missing printer port as 9100.
        job = OrderReprint::build(
            json("{\"staffName\":\"Anna Berger\",\"seat\":{},\"createdAt\":\"2026-12-14T10:30:00.000Z\","
                 "\"printer\":{\"ipAddress\":\"10.0.0.5\"},\"qrCodeData\":\"sig\",\"items\":[{\"productName\":\"Pils\","
                 "\"unitPrice\":4.8,\"total\":4.8,\"taxRate\":0.2,\"notes\":\"kalt\",\"modifiers\":[{\"name\":\"Zitrone\"}]}]}"),
            now);
        QCOMPARE(job.receipt.staffName, QStringLiteral("Anna Berger")); // no "staff": "staffName"
        QCOMPARE(job.receipt.tableName, QStringLiteral("Unbekannt"));   // a seat without a name
        // The "Z" marks UTC. QDateTime compares moments, so the check holds in whatever time zone
        // the machine runs.
        QCOMPARE(job.receipt.timestamp, QDateTime(QDate(2026, 12, 14), QTime(10, 30), QTimeZone::utc()));
        QCOMPARE(job.printer.port, 9100);
        QCOMPARE(job.receipt.qrCodeData.value_or(""), QStringLiteral("sig"));
        QCOMPARE(job.receipt.items.size(), 1);
        const ReceiptItem &line = job.receipt.items.first();
        QCOMPARE(line.quantity, qint64(1));
        QCOMPARE(line.totalPrice, 4.8);
        // The stored rate is a fraction and the receipt's is a percentage: 0.2 becomes 20.0.
        QCOMPARE(line.taxRate.value_or(0), 20.0);
        QCOMPARE(line.notes.value_or(""), QStringLiteral("kalt"));
        QCOMPARE(line.modifiers->first().name, QStringLiteral("Zitrone"));
        QCOMPARE(line.modifiers->first().price, 0.0);

        // With both keys present, the name inside "staff" wins over "staffName". The kiosk flag is
        // read from the branch and turns the table line off.
        job = OrderReprint::build(json("{\"staff\":{\"name\":\"Jonas Keller\"},\"staffName\":\"Anna Berger\","
                                       "\"branch\":{\"isKioskMode\":true}}"),
                                  now);
        QCOMPARE(job.receipt.staffName, QStringLiteral("Jonas Keller"));
        QVERIFY(!job.receipt.showTableName);
    }

    void customerAndCityLines_data() {
        QTest::addColumn<QByteArray>("invoice");
        QTest::addColumn<QString>("customerName"); // "-": none
        QTest::addColumn<QString>("customerCity");
        QTest::addColumn<QString>("cityLine");
        // A customer without an address still has a city field, set but empty; without a customer
        // the optional stays unset and reads as "-".
        QTest::newRow("only the last name") << QByteArray("{\"customer\":{\"lastName\":\"Huber\"}}") << "Huber" << ""
                                            << "";
        // The blank first name trims away to an empty name, and " 1010 " with "Wien" gives "1010
        // Wien".
        QTest::newRow("neither name, blanks dropped")
            << QByteArray("{\"customer\":{\"firstName\":\"  \",\"zip\":\" 1010 \",\"city\":\"Wien\"}}") << ""
            << "1010 Wien" << "";
        QTest::newRow("no customer") << QByteArray("{}") << "-" << "-" << "";
        QTest::newRow("only the branch city") << QByteArray("{\"branch\":{\"city\":\"Wien\"}}") << "-" << "-" << "Wien";
        // A zip sent as a number is taken over as text, so 1010 and " Wien " join to "1010 Wien".
        QTest::newRow("branch zip as a number") << QByteArray("{\"branch\":{\"zip\":1010,\"city\":\" Wien \"}}") << "-"
                                                << "-" << "1010 Wien";
    }
    void customerAndCityLines() {
        QFETCH(QByteArray, invoice);
        QFETCH(QString, customerName);
        QFETCH(QString, customerCity);
        QFETCH(QString, cityLine);
        // The clock can be read freely here, as none of the three compared lines depends on it.
        const CustomerReceipt receipt = OrderReprint::build(json(invoice), QDateTime::currentDateTime()).receipt;
        QCOMPARE(receipt.customerName.value_or("-"), customerName);
        QCOMPARE(receipt.customerCity.value_or("-"), customerCity);
        QCOMPARE(receipt.cityLine, cityLine);
    }

    // The reprint on the printer the stored invoice names, read back from its bytes.
    void reprintOnTheInvoicesPrinter_data() {
        QTest::addColumn<QJsonObject>("changes"); // merged into the stored invoice
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("notPrinted");
        QTest::newRow("no seat, no staff")
            << QJsonObject{} << QStringList{"Beleg Nr.: 2024017", "Tisch: Unbekannt", "Bedienung: N/A", "Helles 0,5 l"}
            << QStringList{};
        // The seat has a name, so the flag is what removes the table line. A change replaces a
        // top-level key as a whole, so this branch also loses its address.
        QTest::newRow("kiosk branch: no table")
            << QJsonObject{{"seat", QJsonObject{{"name", "Tisch 4"}}},
                           {"branch", QJsonObject{{"name", "Kiosk"}, {"isKioskMode", true}}}}
            << QStringList{"Beleg Nr.: 2024017"} << QStringList{"Tisch"};
        QTest::newRow("customer") << QJsonObject{{"customer", QJsonObject{{"lastName", "Huber"}, {"companyName", "Huber KG"}}}}
                                  << QStringList{"Huber KG", "Huber"} << QStringList{};
    }
    // Goes the whole way from button to paper: the fake printer opens a port, the stored invoice
    // names it, and the received bytes are decoded back into text. The texts are looked for
    // anywhere on the paper, so their order does not matter.
    void reprintOnTheInvoicesPrinter() {
        QFETCH(QJsonObject, changes);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, notPrinted);
        FakePrinter printer;
        const quint16 port = printer.start();
        QVERIFY(port != 0);
        QJsonObject invoice = stored(port);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            invoice.insert(it.key(), it.value());
        storeInvoice(invoice);
        openOrder();
        state->runAction("printReceipt");
        QTRY_COMPARE(lastToast(), icon(ToastType::Success) + " ✅ Bon wurde gedruckt");
        // The toast reports the sending side; the fake printer may take in the bytes a little
        // later, so they are waited for separately.
        QTRY_VERIFY(!printer.allBytes().isEmpty());
        const QString paper = decodeEscPosJob(printer.allBytes()).join('\n');
        for (const QString &text : printed)
            QVERIFY2(paper.contains(text), qPrintable(text + " not in:\n" + paper));
        for (const QString &text : notPrinted)
            QVERIFY2(!paper.contains(text), qPrintable(text + " in:\n" + paper));
        // Opening the order must not fetch the stored invoice, and the print must fetch it once,
        // hence exactly one request.
        QCOMPARE(backend().requestsTo("/api/pos/order/o1").size(), 1);
    }

    // The demo backend serves a stored invoice of its own day with the branch's receipt printer:
    // the reprint lands at the demo's recording printer.
    void demoInvoiceAtTheRecordingPrinter() {
        // Declared before the printers and so destroyed after them, because they write their files
        // into this folder.
        QTemporaryDir folder;
        DemoRecordingPrinters printers(folder.path());
        QVERIFY(printers.start(backend()));
        state = std::make_unique<OrdersScreenState>();
        // "mitte" is a branch of the demo data. openOrder() would put its own list in the place of
        // that data, so the steps are done by hand here.
        state->setBranchId("mitte");
        state->bind(app());
        QTRY_COMPARE(state->viewState(), QStringLiteral("data"));
        state->selectFilter("all");
        state->searchTextChanged("1041");
        // The search is debounced. Waiting until one card is left makes sure that index 0 is
        // invoice 1041 when it is selected.
        QTRY_COMPARE(state->cards().size(), 1);
        state->selectOrder(0);
        state->runAction("printReceipt");
        QTRY_COMPARE(lastToast(), icon(ToastType::Success) + " ✅ Bon wurde gedruckt");
        QFile receipt(folder.filePath("receipt-1.escpos"));
        QTRY_VERIFY(receipt.exists());
        QVERIFY(receipt.open(QIODevice::ReadOnly));
        const QString paper = decodeEscPosJob(receipt.readAll()).join('\n');
        for (const char *text : {"Beleg Nr.: 1041", "Tisch: Tisch 2", "Bedienung: Anna Berger", "Wiener Schnitzel",
                                 "70173 Stuttgart"})
            QVERIFY2(paper.contains(QLatin1String(text)), qPrintable(QLatin1String(text) + " not in:\n" + paper));
    }

    // The order id is one encoded segment of the request's path.
    void orderIdIsOneSegment() {
        // The invoice names no printer, so the run ends in a toast without any printing, and that
        // toast marks the request as done.
        storeInvoice(stored(std::nullopt));
        openOrder("2024/o1");
        state->runAction("printReceipt");
        QTRY_VERIFY(!toasts.isEmpty());
        // requestsTo() goes by the decoded path, where an unencoded slash would look the same. The
        // raw path keeps the difference: "2024/o1" has to arrive as "2024%2Fo1".
        const QList<FakeRequest> requests = backend().requestsTo("/api/pos/order/2024/o1");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().rawPath, QStringLiteral("/api/pos/order/2024%2Fo1"));
    }

    void reprintOutcomes_data() {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("printerState"); // "listening", "closed", "none", "usb"
        QTest::addColumn<QString>("toast");
        QTest::newRow("no printer") << QJsonObject{} << "none"
                                    << icon(ToastType::Warning) + " ⚠️ Kein Drucker konfiguriert";
        QTest::newRow("port closed") << QJsonObject{} << "closed"
                                     << icon(ToastType::Error) + " ❌ Druckfehler - Drucker nicht erreichbar";
        // The invoice names no printer in this row either; the job goes to the printer saved in
        // the till's preferences, and the toast says so with "(USB)".
        QTest::newRow("local USB printer") << QJsonObject{} << "usb"
                                           << icon(ToastType::Success) + " ✅ Bon wurde gedruckt (USB)";
        // The 2.5 is a marker that the test swaps for 2.0 once the JSON is written. A quantity
        // sent as a decimal is refused even when its value is whole.
        QTest::newRow("quantity 2.0")
            << QJsonObject{{"items", QJsonArray{QJsonObject{{"productName", "Pils"}, {"quantity", 2.5}}}}} << "listening"
            << icon(ToastType::Error) + " Fehler beim Drucken: Die Antwort des Servers enthält einen ungültigen Wert.";
        // A number sent as text is refused rather than converted; the row below expects the same
        // of the port.
        QTest::newRow("total as text") << QJsonObject{{"total", "11.90"}} << "listening"
                                       << icon(ToastType::Error) + " Fehler beim Drucken: Die Antwort des Servers enthält einen ungültigen Wert.";
        QTest::newRow("port as text") << QJsonObject{{"printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", "9100"}}}}
                                      << "listening" << icon(ToastType::Error) + " Fehler beim Drucken: Die Antwort des Servers enthält einen ungültigen Wert.";
    }
    void reprintOutcomes() {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, printerState);
        QFETCH(QString, toast);
        // Started in the "listening" rows alone.
        FakePrinter printer;
        std::optional<quint16> port;
        if (printerState == "listening")
            port = printer.start();
        // A port bound but not listening refuses every connection, and no other test can take it.
        QTcpSocket closedPort;
        if (printerState == "closed") {
            // Port 0 lets the system pick a free port, which localPort() then reports. The socket
            // stays open until the test ends and so keeps the port taken.
            QVERIFY(closedPort.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
            port = closedPort.localPort();
        }
        // Does not own the spooler, which passes to the services below and lives as long as env.
        // It stays null in the other rows, so it also tells the last check whether USB was used.
        FakeRawSpooler *spooled = nullptr;
        if (printerState == "usb") {
            auto runner = std::make_unique<FakeProcessRunner>();
            auto spooler = std::make_unique<FakeRawSpooler>();
            spooled = spooler.get();
            // The scripted system has a single printer, and the device preference set below names
            // the same one.
            scriptWindowsPrinters(*runner, {"EPSON Kasse"});
            app().usePrinterSystem(std::move(runner), std::move(spooler), PrinterPlatform::Windows);
            // The job files go to the environment's temporary folder, and the 1 ms delay has them
            // removed soon after the print.
            app().usbPrinterService().setJobFileDirectory(env->tempPath(QString()));
            app().usbPrinterService().setJobFileRemovalDelay(1ms);
            QVERIFY(app().preferences().setString(PrinterPreferenceKeys::printerConnectionType, "usb"));
            QVERIFY(app().preferences().setString(PrinterPreferenceKeys::usbPrinterDevice, "EPSON Kasse"));
        }
        QJsonObject invoice = stored(port);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            invoice.insert(it.key(), it.value());
        // A JSON 2.0 must stay a decimal on the wire: QJsonDocument would write it as 2.
        QByteArray body = QJsonDocument(invoice).toJson(QJsonDocument::Compact);
        // 2.5 is exact in binary and is written as "2.5", so the text is found; rows without it go
        // out unchanged.
        body.replace("\"quantity\":2.5", "\"quantity\":2.0");
        backend().route("GET", "/api/pos/order/*", [body](const FakeRequest &) {
            return FakeResponse::bytes(body, "application/json");
        });
        openOrder();
        LogCapture log;
        state->runAction("printReceipt");
        QTRY_VERIFY(!toasts.isEmpty());
        // Only the beginning is compared, which leaves room for details after the expected text.
        QVERIFY2(lastToast().startsWith(toast), qPrintable(toasts.join(" | ")));
        if (toast.contains("Fehler beim Drucken")) {
            QVERIFY(log.contains("[OrdersScreen] Error printing receipt: "));
            // Bytes sent by mistake would take a moment to arrive, so they get 50 ms before the
            // printer is checked to have none.
            QTest::qWait(50);
            QCOMPARE(printer.allBytes(), QByteArray()); // nothing sent
        }
        if (spooled) {
            QCOMPARE(spooled->jobs().size(), 1);
            QVERIFY(decodeEscPosJob(spooled->jobs().first().bytes).join('\n').contains("Beleg Nr.: 2024017"));
        }
    }

    void a4Invoice_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("pdf"); // empty: none printed
        QTest::addColumn<QString>("toast");
        QTest::newRow("printed") << "2024017" << "Rechnung-2024017.pdf"
                                 << icon(ToastType::Success) + " A4 Rechnung wurde an den Systemdruck übergeben";
        // "N/A" is the receipt's text for a missing number, so it has to count as no number and
        // not be sent to the backend as one.
        QTest::newRow("no number") << "N/A" << ""
                                   << icon(ToastType::Error) + " Fehler beim A4-Druck: Keine Rechnungsnummer vorhanden";
    }
    void a4Invoice() {
        QFETCH(QString, number);
        QFETCH(QString, pdf);
        QFETCH(QString, toast);
        openOrder("o1", number);
        LogCapture log;
        state->runAction("printInvoicePdf");
        QTRY_VERIFY(!toasts.isEmpty());
        QCOMPARE(lastToast(), toast);
        // Comparing the whole list catches a missing print and a second one alike.
        QCOMPARE(printedPdfs, pdf.isEmpty() ? QStringList() : QStringList{pdf});
        if (pdf.isEmpty()) {
            QVERIFY(log.contains("[OrdersScreen] Error printing A4 invoice PDF: "));
            // The refusal has to come before the network: no request for an invoice PDF may have
            // been made.
            for (const FakeRequest &request : backend().requests())
                QVERIFY2(!request.path.startsWith("/api/invoice/"), qPrintable(request.path));
        }
    }

    // The link carries the number without its prefix, encoded as one segment, and the signature
    // over the raw number; the text names the number with its prefix. The key reaches no log.
    void digitalReceiptLink_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("segment");
        QTest::newRow("plain number") << "2024017" << "2024017";
        // The slash must not split the number into two segments, so the link has "2024%2F17",
        // while the signature is taken over "2024/17-" followed by the key.
        QTest::newRow("number with a slash") << "2024/17" << "2024%2F17";
    }
    void digitalReceiptLink() {
        QFETCH(QString, number);
        QFETCH(QString, segment);
        app().useShareSheet(std::make_unique<RecordingShareSheet>(&shared, false));
        openOrder("o1", number);
        LogCapture log;
        state->runAction("shareDigitalReceipt");
        QTRY_COMPARE(lastToast(), icon(ToastType::Success) + " ✅ Rechnung wurde geteilt");
        const QString link =
            app().apiConfig().baseUrl() + "/receipt/" + segment + "/" + sha1(number + "-" + testReceiptSigningKey);
        // The exact comparison also proves that the sheet was opened once. For 2024017 the text
        // names RE-2024017 while the link has the bare number.
        QCOMPARE(shared, QList<QStringList>({{"Ihre digitale Rechnung RE-" + number + " ist bereit:\n" + link,
                                              "Rechnung RE-" + number}}));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(testReceiptSigningKey), qPrintable(line));
    }

    void shareFailures_data() {
        QTest::addColumn<bool>("sheetFails");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("toast");
        QTest::newRow("the sheet fails") << true << true << "Fehler beim Teilen: Teilen nicht möglich";
        // The sheet would work in this row, so the empty list at the end shows that the missing
        // key stops the run before anything is shared.
        QTest::newRow("no signing key") << false << false
                                        << "Fehler beim Teilen: Kein Schlüssel für digitale Rechnungen konfiguriert";
    }
    void shareFailures() {
        QFETCH(bool, sheetFails);
        QFETCH(bool, withKey);
        QFETCH(QString, toast);
        // The key is part of the settings an environment is built with, so a new environment
        // replaces the one from init(). The print dialog and the toast connection belonged to the
        // old services and are set up again. No screen exists yet that could still refer to them.
        if (!withKey) {
            // A till without the key.
            env = std::make_unique<TestEnv>([](AppSettings &settings) { settings.receiptSigningKey.clear(); });
            app().usePdfPrintDialog(std::make_unique<RecordingPrintDialog>(&printedPdfs));
            connect(&app().messages(), &MessageCenter::currentChanged, this, [this] {
                if (env && app().messages().showing())
                    toasts.append(app().messages().icon() + " " + app().messages().message());
            });
        }
        // Set after the possible swap, since the sheet belongs to the services of the current
        // environment.
        app().useShareSheet(std::make_unique<RecordingShareSheet>(&shared, sheetFails));
        openOrder();
        LogCapture log;
        state->runAction("shareDigitalReceipt");
        QTRY_VERIFY(!toasts.isEmpty());
        QCOMPARE(lastToast(), icon(ToastType::Error) + " " + toast);
        QVERIFY(shared.isEmpty());
        QVERIFY(log.contains("[OrdersScreen] Error sharing receipt: "));
    }

    // The screen goes while the request runs: the work ends, but nothing is shown.
    void aScreenThatWentShowsNothing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("reprint") << "printReceipt" << "/api/pos/order/o1";
        QTest::newRow("A4 invoice") << "printInvoicePdf" << "/api/invoice/2024017/pdf";
    }
    void aScreenThatWentShowsNothing() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        FakePrinter printer;
        storeInvoice(stored(printer.start()));
        openOrder();
        // Status 0 keeps the normal answer and 1000 delays it by that many milliseconds.
        backend().setFault(path, {0, 1000, false, {}}); // answered once the screen has gone
        state->runAction(action);
        // The request has to have reached the backend before the screen is destroyed; otherwise
        // the test would not cover an answer that is still outstanding.
        QTRY_COMPARE(backend().requestsTo(path).size(), 1);
        state.reset();
        QTest::qWait(400);
        // About 400 of the 1000 ms have passed, so this covers the time before the answer. The
        // same check at the end covers the time after the work is done.
        QVERIFY2(toasts.isEmpty(), qPrintable(toasts.join(" | ")));
        if (action == "printReceipt")
            QTRY_VERIFY(!printer.allBytes().isEmpty()); // the print itself still went out
        else
            QTRY_COMPARE(printedPdfs.size(), 1);
        // A toast would follow shortly after the finished print, so it gets 200 ms to appear.
        QTest::qWait(200);
        QVERIFY2(toasts.isEmpty(), qPrintable(toasts.join(" | ")));
    }

    void signatureIsSha1OfNumberAndKey() {
        // The hashed text is number, hyphen, key, so "2024017" and "K" give the hash of
        // "2024017-K".
        QCOMPARE(ReceiptLink::signature("2024017", "K"), sha1("2024017-K"));
        QCOMPARE(ReceiptLink::signature("2024017", "K").size(), 40);
    }
};

} // namespace tst_orders_output

// The Q_OBJECT class is defined in a .cpp, so the generated .moc has to be included after it;
// without it the test slots would not link.
QTEST_MAIN(tst_orders_output::TestOrdersOutput)
#include "tst_orders_output.moc"
