// The two paths that print a customer receipt from an invoice, the checkout's reply and the
// order history's stored invoice, each read by its own rules (line totals, VAT rates, dates,
// modifiers, missing values, the printer's port). A rich invoice on each path prints the kept
// bytes; the time is checked apart from the bytes, so that the machine's time zone does not
// change them. The VAT lines of both, over the ways an invoice names its lines' rates.
#include "core/services/printing/customer_receipt_layout.h"
#include "core/utils/json.h"
#include "core/utils/json_reader.h"
#include "core/services/checkout_receipt.h"
#include "core/services/order_reprint.h"
#include "escpos_decoder.h"
#include "golden_file.h"

#include <QRegularExpression>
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

// The VAT lines of a receipt as printed, styles removed ("MwSt 10%: € 1,13").
QStringList vatLinesOf(const CustomerReceipt &receipt) {
    QStringList lines;
    for (QString line : decodeEscPosJob(jobOf(receipt))) {
        line.remove(QRegularExpression(QStringLiteral("^\\{[^}]*\\} ")));
        if (line.startsWith(QStringLiteral("MwSt")))
            lines.append(line.simplified());
    }
    return lines;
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

    // Line totals as read, the VAT per rate, the stored payment method and staff name.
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

    // Each line of a stored invoice gets its VAT rate: its "taxRate" (a fraction, above 1 a
    // percentage), else worked out from its "tax" and "total" to the whole percent, else none; the
    // VAT lines then follow the receipt's one rule. The checkout reads "taxRate" alone: where the
    // lines carry it, its receipt prints the same lines.
    void reprintVatLines_data() {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<double>("tax"); // the invoice's own VAT
        QTest::addColumn<QStringList>("vatLines");
        QTest::addColumn<bool>("checkoutAlike");
        QTest::newRow("rates from taxRate, as fraction or percentage")
            << QByteArray(R"([{"productName": "Frittatensuppe", "unitPrice": 4.9, "total": 4.9, "taxRate": 0.1},
                              {"productName": "Liptauerbrot", "unitPrice": 7.5, "total": 7.5, "taxRate": 10},
                              {"productName": "Cola 0,33 l", "unitPrice": 3.9, "total": 3.9, "taxRate": 0.2},
                              {"productName": "Pfand", "unitPrice": 0.3, "total": 0.3, "taxRate": 20}])")
            << 1.83 << QStringList{"MwSt gesamt: € 1,83", "MwSt 10%: € 1,13", "MwSt 20%: € 0,70"} << true;
        // Rounded VAT amounts give 10.11 %, 9.97 % and 20 %; a "taxRate" of 0 counts as none.
        QTest::newRow("rates from tax and total only")
            << QByteArray(R"([{"productName": "Frittatensuppe", "unitPrice": 4.9, "total": 4.9, "tax": 0.45},
                              {"productName": "Liptauerbrot", "unitPrice": 7.5, "total": 7.5, "tax": 0.68, "taxRate": 0},
                              {"productName": "Cola 0,33 l", "unitPrice": 3.9, "total": 3.9, "tax": 0.65},
                              {"productName": "Pfand", "unitPrice": 0.3, "total": 0.3, "tax": 0.05}])")
            << 1.83 << QStringList{"MwSt gesamt: € 1,83", "MwSt 10%: € 1,13", "MwSt 20%: € 0,70"} << false;
        QTest::newRow("no rate: the invoice's VAT")
            << QByteArray(R"([{"productName": "Frittatensuppe", "unitPrice": 4.9, "total": 4.9},
                              {"productName": "Cola 0,33 l", "unitPrice": 3.9, "total": 3.9, "tax": 0}])")
            << 1.1 << QStringList{"MwSt: € 1,10"} << true;
        QTest::newRow("5.5 % from taxRate")
            << QByteArray(R"([{"productName": "Buch", "unitPrice": 10.55, "total": 10.55, "taxRate": 0.055}])") << 0.55
            << QStringList{"MwSt 5,50%: € 0,55"} << true;
        // Read to the whole percent as the order detail shows it.
        QTest::newRow("5.5 % from tax and total only")
            << QByteArray(R"([{"productName": "Buch", "unitPrice": 10.55, "total": 10.55, "tax": 0.55}])") << 0.55
            << QStringList{"MwSt 6%: € 0,60"} << false;
    }
    void reprintVatLines() {
        QFETCH(QByteArray, items);
        QFETCH(double, tax);
        QFETCH(QStringList, vatLines);
        QFETCH(bool, checkoutAlike);
        const Json invoice = JsonText::parse("{\"tax\": " + QByteArray::number(tax) + ", \"items\": " + items + "}");
        const QDateTime now(QDate(2026, 12, 14), QTime(20, 0));
        QCOMPARE(vatLinesOf(OrderReprint::build(invoice, now).receipt), vatLines);
        if (checkoutAlike) {
            const CustomerReceipt checkout =
                CheckoutReceipt::build(invoice, {}, now, QStringLiteral("https://kasse.test")).receipt;
            QCOMPARE(vatLinesOf(checkout), vatLines);
        }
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
