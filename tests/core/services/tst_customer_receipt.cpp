/*
 * Checks the customer receipt from its data to the printer's bytes. Some tests call
 * buildCustomerReceiptJob alone and compare the job with a golden file or, decoded to text, with
 * the expected paper; others send it through PrinterService to a FakePrinter socket, with logos
 * served by the fake backend. In decoded text, braces give the style of a line (C centred, B bold,
 * 2x2 double size) and angle brackets stand for commands. The sample receipts are shared, so
 * changing one shifts expected output in several tests.
 */
#include "core/network/api_client.h"
#include "core/services/network_printing.h"
#include "core/services/printer_service.h"
#include "core/services/printing/customer_receipt_layout.h"
#include "core/utils/log.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "golden_file.h"
#include "test_env.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

namespace tst_customer_receipt {

using namespace std::chrono_literals;

namespace {

// The total is quantity times unit price; the prices of sides are not added. Notes and sides that
// are not given stay unset, which differs from an empty text or list.
ReceiptItem item(qint64 quantity, const QString &name, double unitPrice, std::optional<double> taxRate,
                 std::optional<QString> notes = std::nullopt,
                 std::optional<QList<ReceiptSide>> sides = std::nullopt) {
    ReceiptItem line;
    line.productName = name;
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    line.totalPrice = unitPrice * quantity;
    line.notes = std::move(notes);
    line.modifiers = std::move(sides);
    line.taxRate = taxRate;
    return line;
}

// A Friday-night table: two dishes at 10 %, drinks at 20 % (one rate given as a fraction).
CustomerReceipt fridayReceipt() {
    CustomerReceipt receipt;
    receipt.address = QStringLiteral("Lindenstraße 12");
    receipt.cityLine = QStringLiteral("5020 Salzburg");
    receipt.companyName = QStringLiteral("Gasthaus Zur Linde");
    receipt.phone = QStringLiteral("+43 662 123456");
    receipt.uid = QStringLiteral("ATU12345678");
    // The rates 10.0 and 0.1 mean the same, as do 20.0 and 0.2. They must fall into one group
    // each, so the paper shows two tax lines and not four.
    receipt.items = {
        item(2, QStringLiteral("Wiener Schnitzel vom Kalb mit Erdäpfelsalat"), 18.9, 10.0,
             QStringLiteral("Zitrone extra"),
             QList<ReceiptSide>{{QStringLiteral("Preiselbeeren"), 0.5}, {QStringLiteral("ohne Salat"), -1.0}}),
        item(1, QStringLiteral("Käsespätzle"), 12.9, 0.1),
        item(3, QStringLiteral("Zipfer Märzen 0,5 l"), 4.6, 20.0),
        item(1, QStringLiteral("Almdudler"), 3.5, 0.2),
    };
    // 37.80 + 12.90 + 13.80 + 3.50 = 68.00, the amount found again in the totals and in the QR
    // text.
    receipt.subtotal = 2 * 18.9 + 12.9 + 3 * 4.6 + 3.5;
    receipt.total = receipt.subtotal;
    // Matches the tax contained in the gross prices: 50.70 * 10 / 110 = 4.61 and 17.30 * 20 / 120
    // = 2.88, together 7.49.
    receipt.tax = 7.49;
    receipt.invoiceNumber = QStringLiteral("2026-000815");
    receipt.paymentMethod = QStringLiteral("Bar");
    receipt.showTableName = true;
    receipt.staffName = QStringLiteral("Jürgen");
    receipt.tableName = QStringLiteral("Stüberl 3");
    receipt.timestamp = QDateTime(QDate(2026, 3, 6), QTime(21, 47));
    // The blanks around the name are deliberate input: the paper shows it trimmed.
    receipt.customerCompany = QStringLiteral("  Alpen Consulting GmbH ");
    receipt.customerName = QStringLiteral("Maria Huber");
    receipt.customerStreet = QStringLiteral("Getreidegasse 9");
    receipt.customerCity = QStringLiteral("5020 Salzburg");
    receipt.customerVatNumber = QStringLiteral("ATU87654321");
    receipt.qrCodeData = QStringLiteral("_R1-AT1_KASSE-01_2026-000815_2026-03-06T21:47:00_68,00");
    receipt.companyWebsite = QStringLiteral("www.zur-linde.at");
    return receipt;
}

// The small base that most tests adapt. Fields not set here keep the defaults of CustomerReceipt,
// and some tests rely on those for the company name and the footer.
CustomerReceipt smallReceipt() {
    CustomerReceipt receipt;
    receipt.cityLine = QString();
    receipt.items = {item(2, QStringLiteral("Apfelstrudel"), 6.5, 10.0)};
    receipt.subtotal = receipt.total = 13.0;
    // 13.00 gross at 10 % contains 13.00 * 10 / 110 = 1.18 tax.
    receipt.tax = 1.18;
    receipt.invoiceNumber = QStringLiteral("N/A");
    receipt.paymentMethod = QStringLiteral("Karte");
    receipt.staffName = QStringLiteral("Anna");
    receipt.tableName = QStringLiteral("Tisch 1");
    receipt.timestamp = QDateTime(QDate(2026, 2, 1), QTime(7, 5));
    return receipt;
}

// Amounts that test the price writer: halves that binary doubles keep just below (2.675, 1.005),
// a half cent, negative lines and sides, seven digits, a price that prints as zero, a two-digit
// quantity and a name longer than its column; with the voucher and the cached logo, the network
// printer's full path.
CustomerReceipt awkwardAmountsReceipt() {
    // Starts from the small receipt, so the staff, table and time stay the same and just the
    // amounts, name and voucher differ.
    CustomerReceipt receipt = smallReceipt();
    receipt.companyName = QStringLiteral("Zur Linde");
    receipt.items = {
        item(12, QStringLiteral("Kaiserschmarrn mit Zwetschkenröster und Staubzucker"), 2.675, 10.0),
        item(1, QStringLiteral("Rabatt Stammgast"), -3.335, 10.0),
        item(3, QStringLiteral("Grüner Veltliner"), 1.005, 20.0, std::nullopt,
             QList<ReceiptSide>{{QStringLiteral("Soda"), 0.004}, {QStringLiteral("Eis"), -0.005},
                                {QStringLiteral("Zitrone"), 0.125}}),
        item(1, QStringLiteral("Festsaal"), 1234567.891, 20.0),
        item(2, QStringLiteral("Leitungswasser"), 0.0, 20.0),
    };
    receipt.subtotal = 1234599.995;
    receipt.total = 1234599.995;
    receipt.tax = 205767.5;
    receipt.voucher = ReceiptVoucher{QStringLiteral("GS-42"), 50.005};
    return receipt;
}

LogoRaster stripedLogo() {
    // Runs of three pixels that swap colour from row to row, so a shifted or swapped row changes
    // the bytes. The width of 100 is no multiple of 8, which leaves a partly filled last byte.
    QImage logo(100, 20, QImage::Format_Grayscale8);
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            logo.scanLine(y)[x] = uchar((x / 3 + y) % 2 ? 0 : 255);
    return rasterizeLogo(logo);
}

// Shows a network job as readable lines. A default QImage means no logo; Windows receipts are
// built in their own tests, because the kind is fixed here.
QStringList paperOf(const CustomerReceipt &receipt, PrinterModel model = PrinterModel::tmM30,
                    const QImage &logo = {}) {
    return decodeEscPosJob(buildCustomerReceiptJob(receipt, PrinterProfile::fromModel(model),
                                                   ReceiptPrinterKind::network, logo));
}

QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the half that is not painted black must be filled
    // first.
    image.fill(Qt::white);
    for (int y = 0; y < height / 2; ++y) // top half black: survives scaling and thresholding
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file name to take it from.
    image.save(&buffer, "PNG");
    return bytes;
}


} // namespace

class TestCustomerReceipt : public QObject {
    Q_OBJECT
private slots:
    // The environment comes first because the settle delay is set on its printing service. The
    // fake printer's port is known only after start, and 0 means it could not listen.
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().networkPrinting().transport().tcpSettleDelay = 10ms;
        printer = std::make_unique<FakePrinter>();
        port = printer->start();
        QVERIFY(port != 0);
    }
    void cleanup() {
        printer.reset();
        env.reset();
    }

    // Covers two printer models over the network and one of them over Windows, as the model and
    // the kind each change the bytes.
    void goldenJobs_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("windows");
        QTest::newRow("tm-m30") << "receipt_tm_m30.bin" << int(PrinterModel::tmM30) << false;
        QTest::newRow("tm-m20ii") << "receipt_tm_m20ii.bin" << int(PrinterModel::tmM20II) << false;
        QTest::newRow("windows tm-m30") << "receipt_windows_tm_m30.bin" << int(PrinterModel::tmM30) << true;
    }
    void goldenJobs() {
        QFETCH(QString, file);
        QFETCH(int, model);
        QFETCH(bool, windows);
        const QByteArray job = buildCustomerReceiptJob(
            fridayReceipt(), PrinterProfile::fromModel(PrinterModel(model)),
            windows ? ReceiptPrinterKind::windows : ReceiptPrinterKind::network);
        // An empty text means the job equals the stored file; otherwise the text describes the
        // difference and becomes the failure message.
        const QString difference = compareWithGolden(goldenDirectory(QStringLiteral("tests/core/services")), file, job);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void awkwardAmountsWithTheCachedLogo_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("windows");
        QTest::newRow("network") << "receipt_awkward_amounts_logo.bin" << false;
        QTest::newRow("windows") << "receipt_awkward_amounts_windows.bin" << true;
    }
    void awkwardAmountsWithTheCachedLogo() {
        QFETCH(QString, file);
        QFETCH(bool, windows);
        // Passes an already rasterised logo, so neither the loading nor the decoding of an image
        // plays a part in these bytes.
        const QByteArray job = buildCustomerReceiptJob(
            awkwardAmountsReceipt(), PrinterProfile::fromModel(PrinterModel::tmM30),
            windows ? ReceiptPrinterKind::windows : ReceiptPrinterKind::network, stripedLogo());
        const QString difference = compareWithGolden(goldenDirectory(QStringLiteral("tests/core/services")), file, job);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void theReceiptReadsLikeThePaper() {
        // This model prints 48 characters per line at normal size, which is also the width of each
        // item and amount line below.
        const QString rule(48, '-');
        // The first dish is cut to 25 characters and a point. Its sides are listed with their
        // prices but do not change its 37,80. The total line is double width, so it counts in half
        // columns: 7 for "GESAMT:", 9 blanks and 7 for the amount.
        QCOMPARE(paperOf(fridayReceipt()), (QStringList{
            "<init>", "<pc858>",
            "{C B 2x2} Gasthaus Zur Linde",
            "<feed 1>",
            "{C} Lindenstraße 12",
            "{C} 5020 Salzburg",
            "{C} UID: ATU12345678",
            "{C} Tel: +43 662 123456",
            "<feed 1>",
            rule,
            "{C} Beleg Nr.: 2026-000815",
            "{C} Datum: 06.03.2026",
            "{C} Zeit: 21:47",
            "{C} Tisch: Stüberl 3",
            "{C} Bedienung: Jürgen",
            "<feed 1>",
            rule,
            "{B} Rechnungsadresse:",
            "Alpen Consulting GmbH",
            "Maria Huber",
            "Getreidegasse 9",
            "5020 Salzburg",
            "UID: ATU87654321",
            "<feed 1>",
            rule,
            "{B} Anz Artikel                          EP   Betrag",
            rule,
            "2x  Wiener Schnitzel vom Kalb.  € 18,90  € 37,80",
            "  * Zitrone extra",
            "  + Preiselbeeren (+€ 0,50)",
            "  - ohne Salat (-€ 1,00)",
            "1x  Käsespätzle                 € 12,90  € 12,90",
            "3x  Zipfer Märzen 0,5 l          € 4,60  € 13,80",
            "1x  Almdudler                    € 3,50   € 3,50",
            rule,
            "Zwischensumme:                           € 68,00",
            "MwSt gesamt:                              € 7,49",
            "MwSt 10%:                                 € 4,61",
            "MwSt 20%:                                 € 2,88",
            "<feed 1>",
            "{B 2x2} GESAMT:         € 68,00",
            "<feed 1>",
            rule,
            "{C} Zahlungsart: Bar",
            "{C} Bezahlt: € 68,00",
            "<feed 1>",
            rule,
            "{C B} RKSV Signatur:",
            "<feed 1>",
            "<qr 3 H> _R1-AT1_KASSE-01_2026-000815_2026-03-06T21:47:00_68,00",
            rule,
            "{C B} Vielen Dank für Ihren Besuch!",
            "{C} www.zur-linde.at",
            "<cut>"}));
    }

    void aShortReceiptLeavesOutWhatIsNotGiven() {
        CustomerReceipt receipt = smallReceipt();
        // Hides the table line although tableName is set.
        receipt.showTableName = false;
        // An empty footer replaces the default thanks but still prints its line, seen below as "{C
        // B} " without text.
        receipt.receiptFooterText = QString();
        // The totals stay at 13,00 because they are taken from the receipt, not summed up from the
        // items. Without items there are no rates to list, so one plain tax line remains.
        receipt.items.clear();
        // The smaller model has 42 columns, so the rules, the table and the total line are
        // narrower.
        const QString rule(42, '-');
        QCOMPARE(paperOf(receipt, PrinterModel::tmM20II), (QStringList{
            "<init>", "<pc858>",
            "{C B 2x2} KELVARION",
            "<feed 1>",
            "<feed 1>",
            rule,
            "{C} Beleg Nr.: N/A",
            "{C} Datum: 01.02.2026",
            "{C} Zeit: 07:05",
            "{C} Bedienung: Anna",
            "<feed 1>",
            rule,
            "{B} Anz Artikel                     EP  Betrag",
            rule,
            rule,
            "Zwischensumme:                     € 13,00",
            "MwSt:                               € 1,18",
            "<feed 1>",
            "{B 2x2} GESAMT:      € 13,00",
            "<feed 1>",
            rule,
            "{C} Zahlungsart: Karte",
            "{C} Bezahlt: € 13,00",
            "<feed 1>",
            rule,
            "{C B} ",
            "<cut>"}));
    }

    void longNamesAreCutToTheColumn_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("printed");
        // The name column is 26 wide: 4 for the quantity, 26 for the name and 9 for each price
        // make 48. A longer name keeps 25 characters and gives the last place to the mark.
        QTest::newRow("26 characters fit") << QString(26, 'A') << QString(26, 'A');
        QTest::newRow("27 are cut to 25 and the mark") << QString(27, 'B') << QString(25, 'B') + ".";
    }
    void longNamesAreCutToTheColumn() {
        QFETCH(QString, name);
        QFETCH(QString, printed);
        CustomerReceipt receipt = smallReceipt();
        receipt.items = {item(1, name, 4.5, 10.0)};
        const QStringList paper = paperOf(receipt);
        // Picks the item line by its quantity, since headings and totals do not start that way.
        // The size is checked before first() is used on the list.
        const QStringList items = paper.filter(QRegularExpression(QStringLiteral("^1x  ")));
        QCOMPARE(items.size(), 1);
        const QString line = items.first();
        QCOMPARE(line, QStringLiteral("1x  ") + printed + QStringLiteral("   € 4,50   € 4,50"));
        QCOMPARE(line.size(), 48);
        // On paper the mark is one column: the encoder's look-alike for "…".
        QVERIFY(!line.contains(QChar(0x2026)));
    }

    void theCompanyNameIsLargeWhenItFits_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("withLogo");
        QTest::addColumn<QString>("style");
        // Double width halves the 48 columns, so 24 characters just fit and 25 fall back to normal
        // size. Under a logo the name stays small even when it would fit.
        QTest::newRow("24 characters") << 24 << false << "{C B 2x2} ";
        QTest::newRow("25 characters") << 25 << false << "{C B} ";
        QTest::newRow("24 characters under a logo") << 24 << true << "{C B} ";
    }
    void theCompanyNameIsLargeWhenItFits() {
        QFETCH(int, length);
        QFETCH(bool, withLogo);
        QFETCH(QString, style);
        CustomerReceipt receipt = smallReceipt();
        receipt.companyName = QString(length, 'G');
        // 16 dots are exactly two bytes, so the size reported for the image needs no rounding.
        QImage logo(16, 4, QImage::Format_Grayscale8);
        logo.fill(Qt::black);
        const QStringList paper = paperOf(receipt, PrinterModel::tmM30, withLogo ? logo : QImage());
        // Looks for a whole line, so the small style cannot be mistaken for part of the large one.
        QVERIFY(paper.contains(style + QString(length, 'G')));
        QCOMPARE(paper.contains(QStringLiteral("<image 16x4>")), withLogo);
    }

    void theTotalLineFillsTheDoubleWidthColumns() {
        CustomerReceipt receipt = smallReceipt();
        // "GESAMT:" and "€ 36,30" take 7 characters each; with 9 blanks the line has 23.
        receipt.total = 36.3;
        QVERIFY(paperOf(receipt).contains(QStringLiteral("{B 2x2} GESAMT:") + QString(9, ' ') + QStringLiteral("€ 36,30")));
        receipt.total = 12345678901234.5; // wider than the line: one space is kept
        // 7 for the label, one blank and 19 for the amount make 27 characters, more than a
        // double-width line holds. The amount is printed in full and not cut.
        QVERIFY(paperOf(receipt).contains(QStringLiteral("{B 2x2} GESAMT: € 12345678901234,50")));
    }

    void theWindowsReceiptPrintsDecimalPoints() {
        LogCapture log;
        CustomerReceipt receipt = smallReceipt();
        receipt.companyName = QString(24, 'W');
        // A rate with decimals prints as 5,50%, with a comma even though the amounts here use a
        // point, while 20.0 prints as 20%. The tax lines follow from the items: 13.00 * 5.5 /
        // 105.5 = 0.68 and 3.40 * 20 / 120 = 0.57.
        receipt.items = {item(2, QStringLiteral("Apfelstrudel"), 6.5, 5.5,
                              std::nullopt, QList<ReceiptSide>{{QStringLiteral("Vanilleeis"), 1.2}}),
                         item(1, QStringLiteral("Verlängerter"), 3.4, 20.0)};
        // Does not match the items' 16.40 and is printed as given; the receipt is not
        // recalculated.
        receipt.subtotal = receipt.total = 36.3;
        receipt.tax = 1.3;
        receipt.logoUrl = QStringLiteral("dev");
        receipt.qrCodeData = QStringLiteral("Signatur ✓");
        // A voucher without a code prints just its amount. It lowers what the payment method paid:
        // 36.30 - 10.00 = 26.30.
        receipt.voucher = ReceiptVoucher{std::nullopt, 10.0};
        QImage logo(16, 4, QImage::Format_Grayscale8);
        logo.fill(Qt::black);
        const QStringList paper = decodeEscPosJob(buildCustomerReceiptJob(
            receipt, PrinterProfile::fromModel(PrinterModel::tmM30), ReceiptPrinterKind::windows, logo));
        // The name follows directly after the setup commands and is large, so the Windows receipt
        // leaves out the logo passed in above.
        QCOMPARE(paper.mid(0, 3), (QStringList{"<init>", "<pc858>", "{C B 2x2} " + QString(24, 'W')}));
        const QStringList expected{
            "2x  Apfelstrudel                 € 6.50  € 13.00",
            "  + Vanilleeis (+€ 1.20)",
            "1x  Verlängerter                 € 3.40   € 3.40",
            QString(48, '-'),
            "Zwischensumme:                           € 36.30",
            "MwSt gesamt:                              € 1.30",
            "MwSt 5,50%:                               € 0.68",
            "MwSt 20%:                                 € 0.57",
            "<feed 1>",
            "{B 2x2} GESAMT:          € 36.30"}; // columns / 2 = 24 characters
        // Finds the first item and then compares the lines after it as one block, so a line
        // between them would fail the test.
        const qsizetype first = paper.indexOf(expected.first());
        QVERIFY2(first > 0, qPrintable(paper.join('\n')));
        QCOMPARE(paper.mid(first, expected.size()), expected);
        // A voucher is a payment under the total; the method paid the rest.
        const qsizetype voucher = paper.indexOf(QStringLiteral("{C} Gutschein: € 10.00"));
        QVERIFY2(voucher > first, qPrintable(paper.join('\n')));
        QCOMPARE(paper.mid(voucher + 1, 2), (QStringList{"{C} Zahlungsart: " + receipt.paymentMethod, "{C} Bezahlt: € 26.30"}));
        // The check mark exists neither in Latin-1 nor in the printer's code page, so the text
        // printed in place of the QR code shows a question mark.
        QVERIFY(paper.contains(QStringLiteral("{C} Signatur ?")));
        QVERIFY(log.lines().isEmpty()); // the Windows receipt does not log the refused QR code
    }

    void aQrCodeThePrinterCannotTakeIsPrintedAsText() {
        LogCapture log;
        CustomerReceipt receipt = smallReceipt();
        // U+2713 lies beyond Latin-1, which ends at U+00FF. The receipt is still printed, and the
        // network variant reports the refusal in the log.
        receipt.qrCodeData = QStringLiteral("Signatur ✓");
        const QStringList paper = paperOf(receipt);
        QVERIFY(paper.contains(QStringLiteral("{C} Signatur ?")));
        QVERIFY(log.contains(QStringLiteral("[PrinterService] QR Code error: QR data is not Latin-1")));
    }

    void theReceiptGoesToThePrinterWithTheBackendLogo() {
        LogCapture log;
        // 1000 x 500 is wider than the 384 dots a logo may take, so it is scaled down with its
        // proportions: 500 * 384 / 1000 = 192 rows.
        env->backend().route("GET", QStringLiteral("/api/pos/company-logo"), [](const FakeRequest &) {
            return FakeResponse::bytes(pngOf(1000, 500), "image/png");
        });
        CustomerReceipt receipt = fridayReceipt();
        receipt.logoUrl = env->services().apiConfig().baseUrl() + QStringLiteral("/api/pos/company-logo");
        PrinterService service(env->services().networkPrinting(), QStringLiteral("127.0.0.1"), port);
        QVERIFY(await(service.printReceipt(receipt)));
        // The printer has the complete job only once the connection is closed, so the bytes are
        // read after this wait.
        QTRY_COMPARE(printer->closedConnections(), 1);

        const QByteArray job = printer->jobs().first();
        // Centred, then GS v 0 with 48 bytes (384 dots) per row and 192 rows.
        QVERIFY(job.contains(QByteArray::fromHex("1b6131 1c2e 1d7630 00 3000 c000")));
        // The sizes in the header above are stored low byte first: 0x30 = 48 bytes per row and
        // 0xC0 = 192 rows, hence 9216 bytes of data.
        const QList<DecodedRaster> rasters = rasterImagesOf(job);
        QCOMPARE(rasters.size(), 1);
        QCOMPARE(rasters.first().data.size(), 48 * 192);
        QCOMPARE(rasters.first().data.at(0), char(0xFF));                 // black top
        // 48 * 191 is the first byte of the last row; a set bit prints black.
        QCOMPARE(rasters.first().data.at(48 * 191), char(0x00));          // white bottom
        const QStringList paper = decodeEscPosJob(job);
        // Skips the two setup lines. The image comes before the name, which is then printed in
        // normal size.
        QCOMPARE(paper.mid(2, 3), (QStringList{"<image 384x192>", "<feed 1>", "{C B} Gasthaus Zur Linde"}));

        const QList<FakeRequest> requests = env->backend().requestsTo(QStringLiteral("/api/pos/company-logo"));
        QCOMPARE(requests.size(), 1);
        // The logo is requested without the login token, even though it lies on the backend
        // itself.
        QVERIFY(requests.first().header("Authorization").isEmpty());
        QVERIFY(log.contains(QStringLiteral("[PrinterService] Logo prepared: 384x192")));
        QVERIFY(log.contains(QStringLiteral("[PrinterService] ✅ Receipt printed successfully")));
    }

    void aNarrowLogoKeepsItsWidthAndPadsItsRows() {
        env->backend().route("GET", QStringLiteral("/api/pos/company-logo"), [](const FakeRequest &) {
            // 300 dots are below the limit of 384, so the picture must not be enlarged.
            return FakeResponse::bytes(pngOf(300, 40), "image/png");
        });
        CustomerReceipt receipt = smallReceipt();
        receipt.logoUrl = env->backend().baseUrl() + QStringLiteral("/api/pos/company-logo");
        PrinterService service(env->services().networkPrinting(), QStringLiteral("127.0.0.1"), port);
        QVERIFY(await(service.printReceipt(receipt)));
        QTRY_COMPARE(printer->closedConnections(), 1);
        const QList<DecodedRaster> rasters = rasterImagesOf(printer->jobs().first());
        QCOMPARE(rasters.size(), 1);
        // 300 / 8 = 37.5, rounded up to 38 whole bytes per row.
        QCOMPARE(rasters.first().bytesPerRow, 38);
        QCOMPARE(rasters.first().rows, 40);
        QCOMPARE(rasters.first().data.at(37), char(0xF0)); // 300 = 37 * 8 + 4: four white pad bits
    }

    void theLogoIsFetchedOnceForTheRunAndAgainAfterAChangeOfServer() {
        int width = 1000;
        // Captures width by reference, so a later change of the variable changes the picture
        // served to the next request.
        env->backend().route("GET", QStringLiteral("/api/pos/company-logo"), [&width](const FakeRequest &) {
            return FakeResponse::bytes(pngOf(width, 100), "image/png");
        });
        CustomerReceipt receipt = smallReceipt();
        receipt.logoUrl = env->backend().baseUrl() + QStringLiteral("/api/pos/company-logo");
        PrinterService service(env->services().networkPrinting(), QStringLiteral("127.0.0.1"), port);
        QVERIFY(await(service.printReceipt(receipt)));
        width = 200; // the backend's logo changes: the run keeps printing the one it has
        QVERIFY(await(service.printReceipt(receipt)));
        // Waits for both jobs before they are compared; the order in the list is the order of
        // printing.
        QTRY_COMPARE(printer->closedConnections(), 2);
        QCOMPARE(env->backend().requestsTo(QStringLiteral("/api/pos/company-logo")).size(), 1);
        QCOMPARE(printer->jobs().at(1), printer->jobs().at(0));
        // 48 bytes are 384 dots, the scaled 1000-dot picture. The new one would give 25.
        QCOMPARE(rasterImagesOf(printer->jobs().at(1)).first().bytesPerRow, 48);

        // The signal drops the kept logo. The next receipt fetches it again and gets the 200-dot
        // picture, 200 / 8 = 25 bytes per row.
        emit env->services().serverChanged();
        QVERIFY(await(service.printReceipt(receipt)));
        QTRY_COMPARE(printer->closedConnections(), 3);
        QCOMPARE(env->backend().requestsTo(QStringLiteral("/api/pos/company-logo")).size(), 2);
        QCOMPARE(rasterImagesOf(printer->jobs().at(2)).first().bytesPerRow, 25);
    }

    void aFailedLogoIsTriedAgainOnTheNextReceipt() {
        int status = 404;
        // The body is a valid picture even while the status is 404, so the status alone decides
        // that no logo is printed.
        env->backend().route("GET", QStringLiteral("/api/pos/company-logo"), [&status](const FakeRequest &) {
            return FakeResponse::bytes(pngOf(300, 40), "image/png", status);
        });
        CustomerReceipt receipt = smallReceipt();
        receipt.logoUrl = env->backend().baseUrl() + QStringLiteral("/api/pos/company-logo");
        PrinterService service(env->services().networkPrinting(), QStringLiteral("127.0.0.1"), port);
        QVERIFY(await(service.printReceipt(receipt)));
        // The same service is used again: a failed fetch must not be remembered the way a loaded
        // logo is.
        status = 200;
        QVERIFY(await(service.printReceipt(receipt)));
        QTRY_COMPARE(printer->closedConnections(), 2);
        QVERIFY(rasterImagesOf(printer->jobs().at(0)).isEmpty());
        QCOMPARE(rasterImagesOf(printer->jobs().at(1)).size(), 1);
    }

    void aMissingLogoStillPrintsTheReceipt_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("logLine");
        // Two stages at which the logo can fail: the status of the reply, and the decoding of a
        // body that arrived with 200. Each has its own log line.
        QTest::newRow("404") << 404 << "[PrinterService] Failed to load logo: HTTP 404";
        QTest::newRow("not an image") << 200 << "[PrinterService] Failed to decode logo image";
    }
    void aMissingLogoStillPrintsTheReceipt() {
        QFETCH(int, status);
        QFETCH(QString, logLine);
        LogCapture log;
        env->backend().route("GET", QStringLiteral("/api/pos/company-logo"), [status](const FakeRequest &) {
            return FakeResponse::bytes("<html>kein Bild</html>", "text/html", status);
        });
        CustomerReceipt receipt = smallReceipt();
        receipt.logoUrl = env->backend().baseUrl() + QStringLiteral("/api/pos/company-logo");
        PrinterService service(env->services().networkPrinting(), QStringLiteral("127.0.0.1"), port);
        // A missing logo does not count as a failed print; the call still returns true.
        QVERIFY(await(service.printReceipt(receipt)));
        QTRY_COMPARE(printer->closedConnections(), 1);
        const QStringList paper = decodeEscPosJob(printer->jobs().first());
        // Index 2 comes right after the two setup lines, so no image was printed and the name
        // regains its large size.
        QCOMPARE(paper.at(2), QStringLiteral("{C B 2x2} KELVARION")); // the no-logo size
        QVERIFY(log.contains(logLine));
    }

    void aLogoThatNeverArrivesIsGivenUp() {
        // Cuts the wait for the logo short before printing; the route below leaves the request
        // open without a reply.
        env->services().networkPrinting().transport().logoTimeout = 100ms;
        env->backend().setFault(QStringLiteral("/api/pos/company-logo"), FakeFault{0, 0, true, {}});
        CustomerReceipt receipt = smallReceipt();
        receipt.logoUrl = env->backend().baseUrl() + QStringLiteral("/api/pos/company-logo");
        PrinterService service(env->services().networkPrinting(), QStringLiteral("127.0.0.1"), port);
        // Returns once the time limit has passed and prints the receipt without the picture
        // instead of giving up the job.
        QVERIFY(await(service.printReceipt(receipt)));
        QTRY_COMPARE(printer->closedConnections(), 1);
        QVERIFY(!decodeEscPosJob(printer->jobs().first()).join('\n').contains(QStringLiteral("<image")));
    }

    void theDevLogoIsTheBundledOne() {
        LogCapture log;
        CustomerReceipt receipt = smallReceipt();
        // "dev" is a keyword and not an address: the logo comes from the program's own resources,
        // and the backend sees no request for it.
        receipt.logoUrl = QStringLiteral("dev");
        PrinterService service(env->services().networkPrinting(), QStringLiteral("127.0.0.1"), port);
        QVERIFY(await(service.printReceipt(receipt)));
        QTRY_COMPARE(printer->closedConnections(), 1);
        QCOMPARE(decodeEscPosJob(printer->jobs().first()).at(2), QStringLiteral("<image 320x112>"));
        QVERIFY(log.contains(QStringLiteral("[PrinterService] Loading logo from local asset (DEV mode)")));
        // Gives just the start of the line; what follows the comma is not checked.
        QVERIFY(log.contains(QStringLiteral("[PrinterService] ✅ Asset loaded successfully, ")));
        QVERIFY(env->backend().requestsTo(QStringLiteral("/api/pos/company-logo")).isEmpty());
    }

    void aLocalFileIsNoLogoAddress() {
        CustomerReceipt receipt = smallReceipt();
        // A file address must not make the service read from the disk. It is treated as no logo,
        // and the receipt is printed all the same.
        receipt.logoUrl = QStringLiteral("file:///etc/hostname");
        PrinterService service(env->services().networkPrinting(), QStringLiteral("127.0.0.1"), port);
        QVERIFY(await(service.printReceipt(receipt)));
        QTRY_COMPARE(printer->closedConnections(), 1);
        QVERIFY(!decodeEscPosJob(printer->jobs().first()).join('\n').contains(QStringLiteral("<image")));
    }

    void anUnreachablePrinterGivesFalse() {
        LogCapture log;
        // Port 0 lets the system choose a free port. Closing the server again leaves a number on
        // which nothing listens, so the connection fails.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 closed = probe.serverPort();
        probe.close();
        PrinterService service(env->services().networkPrinting(), QStringLiteral("127.0.0.1"), closed);
        // An unreachable printer is reported by the return value and the log, not by an exception.
        QVERIFY(!await(service.printReceipt(smallReceipt())));
        QVERIFY(log.contains(QStringLiteral("[PrinterService] ❌ Failed to print receipt")));
        QCOMPARE(log.lines().first(), QStringLiteral("[PrinterService] Connecting to printer at 127.0.0.1:%1").arg(closed));
    }

private:
    // Both are rebuilt around each test and row, so fetched logos and recorded jobs start out
    // empty and the counts in the tests hold.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<FakePrinter> printer;
    quint16 port = 0;
};

} // namespace tst_customer_receipt

QTEST_MAIN(tst_customer_receipt::TestCustomerReceipt)
#include "tst_customer_receipt.moc"
