/*
 * Checks what a USB printer service set to Windows hands to the spooler, with PowerShell, cmd and
 * the spooler replaced by fakes. Each test builds its own fixture, and those that expect a job
 * connect first, because without a connection printing returns false. The captured bytes are
 * compared with the output of the shared layout builders, which ties the service to the right
 * profile and printer kind. They are then decoded into text lines, so that a mistake inside a
 * builder, which equal bytes would hide, shows up too.
 */
#include "core/services/printing/customer_receipt_layout.h"
#include "core/services/printing/kitchen_slip.h"
#include "core/services/printing/windows_printer_lookup.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/log.h"
#include "escpos_decoder.h"
#include "fake_process_runner.h"
#include "fake_raw_spooler.h"
#include "test_env.h"

#include <QTemporaryDir>
#include <QTest>

namespace tst_usb_printer_layouts {

using namespace std::chrono_literals;

namespace {

const QDateTime friday(QDate(2026, 3, 6), QTime(19, 5));
const QString printerName = QStringLiteral("EPSON TM-m30 Receipt");

// A Windows printer service on fakes; `connect` makes PowerShell know the printer.
struct Fixture {
    // The service is built from the two fakes, so they stand before it; members are destroyed in
    // reverse order, so it goes before them and before the job directory.
    FakeProcessRunner runner;
    FakeRawSpooler spooler;
    QTemporaryDir jobDir;
    UsbPrinterService service{runner, spooler, PrinterPlatform::Windows};

    Fixture() {
        service.setJobFileDirectory(jobDir.path());
        service.setJobFileRemovalDelay(1ms);
    }
    // Must run before a print that should succeed. A failing QVERIFY in here returns from this
    // helper only: the test is marked failed, but its body runs on.
    void connect() {
        runner.setHandler(QStringLiteral("powershell"), [](const ProcessRequest &request) {
            // The script is the third argument. A call with fewer arguments yields an empty string
            // here and gets the status answer below.
            if (request.arguments.value(2) == WindowsPrinterLookup::portNameScript())
                return processResult(0, "USB001\r\n");
            return processResult(0, "{\"PrinterStatus\":0}");
        });
        QVERIFY(await(service.connectToPrinter({printerName, QStringLiteral("EPSON TM-m30"), QStringLiteral("USB001")})));
    }
};

QList<ReceiptItem> barItems() {
    ReceiptItem beer;
    beer.productName = QStringLiteral("Weißbier 0,5 l");
    beer.quantity = 2;
    beer.unitPrice = 4.9;
    beer.totalPrice = 9.8;
    beer.notes = QStringLiteral("ohne Glas-Zitrone");
    // A fraction here, but a percentage for the strudel (10.0): the receipt test expects "MwSt
    // 20%" and "MwSt 10%", so both notations have to be understood.
    beer.taxRate = 0.2;
    ReceiptItem strudel = beer;
    strudel.productName = QStringLiteral("Apfelstrudel");
    strudel.quantity = 1;
    strudel.unitPrice = strudel.totalPrice = 26.5;
    // The strudel starts as a copy of the beer, so without this reset it would carry the beer's
    // note.
    strudel.notes.reset();
    strudel.taxRate = 10.0;
    return {beer, strudel};
}

CustomerReceipt receipt() {
    CustomerReceipt receipt;
    receipt.companyName = QStringLiteral("Gasthaus Zur Linde");
    receipt.cityLine = QStringLiteral("5020 Salzburg");
    receipt.items = barItems();
    // Prices include tax: 9.80 + 26.50 = 36.30 is both subtotal and total. The tax below is
    // contained in it: 9.80 × 20/120 = 1.63 and 26.50 × 10/110 = 2.41, together 4.04.
    receipt.subtotal = receipt.total = 36.3;
    receipt.tax = 4.04;
    receipt.invoiceNumber = QStringLiteral("2026-000817");
    receipt.paymentMethod = QStringLiteral("Bar");
    receipt.staffName = QStringLiteral("Jürgen");
    receipt.tableName = QStringLiteral("Stüberl 3");
    receipt.timestamp = friday;
    receipt.logoUrl = QStringLiteral("dev"); // the Windows receipt prints no logo
    return receipt;
}

} // namespace

class TestUsbPrinterLayouts : public QObject {
    Q_OBJECT
private slots:
    void withoutAPrinterNothingIsBuiltOrSent() {
        // Created before the fixture, so that lines logged while the service is set up would count
        // as well.
        LogCapture log;
        Fixture fixture;
        QVERIFY(!await(fixture.service.printKitchenReceipt(
            KitchenSlip{barItems(), QStringLiteral("Anna"), QStringLiteral("Tisch 1"), friday, QStringLiteral("THEKE"), true},
            PrinterModel::tmM30, SpoolerWait::create())));
        QVERIFY(!await(fixture.service.printReceipt(receipt(), PrinterModel::tmM30, SpoolerWait::create())));
        QVERIFY(fixture.spooler.jobs().isEmpty());
        QVERIFY(log.lines().isEmpty());
    }

    void theSlipIsTheNetworkSlipForTheLocalModel() {
        Fixture fixture;
        fixture.connect();
        QVERIFY(await(fixture.service.printKitchenReceipt(
            KitchenSlip{barItems(), QStringLiteral("Jürgen"), QStringLiteral("Stüberl 3"), friday,
                        QStringLiteral("*** STORNO THEKE ***"), false},
            PrinterModel::tmM20II, SpoolerWait::create())));
        QCOMPARE(fixture.spooler.jobs().size(), 1);
        const QByteArray job = fixture.spooler.jobs().first().bytes;
        QCOMPARE(fixture.spooler.jobs().first().printerName, printerName);
        // The profile follows the model passed with the print call, not the name of the connected
        // printer, which is a TM-m30 here.
        QCOMPARE(job, buildKitchenSlipJob(KitchenSlip{barItems(), QStringLiteral("Jürgen"), QStringLiteral("Stüberl 3"),
                                                      friday, QStringLiteral("*** STORNO THEKE ***"), false},
                                          PrinterProfile::fromModel(PrinterModel::tmM20II)));
        const QStringList paper = decodeEscPosJob(job);
        // The rule of 42 dashes shows the line width of the TM-m20II profile.
        QCOMPARE(paper.mid(2, 4), (QStringList{"{B} STORNO", "Mitarbeiter: Jürgen", "06.03.2026 19:05", QString(42, '-')}));
    }

    void theReceiptHasDecimalPointsAndNoLogo() {
        Fixture fixture;
        fixture.connect();
        QVERIFY(await(fixture.service.printReceipt(receipt(), PrinterModel::tmM30, SpoolerWait::create())));
        QCOMPARE(fixture.spooler.jobs().size(), 1);
        const QByteArray job = fixture.spooler.jobs().first().bytes;
        QCOMPARE(job, buildCustomerReceiptJob(receipt(), PrinterProfile::fromModel(PrinterModel::tmM30),
                                              ReceiptPrinterKind::windows));
        const QStringList paper = decodeEscPosJob(job);
        // The company name follows directly on initialisation and code page, so nothing was
        // printed for the logo set in the receipt.
        QCOMPARE(paper.mid(0, 3), (QStringList{"<init>", "<pc858>", "{C B 2x2} Gasthaus Zur Linde"}));
        // Double width halves the columns: 7 + 10 + 7 characters take 48, the width of the plain
        // lines below.
        QVERIFY(paper.contains(QStringLiteral("{B 2x2} GESAMT:") + QString(10, ' ') + QStringLiteral("€ 36.30")));
        QVERIFY(paper.contains(QStringLiteral("Zwischensumme:                           € 36.30")));
        QVERIFY(paper.contains(QStringLiteral("MwSt 10%:                                 € 2.41")));
        QVERIFY(paper.contains(QStringLiteral("MwSt 20%:                                 € 1.63")));
    }

    void aRefusedJobIsFalse() {
        Fixture fixture;
        fixture.connect();
        // Refused only after connecting, so that the false result comes from the print and not
        // from a missing printer.
        fixture.spooler.setAccepts(false);
        // The port fallback finds no USB port name it may use: the job fails.
        fixture.runner.fail(QStringLiteral("cmd"), QStringLiteral("not available"));
        QVERIFY(!await(fixture.service.printReceipt(receipt(), PrinterModel::tmM20II, SpoolerWait::create())));
    }
};

} // namespace tst_usb_printer_layouts

// No GUI application is needed, as the jobs end as bytes in the fake spooler.
QTEST_GUILESS_MAIN(tst_usb_printer_layouts::TestUsbPrinterLayouts)
#include "tst_usb_printer_layouts.moc"
