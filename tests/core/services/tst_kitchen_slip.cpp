/*
 * Follows a kitchen or bar slip along its two routes to paper: as ESC/POS bytes built by
 * buildKitchenSlipJob and sent by PrinterService, and as a series of device calls made by
 * SunmiPrinterService. The helpers build the same fixed orders for both, so a layout can be
 * checked as golden bytes, as decoded lines, or as recorded calls. The network tests share a fake
 * printer listening on a local port, which init starts anew before every test and cleanup stops.
 * The Sunmi tests create their own device inside the test and read its call list afterwards.
 */
#include "core/platform/sunmi_printer.h"
#include "core/services/network_printing.h"
#include "core/services/printer_service.h"
#include "core/services/printing/kitchen_slip.h"
#include "core/services/sunmi_printer_service.h"
#include "core/utils/log.h"
#include "escpos_decoder.h"
#include "fake_clock.h"
#include "fake_printer.h"
#include "golden_file.h"
#include "recording_sunmi_printer.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace tst_kitchen_slip {

using namespace std::chrono_literals;

namespace {

// A fixed moment, because the slip prints it as "06.03.2026 19:05" and the golden files are
// compared byte for byte.
const QDateTime friday(QDate(2026, 3, 6), QTime(19, 5));

// Notes and sides each have a "not given" state beside an empty one: std::nullopt against a null
// QString, and std::nullopt against an empty list. The prices are filled in, yet the expected
// slips show none of them.
ReceiptItem dish(qint64 quantity, const QString &name, std::optional<QString> notes = std::nullopt,
                 std::optional<QList<ReceiptSide>> sides = std::nullopt) {
    ReceiptItem item;
    item.productName = name;
    item.quantity = quantity;
    item.unitPrice = 14.9;
    item.totalPrice = 14.9 * quantity;
    item.notes = std::move(notes);
    item.modifiers = std::move(sides);
    item.taxRate = 10.0;
    return item;
}

// The three dishes cover the cases that decide which extra lines appear: a note with two sides, a
// null note without sides, and no note with an empty side list. The last two must print nothing
// below the dish name.
QList<ReceiptItem> kitchenItems() {
    return {dish(2, QStringLiteral("Wiener Schnitzel"), QStringLiteral("ohne Preiselbeeren"),
                 QList<ReceiptSide>{{QStringLiteral("Pommes frites"), 0.0},
                                    {QStringLiteral("Gurkensalat"), 2.5}}),
            dish(1, QStringLiteral("Käsespätzle"), QString()),
            dish(3, QStringLiteral("Kinderschnitzel"), std::nullopt, QList<ReceiptSide>{})};
}

QList<ReceiptItem> barItems() {
    return {dish(2, QStringLiteral("Weißbier 0,5 l")), dish(1, QStringLiteral("Apfelschorle groß"),
                                                            QStringLiteral("ohne Eis"))};
}

// The final true switches the table line on. Passing a null QString as table is how a test gets a
// slip without a table name while the switch stays on.
KitchenSlip slip(QList<ReceiptItem> items, const QString &title, const QString &table = QStringLiteral("Stüberl 3")) {
    return KitchenSlip{std::move(items), QStringLiteral("Jürgen"), table, friday, title, true};
}


} // namespace

class TestKitchenSlip : public QObject {
    Q_OBJECT
private slots:
    // The clock comes first because NetworkPrinting is constructed from it. A port of 0 means that
    // the fake printer did not start; Qt Test then skips the test function instead of letting it
    // run against nothing.
    void init() {
        clock = std::make_unique<FakeClock>();
        printing = std::make_unique<NetworkPrinting>(*clock);
        printing->transport().tcpSettleDelay = 10ms;
        printer = std::make_unique<FakePrinter>();
        port = printer->start();
        QVERIFY(port != 0);
    }
    // The clock is left alone here and replaced by the next init, so it outlives the
    // NetworkPrinting built on it.
    void cleanup() {
        printer.reset();
        printing.reset();
    }

    // The jobs are built while the rows are made, so the test body has nothing left to do but
    // compare. The same bar items go to both printer models, once as an order and once as a
    // cancellation.
    void goldenJobs_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("job");
        const PrinterProfile m30 = PrinterProfile::fromModel(PrinterModel::tmM30);
        const PrinterProfile m20 = PrinterProfile::fromModel(PrinterModel::tmM20II);
        QTest::newRow("kitchen") << "kitchen_slip_tm_m30.bin"
                                 << buildKitchenSlipJob(slip(kitchenItems(), QStringLiteral("KÜCHE")), m30);
        QTest::newRow("bar") << "bar_slip_tm_m20ii.bin"
                             << buildKitchenSlipJob(slip(barItems(), QStringLiteral("THEKE")), m20);
        QTest::newRow("storno") << "storno_slip_tm_m30.bin"
                                << buildKitchenSlipJob(slip(barItems(), QStringLiteral("*** STORNO THEKE ***")), m30);
    }
    void goldenJobs() {
        QFETCH(QString, file);
        QFETCH(QByteArray, job);
        // An empty string means that the bytes match; otherwise the returned text becomes the
        // failure message.
        const QString difference = compareWithGolden(goldenDirectory(QStringLiteral("tests/core/services")), file, job);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The decoder turns control bytes into readable marks, such as "<cut>" for a command and "{B
    // 2x2}" for bold at double size, so a layout change shows up as a changed line.
    void theKitchenSlipReadsLikeThePaper() {
        const QStringList paper = decodeEscPosJob(
            buildKitchenSlipJob(slip(kitchenItems(), QStringLiteral("KÜCHE")),
                                PrinterProfile::fromModel(PrinterModel::tmM30)));
        // The first dish gives four lines: name, note, and its two sides without the 2.5 that
        // Gurkensalat costs. Every dish follows a one-line feed, and one more feed stands before
        // the closing rule. The rule is 48 characters wide on this model.
        QCOMPARE(paper, (QStringList{
            "<init>", "<pc858>",
            "{B 2x2} Tisch: Stüberl 3",
            "Mitarbeiter: Jürgen",
            "06.03.2026 19:05",
            QString(48, '-'),
            "<feed 1>",
            "{B} 2x Wiener Schnitzel",
            "  > ohne Preiselbeeren",
            "  + Pommes frites",
            "  + Gurkensalat",
            "<feed 1>",
            "{B} 1x Käsespätzle",
            "<feed 1>",
            "{B} 3x Kinderschnitzel",
            "<feed 1>",
            QString(48, '-'),
            "<feed 3>",
            "<cut>"}));
    }

    // The word is found whatever its case: "Storno Küche" counts just as "*** STORNO KÜCHE ***"
    // does. The other titles must leave no trace of a cancellation on the slip.
    void onlyACancellationPrintsStorno_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("storno");
        QTest::newRow("storno bar") << "*** STORNO THEKE ***" << true;
        QTest::newRow("storno kitchen") << "*** STORNO KÜCHE ***" << true;
        QTest::newRow("lower case") << "Storno Küche" << true;
        QTest::newRow("kitchen") << "KÜCHE" << false;
        QTest::newRow("pre-order") << "KÜCHE — VORBESTELLUNG" << false;
        QTest::newRow("qr order") << "📱 QR-BESTELLUNG" << false;
    }
    void onlyACancellationPrintsStorno() {
        QFETCH(QString, title);
        QFETCH(bool, storno);
        const QStringList paper = decodeEscPosJob(
            buildKitchenSlipJob(slip(barItems(), title), PrinterProfile::fromModel(PrinterModel::tmM30)));
        // Index 2 is the first printed line, after "<init>" and "<pc858>". Comparing the result
        // with the expected flag checks presence and absence in one statement, and the count below
        // rules out a second heading further down.
        QCOMPARE(paper.at(2) == QStringLiteral("{B} STORNO"), storno);
        QCOMPARE(paper.count(QStringLiteral("{B} STORNO")), storno ? 1 : 0);
        for (const QString &line : paper) // the title itself is never printed
            QVERIFY2(!line.contains(QStringLiteral("THEKE")) && !line.contains(QStringLiteral("BESTELLUNG")),
                     qPrintable(line));
    }

    // The table line disappears in two ways: the switch is off although a name is set, or the
    // switch is on but the name is null. Both must give the same paper.
    void theTableLineNeedsANameAndTheSwitch() {
        const PrinterProfile m20 = PrinterProfile::fromModel(PrinterModel::tmM20II);
        KitchenSlip kiosk = slip({}, QStringLiteral("KÜCHE"));
        kiosk.showTableName = false;
        // With no dishes, one feed remains between the two rules. The rule has 42 characters here
        // against 48 on the TM-m30.
        const QStringList expectedWithoutTable{"<init>", "<pc858>", "Mitarbeiter: Jürgen",
                                               "06.03.2026 19:05", QString(42, '-'), "<feed 1>",
                                               QString(42, '-'), "<feed 3>", "<cut>"};
        QCOMPARE(decodeEscPosJob(buildKitchenSlipJob(kiosk, m20)), expectedWithoutTable);
        QCOMPARE(decodeEscPosJob(buildKitchenSlipJob(slip({}, QStringLiteral("KÜCHE"), QString()), m20)),
                 expectedWithoutTable);
    }

    void theNetworkServiceSendsTheSlip() {
        LogCapture log;
        PrinterService service(*printing, QStringLiteral("127.0.0.1"), port, PrinterModel::tmM20II);
        const QList<ReceiptItem> items = barItems();
        // The last member is left out here, while the expected job below is built with it set to
        // true. Equal bytes therefore also prove that the table line is on by default.
        QVERIFY(await(service.printKitchenReceipt(
            KitchenSlip{items, QStringLiteral("Jürgen"), QStringLiteral("Stüberl 3"), friday, QStringLiteral("THEKE")})));
        // The job is read after the fake printer has seen the connection close, so the comparison
        // gets the complete job and not a part still arriving.
        QTRY_COMPARE(printer->closedConnections(), 1);
        QCOMPARE(printer->jobs().first(),
                 buildKitchenSlipJob(slip(items, QStringLiteral("THEKE")),
                                     PrinterProfile::fromModel(PrinterModel::tmM20II)));
        QCOMPARE(log.lines().first(), QStringLiteral("[PrinterService] Printing kitchen/bar receipt: THEKE"));
    }

    // The fake printer is up and would accept a job, so the refusal can come only from the
    // availability record. The endpoint marked here must name the same host and port as the
    // service, or the mark would not apply to it.
    void aPrinterInItsFailureWindowPrintsNothing() {
        printing->availability().markAvailability(PrinterEndpoint::tcp(QStringLiteral("127.0.0.1"), port), false);
        PrinterService service(*printing, QStringLiteral("127.0.0.1"), port);
        QVERIFY(!await(service.printKitchenReceipt(
            KitchenSlip{kitchenItems(), QStringLiteral("Anna"), QStringLiteral("Tisch 4"), friday, QStringLiteral("KÜCHE")})));
        // The short wait gives a job sent by mistake time to arrive; an immediate check could pass
        // while it was still on its way.
        QTest::qWait(20);
        QCOMPARE(printer->jobs().size(), 0);
    }

    // A name of thousands of characters from a broken back office ends after 80 characters on
    // both layouts, sides too; the note, staff's own words, stays whole.
    void longNamesAreCutNotesStayWhole() {
        const QString longName = QString(10000, QLatin1Char('W'));
        const QString longNote = QString(300, QLatin1Char('n'));
        const QList<ReceiptItem> items{dish(1, longName, longNote, QList<ReceiptSide>{{longName, 0.0}})};
        // 79 letters plus the closing mark make the 80 characters allowed. The mark is a plain dot
        // in the ESC/POS job and an ellipsis on the Sunmi device.
        const QString cut = QString(79, QLatin1Char('W'));

        const QStringList paper = decodeEscPosJob(
            buildKitchenSlipJob(slip(items, QStringLiteral("KÜCHE")), PrinterProfile::fromModel(PrinterModel::tmM30)));
        QVERIFY(paper.contains(QStringLiteral("{B} 1x ") + cut + QStringLiteral(".")));
        QVERIFY(paper.contains(QStringLiteral("  + ") + cut + QStringLiteral(".")));
        QVERIFY(paper.contains(QStringLiteral("  > ") + longNote));

        RecordingSunmiPrinter device;
        SunmiPrinterService service(device);
        QVERIFY(await(service.printKitchenReceipt(
            KitchenSlip{items, QStringLiteral("Jürgen"), QStringLiteral("Stüberl 3"), friday, QStringLiteral("KÜCHE"), true})));
        QVERIFY(device.calls().contains(QStringLiteral("text[26 left bold] 1x ") + cut + QStringLiteral("…")));
        QVERIFY(device.calls().contains(QStringLiteral("text[]   + ") + cut + QStringLiteral("…")));
        QVERIFY(device.calls().contains(QStringLiteral("text[]   → ") + longNote));
    }

    // Taking two of the three dishes keeps the call list short. The cancellation title yields the
    // STORNO heading as the very first call, ahead of the table, and is not itself printed.
    void theSunmiSlipMakesTheseCalls() {
        LogCapture log;
        RecordingSunmiPrinter device;
        SunmiPrinterService service(device);
        QVERIFY(await(service.printKitchenReceipt(KitchenSlip{kitchenItems().mid(0, 2), QStringLiteral("Jürgen"),
                                                              QStringLiteral("Stüberl 3"), friday,
                                                              QStringLiteral("*** STORNO KÜCHE ***"), true})));
        // The order of calls is the order on paper, so the whole list is compared. Bracketed
        // values are the style passed with the text, and empty brackets stand for text without
        // one.
        QCOMPARE(device.calls(), (QStringList{
            "text[22 left bold] STORNO",
            "text[36 left bold] Tisch: Stüberl 3",
            "text[] Mitarbeiter: Jürgen",
            "text[] 06.03.2026 19:05",
            "separator",
            "wrap 1",
            "text[26 left bold] 2x Wiener Schnitzel",
            "text[]   → ohne Preiselbeeren",
            "text[]   + Pommes frites",
            "text[]   + Gurkensalat",
            "wrap 1",
            "text[26 left bold] 1x Käsespätzle",
            "wrap 1",
            "separator",
            "wrap 4",
            "cut"}));
        QCOMPARE(log.lines(), QStringList{"[SunmiPrinter] ✅ Kitchen receipt printed"});
    }

    void aRefusedSunmiCallEndsTheSlip() {
        LogCapture log;
        RecordingSunmiPrinter device;
        // This slip has no STORNO heading, so its calls begin with table, staff and date: the
        // third call, the date line, is refused.
        device.refuseCall(3);
        SunmiPrinterService service(device);
        QVERIFY(!await(service.printKitchenReceipt(
            KitchenSlip{kitchenItems(), QStringLiteral("Anna"), QStringLiteral("Tisch 4"), friday, QStringLiteral("KÜCHE"), true})));
        // The refused call is itself recorded, which makes three. Nothing may follow it, not even
        // the cut, and the caller gets false instead of an exception.
        QCOMPARE(device.calls().size(), 3);
        QVERIFY(!device.calls().contains(QStringLiteral("cut")));
        QCOMPARE(log.lines(), QStringList{"[SunmiPrinter] printKitchenReceipt error: paper out"});
    }

    // Printing without a device ends like any other refused slip: the result is false and the
    // reason is in the log, so callers need not ask isAvailable first.
    void theDesktopHasNoSunmiPrinter() {
        LogCapture log;
        UnavailableSunmiPrinter device;
        QVERIFY(!device.isAvailable());
        SunmiPrinterService service(device);
        QVERIFY(!await(service.printKitchenReceipt(
            KitchenSlip{kitchenItems(), QStringLiteral("Anna"), QStringLiteral("Tisch 4"), friday, QStringLiteral("KÜCHE"), true})));
        QCOMPARE(log.lines(),
                 QStringList{"[SunmiPrinter] printKitchenReceipt error: no Sunmi printer on this device"});
    }

private:
    // Declared before the printing object because members are destroyed in reverse order, so the
    // clock goes last.
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<NetworkPrinting> printing;
    std::unique_ptr<FakePrinter> printer;
    quint16 port = 0;
};

} // namespace tst_kitchen_slip

// Runs the slots under a QCoreApplication, which supplies the event loop that sockets and timers
// need without a display. The moc include after it is required because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_kitchen_slip::TestKitchenSlip)
#include "tst_kitchen_slip.moc"
