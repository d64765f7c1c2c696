/*
 * Checks how a shift closing report is turned into calls on a Sunmi printer, using a recording
 * device in place of hardware. One fixture report feeds the tests, which compare the recorded call
 * list, the returned success flag and the log. Failures come back as false plus a log line rather
 * than as an exception.
 */
#include "core/services/sunmi_printer_service.h"
#include "core/utils/log.h"
#include "recording_sunmi_printer.h"
#include "test_env.h"

#include <QTest>

namespace tst_sunmi_closing {

namespace {

ClosingReport shiftClosure() {
    ClosingReport report;
    report.title = QStringLiteral("ZWISCHENABSCHLUSS");
    report.branchName = QStringLiteral("Gasthaus Kelvarion Mitte");
    report.date = QStringLiteral("2026-03-05T23:40:00Z");
    report.fromDate = QStringLiteral("2026-03-05T16:00:00Z");
    report.toDate = QStringLiteral("2026-03-05T23:40:00Z");
    // In order, the values that reach paper are revenue, tax, tips and the order count.
    report.totals = {1234.5, 176.12, 12.5, 87, 0, 0};
    report.payments = {{QStringLiteral("Bar"), 41, 612.3}, {QStringLiteral("Gutschein-Rückgabe"), 2, -12.5}};
    // The rate 5.5 is printed rounded as "MwSt 6%", while the amount 5.6 keeps two decimals.
    report.taxes = {{5.5, 5.6}};
    // This 26-character name is too long beside €980,40: 21 characters and the mark remain, then
    // three spaces and the seven-character amount fill 32 columns.
    report.categories = {{QStringLiteral("Hauptgerichte und Beilagen"), 64, 980.4}};
    return report;
}

} // namespace

class TestSunmiClosing : public QObject {
    Q_OBJECT
private slots:
    void theReportMakesTheseCalls() {
        RecordingSunmiPrinter device;
        QVERIFY(await(SunmiPrinterService(device).printClosingReceipt(shiftClosure())));
        // The whole list is compared, so order, text style, paper feeds and the final cut are all
        // fixed. Changing any layout step in the service means changing this list.
        QCOMPARE(device.calls(), (QStringList{
            "text[32 center bold] ZWISCHENABSCHLUSS",
            "text[24 center] Gasthaus Kelvarion Mitte",
            "wrap 1", "separator",
            "text[] Datum: 05.03.2026",
            "text[] Zeitraum: 05.03.2026 - 05.03.2026",
            "separator",
            "text[24 left bold] Umsatz:                 €1234,50",
            "text[] MwSt:                    €176,12",
            "text[] Trinkgeld:                €12,50",
            "text[] Bestellungen:                 87",
            "separator",
            "text[24 left bold] ZAHLUNGSARTEN",
            "text[] Bar (41)                 €612,30",
            // Sunmi keeps the sign after the euro sign, unlike the network printer.
            "text[] Gutschein-Rückgabe (2)   €-12,50",
            "separator",
            "text[24 left bold] STEUER",
            "text[] MwSt 6%:                   €5,60",
            "separator",
            // no staff: neither heading nor separator
            "text[24 left bold] ARTIKELGRUPPEN",
            "text[] Hauptgerichte und Bei…   €980,40",
            "separator",
            "wrap 3", "cut"}));
    }

    void anUnreadablePeriodPrintsNothing() {
        LogCapture log;
        RecordingSunmiPrinter device;
        ClosingReport report = shiftClosure();
        // Only the end date is unreadable, yet no call is recorded: the dates must be parsed
        // before the first print call, or half a report would come out.
        report.toDate = QStringLiteral("bis Mitternacht");
        QVERIFY(!await(SunmiPrinterService(device).printClosingReceipt(report)));
        QVERIFY(device.calls().isEmpty());
        QVERIFY(log.contains("[SunmiPrinter] printClosingReceipt error: Invalid date format: bis Mitternacht"));
    }

    void aRefusedCallEndsTheReport() {
        LogCapture log;
        RecordingSunmiPrinter device;
        // The fourth call is the separator after the header. The refused call is itself recorded,
        // so a size of 4 means nothing followed it, not even the cut.
        device.refuseCall(4);
        QVERIFY(!await(SunmiPrinterService(device).printClosingReceipt(shiftClosure())));
        QCOMPARE(device.calls().size(), 4);
        QVERIFY(log.contains("[SunmiPrinter] printClosingReceipt error: paper out"));
    }
};

} // namespace tst_sunmi_closing

QTEST_GUILESS_MAIN(tst_sunmi_closing::TestSunmiClosing)
#include "tst_sunmi_closing.moc"
