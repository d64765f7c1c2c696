/*
 * Checks the customer receipt a Sunmi printer is asked to print, from the header down to the paper
 * cut. A complete sample receipt is built once per test and then altered to cover a voucher or a
 * missing company name, and the recorded device calls are compared. The static line helpers are
 * tested separately, because the 32-column layout rests on them. A refused call must end the job
 * with false and a logged error.
 */
#include "core/services/sunmi_printer_service.h"
#include "core/utils/log.h"
#include "recording_sunmi_printer.h"
#include "test_env.h"

#include <QTest>

namespace tst_sunmi_receipt {

namespace {

// The line total is derived from unit price and quantity, so modifier prices are not part of it.
ReceiptItem item(qint64 quantity, const QString &name, double unitPrice, std::optional<double> taxRate) {
    ReceiptItem line;
    line.productName = name;
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    line.totalPrice = unitPrice * quantity;
    line.taxRate = taxRate;
    return line;
}

CustomerReceipt terraceReceipt() {
    CustomerReceipt receipt;
    receipt.companyName = QStringLiteral("Gasthaus Zur Linde");
    receipt.address = QStringLiteral("Lindenstraße 12");
    receipt.cityLine = QStringLiteral("5020 Salzburg");
    receipt.uid = QStringLiteral("ATU12345678");
    receipt.phone = QString(); // present but empty: no line
    // The rate is given as a fraction here and as a percentage (20.0) for the second item. Both
    // forms must work: the receipt prints them as 10% and 20%.
    ReceiptItem schnitzel = item(2, QStringLiteral("Wiener Schnitzel vom Kalb mit Salat"), 4.5, 0.1);
    schnitzel.notes = QStringLiteral("gut durch");
    // A side with a price prints it in brackets, while one priced at zero prints only its name.
    schnitzel.modifiers = QList<ReceiptSide>{{QStringLiteral("Preiselbeeren"), 0.5}, {QStringLiteral("ohne Zitrone"), 0.0}};
    receipt.items = {schnitzel, item(1, QStringLiteral("Radler"), 3.9, 20.0)};
    receipt.subtotal = receipt.total = 12.9;
    // Prices include tax: 9.00 at 10% contains 0.82 and 3.90 at 20% contains 0.65, which add up to
    // 1.47. Changing an item or rate means recalculating this and the expected tax lines.
    receipt.tax = 1.47;
    receipt.invoiceNumber = QStringLiteral("2026-000816");
    receipt.paymentMethod = QStringLiteral("Karte");
    receipt.showTableName = true;
    receipt.staffName = QStringLiteral("Anna");
    receipt.tableName = QStringLiteral("Terrasse 2");
    receipt.timestamp = QDateTime(QDate(2026, 3, 6), QTime(22, 3));
    // The surrounding spaces are deliberate input; the expected line shows the name trimmed.
    receipt.customerName = QStringLiteral(" Maria Huber ");
    receipt.qrCodeData = QStringLiteral("_R1-AT1_KASSE-02_2026-000816");
    receipt.companyWebsite = QStringLiteral("www.zur-linde.at");
    return receipt;
}

} // namespace

class TestSunmiReceipt : public QObject {
    Q_OBJECT
private slots:
    void theReceiptMakesTheseCalls() {
        LogCapture log;
        RecordingSunmiPrinter device;
        QVERIFY(await(SunmiPrinterService(device).printReceipt(terraceReceipt())));
        // Compares the full call sequence. For the first item, "2x  " takes 4 columns, the cut
        // name with its mark 21, a space 1 and "€ 9,00" 6, which makes 32.
        QCOMPARE(device.calls(), (QStringList{
            "text[32 center bold] Gasthaus Zur Linde",
            "text[24 center] Lindenstraße 12",
            "text[24 center] 5020 Salzburg",
            "text[24 center] UID: ATU12345678",
            "wrap 1", "separator",
            "text[] Beleg Nr.: 2026-000816",
            "text[] Datum: 06.03.2026  Zeit: 22:03",
            "text[] Tisch: Terrasse 2",
            "text[] Bedienung: Anna",
            "wrap 1", "separator",
            "text[24 left bold] Rechnungsadresse:",
            "text[] Maria Huber",
            "wrap 1", "separator",
            "text[24 left bold] Anz Artikel              Betrag",
            "separator",
            "text[] 2x  Wiener Schnitzel vom… € 9,00",
            "text[]   * gut durch",
            "text[]   + Preiselbeeren (+€ 0,50)",
            "text[]   + ohne Zitrone",
            "text[] 1x  Radler                € 3,90",
            "separator",
            "text[] Zwischensumme:           € 12,90",
            "text[] MwSt gesamt:              € 1,47",
            "text[] MwSt 10%:                 € 0,82",
            "text[] MwSt 20%:                 € 0,65",
            "wrap 1",
            "text[28 left bold] GESAMT:",
            "text[28 right bold] € 12,90",
            "wrap 1", "separator",
            "text[] Zahlungsart: Karte",
            "text[] Bezahlt: € 12,90",
            "wrap 1", "separator",
            "text[24 center bold] RKSV Signatur:",
            "wrap 1",
            "qr[4 H] _R1-AT1_KASSE-02_2026-000816",
            "wrap 1", "separator",
            "text[24 center bold] Vielen Dank für Ihren Besuch!",
            "text[24 center] www.zur-linde.at",
            "wrap 4", "cut"}));
        // The log must hold exactly this one line, so an extra warning during a good print fails
        // the test too.
        QCOMPARE(log.lines(), QStringList{"[SunmiPrinter] ✅ Receipt printed"});
        // Ties the literal lines above to the service's column constant. Characters such as € and
        // … count as one each in QString::size(), so the length equals the printed columns.
        for (const QString &text : device.texts()) {
            if (text.startsWith(QStringLiteral("2x")) || text.startsWith(QStringLiteral("Zwischen")))
                QCOMPARE(text.size(), SunmiPrinterService::columns);
        }
    }

    // A voucher pays part of the total: it stands under the total, and the method paid the rest.
    void aVoucherIsAPaymentUnderTheTotal() {
        RecordingSunmiPrinter device;
        CustomerReceipt receipt = terraceReceipt();
        receipt.voucher = ReceiptVoucher{QStringLiteral("GUT-7"), 10.0};
        QVERIFY(await(SunmiPrinterService(device).printReceipt(receipt)));
        const QStringList calls = device.calls();
        // indexOf gives -1 when the total line is missing; the check below then prints the
        // recorded calls instead of letting the offset pick unrelated lines.
        const qsizetype total = calls.indexOf(QStringLiteral("text[28 right bold] € 12,90"));
        QVERIFY2(total > 0, qPrintable(calls.join('\n')));
        // The offset of 3 skips the total line itself, a paper feed and a separator. The amount
        // paid is what the voucher leaves open: 12.90 - 10.00 = 2.90.
        QCOMPARE(calls.mid(total + 3, 3), (QStringList{"text[] Gutschein GUT-7: € 10,00", "text[] Zahlungsart: Karte",
                                                       "text[] Bezahlt: € 2,90"}));
    }

    void withoutCompanyNameThereIsNoNameLine() {
        RecordingSunmiPrinter device;
        CustomerReceipt receipt = terraceReceipt();
        // Resets the optional, so the name is absent rather than empty. The address then becomes
        // the first call, and no default name may take its place.
        receipt.companyName.reset();
        QVERIFY(await(SunmiPrinterService(device).printReceipt(receipt)));
        QCOMPARE(device.calls().first(), QStringLiteral("text[24 center] Lindenstraße 12"));
        QVERIFY(!device.texts().contains(QStringLiteral("KELVARION")));
    }

    void itemLinesFitThirtyTwoColumns_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("line");
        // 32 columns less 4 for the quantity, 1 space and 6 for the amount leave 21, which is 20
        // characters and the mark.
        QTest::newRow("30 characters at € 9,00: 20 and the mark")
            << QString(30, 'K') << 9.0 << "1x  " + QString(20, 'K') + "… € 9,00";
        QTest::newRow("a short name is padded") << "Cola" << 3.5 << "1x  Cola                  € 3,50";
        // "€ 1234,50" takes 9 columns, leaving 18 for the name: 17 characters and the mark.
        QTest::newRow("a wide amount narrows the name")
            << "Festbankett Gesellschaft" << 1234.5 << "1x  Festbankett Gesel… € 1234,50";
    }
    void itemLinesFitThirtyTwoColumns() {
        QFETCH(QString, name);
        QFETCH(double, total);
        QFETCH(QString, line);
        // With quantity 1 the unit price equals the line total, so the total column can be passed
        // as the price.
        const QString printed = SunmiPrinterService::itemLine(item(1, name, total, 10.0));
        QCOMPARE(printed, line);
        QCOMPARE(printed.size(), 32);
    }

    void totalsLinesKeepOneSpace() {
        // 14 characters, one space and 20 digits make 35, beyond the 32 columns. The line is
        // allowed to run over, since cutting it would lose digits of an amount.
        QCOMPARE(SunmiPrinterService::buildLine(QStringLiteral("Zwischensumme:"), QString(20, '9')),
                 QStringLiteral("Zwischensumme: ") + QString(20, '9'));
        // The normal case pads to full width: 5 + 21 + 6 = 32.
        QCOMPARE(SunmiPrinterService::buildLine(QStringLiteral("MwSt:"), QStringLiteral("€ 0,00")),
                 QStringLiteral("MwSt:") + QString(21, ' ') + QStringLiteral("€ 0,00"));
    }

    void aRefusedCallStopsWithoutACut() {
        LogCapture log;
        RecordingSunmiPrinter device;
        // The tenth call is the "Bedienung" line, the last of the receipt data block. It is
        // recorded although refused, and since the cut comes at the very end, a size of 10 also
        // proves that no cut was sent.
        device.refuseCall(10);
        QVERIFY(!await(SunmiPrinterService(device).printReceipt(terraceReceipt())));
        QCOMPARE(device.calls().size(), 10);
        // One line only: the success message must not appear after a failure.
        QCOMPARE(log.lines(), QStringList{"[SunmiPrinter] printReceipt error: paper out"});
    }
};

} // namespace tst_sunmi_receipt

QTEST_GUILESS_MAIN(tst_sunmi_receipt::TestSunmiReceipt)
#include "tst_sunmi_receipt.moc"
