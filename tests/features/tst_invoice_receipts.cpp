// The two paths that print a customer receipt from an invoice, the checkout's reply and the
// order history's stored invoice, each read by its own rules (line totals, VAT rates, dates,
// modifiers, missing values, the printer's port). A rich invoice on each path prints the kept
// bytes; the time is checked apart from the bytes, so that the machine's time zone does not
// change them.
#include "core/services/printing/customer_receipt_layout.h"
#include "core/utils/json.h"
#include "core/utils/json_reader.h"
#include "core/services/checkout_receipt.h"
#include "core/services/order_reprint.h"
#include "golden_file.h"

#include <QTest>
#include <QTimeZone>

namespace tst_invoice_receipts {

namespace {

// What both paths read, with a line whose "total" is not its quantity times its unit price and
// a VAT rate as a fraction, so that either rule shows on paper.
const QByteArray sharedKeys = R"(
    "invoiceNumber": "RE-2026-0815",
    "subtotal": 48.5, "tax": 6.12, "total": 54.62,
    "qrCodeData": "_R1-AT1_K1_RE-2026-0815_2026-12-11T20:45:00",
    "branch": {"name": "Gasthaus Zur Linde", "address": "Lindenstraße 12", "zip": "5020", "city": "Salzburg",
               "phone": "0662 123456", "uid": "ATU12345678"},
    "seat": {"name": "Tisch 7"},
    "customer": {"firstName": " Anna ", "lastName": "Huber", "companyName": "Huber KG", "street": "Getreidegasse",
                 "houseNumber": "9", "zip": "5020", "city": "Salzburg", "vatNumber": "ATU87654321"},
    "items": [
        {"productName": "Wiener Schnitzel", "quantity": 2, "unitPrice": 18.5, "total": 40.0, "taxRate": 0.1,
         "notes": "ohne Zitrone", "modifiers": [{"name": "Preiselbeeren", "price": 1.5}, {"name": "Pommes"}]},
        {"productName": "Grüner Veltliner 1/8", "quantity": 1, "unitPrice": 4.9, "total": 4.9, "taxRate": 0.2}
    ])";

Json invoice(const QByteArray &ownKeys) { return JsonText::parse("{" + sharedKeys + "," + ownKeys + "}"); }

const QDateTime fixedTime(QDate(2026, 12, 11), QTime(21, 45));

QByteArray jobOf(CustomerReceipt receipt) {
    receipt.timestamp = fixedTime;
    return buildCustomerReceiptJob(receipt, PrinterProfile::fromModel(PrinterModel::tmM30),
                                   ReceiptPrinterKind::network);
}

void compare(const QString &file, const QByteArray &job) {
    const QString difference = compareWithGolden(goldenDirectory(QStringLiteral("tests/features")), file, job);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

} // namespace

class TestInvoiceReceipts : public QObject {
    Q_OBJECT
private slots:
    // Line totals computed, rates read as fractions, a nameless modifier left out, a time
    // without milliseconds, the voucher, split payment, company settings and logo of the reply.
    void checkoutReply() {
        const Json reply = invoice(R"(
            "createdAt": "2026-12-11T20:45:00Z",
            "staff": {"name": "Jonas Keller"},
            "voucherCode": "GS-4711", "voucherDiscount": 10,
            "paymentSplits": [{"paymentMethod": "Bar", "amount": 20}, {"paymentMethod": "Karte", "amount": 24.62}],
            "companySettings": {"website": "www.zur-linde.at", "receiptFooterText": "Auf Wiedersehen!"},
            "printer": {"ipAddress": "192.168.1.50", "port": 9100.0, "model": "tm-m30"})");
        Json withNameless = reply;
        withNameless["items"][1]["modifiers"] = Json::array({Json::object({{"price", 0.5}})});
        CheckoutReceipt::ScreenValues screen;
        screen.paymentMethodName = QStringLiteral("Bar");
        const CheckoutReceipt::Job job =
            CheckoutReceipt::build(withNameless, screen, QDateTime(QDate(2026, 12, 14), QTime(20, 0)),
                                   QStringLiteral("https://kasse.test"));
        QCOMPARE(job.receipt.timestamp, QDateTime(QDate(2026, 12, 11), QTime(20, 45), QTimeZone::utc()));
        QCOMPARE(job.printer.port, 9100);
        compare(QStringLiteral("invoice_receipt_checkout.bin"), jobOf(job.receipt));
    }

    // Line totals as read, no VAT rate per line, the stored payment method and staff name.
    void storedInvoice() {
        const OrderReprint::Job job = OrderReprint::build(invoice(R"(
            "createdAt": "2026-12-11T20:45:00.000Z",
            "staffName": "Anna Berger",
            "paymentMethod": "Bar + Karte",
            "printer": {"ipAddress": "192.168.1.50", "port": 9101, "model": "tm-m30"})"),
                                                          QDateTime(QDate(2026, 12, 14), QTime(20, 0)));
        QCOMPARE(job.receipt.timestamp, QDateTime(QDate(2026, 12, 11), QTime(20, 45), QTimeZone::utc()));
        QCOMPARE(job.printer.port, 9101);
        compare(QStringLiteral("invoice_receipt_reprint.bin"), jobOf(job.receipt));
    }

    // The receipt printer is read once for both paths, by the port rule each names: the checkout
    // cuts a fraction off, a stored invoice must hold a whole number.
    void receiptPrinter_data() {
        QTest::addColumn<bool>("checkout");
        QTest::addColumn<QByteArray>("printer");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("error"); // how the read fails; empty: it does not
        QTest::newRow("checkout, fraction cut off") << true << QByteArray(R"({"ipAddress": "10.0.0.5", "port": 9101.7})")
                                                    << 9101 << "";
        QTest::newRow("checkout, no port") << true << QByteArray(R"({"ipAddress": "10.0.0.5"})") << 9100 << "";
        QTest::newRow("checkout, port as text") << true << QByteArray(R"({"port": "9100"})") << 0 << "printer.port: ";
        QTest::newRow("checkout, no object") << true << QByteArray(R"("10.0.0.5")") << 0 << "checkout.printer: ";
        QTest::newRow("stored, whole number") << false << QByteArray(R"({"ipAddress": "10.0.0.5", "port": 9101})")
                                              << 9101 << "";
        QTest::newRow("stored, fraction refused") << false << QByteArray(R"({"port": 9100.0})") << 0
                                                  << "order.printer.port: ";
        QTest::newRow("stored, no object") << false << QByteArray(R"("10.0.0.5")") << 0 << "order.printer: ";
    }
    void receiptPrinter() {
        QFETCH(bool, checkout);
        QFETCH(QByteArray, printer);
        QFETCH(int, port);
        QFETCH(QString, error);
        const Json invoice = JsonText::parse("{\"printer\": " + printer + "}");
        const QDateTime now(QDate(2026, 12, 14), QTime(20, 0));
        const auto read = [&]() -> InvoiceReceiptJob {
            if (checkout)
                return CheckoutReceipt::build(invoice, {}, now, QStringLiteral("https://kasse.test"));
            return OrderReprint::build(invoice, now);
        };
        try {
            const InvoiceReceiptJob job = read();
            QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("read, expected to fail with ") + error));
            QCOMPARE(job.printer.port, port);
            QCOMPARE(job.printer.ipAddress.value_or(QString()), QStringLiteral("10.0.0.5"));
        } catch (const JsonReadError &failure) {
            QVERIFY2(!error.isEmpty() && failure.message().startsWith(error), qPrintable(failure.message()));
        }
    }
};

} // namespace tst_invoice_receipts

QTEST_GUILESS_MAIN(tst_invoice_receipts::TestInvoiceReceipts)
#include "tst_invoice_receipts.moc"
