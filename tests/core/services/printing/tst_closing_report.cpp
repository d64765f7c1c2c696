/*
 * Lays out one fixed sample closing report as printer bytes and checks the result as a whole
 * against golden files, line by line for widths, amounts and labels, and as a job received by a
 * fake printer. `layout` calls the builder directly with a pinned current date, so the bytes do
 * not change with the day of the run. Tests that need another case alter their own copy of the
 * sample. The last test goes through the printer service over loopback and expects the same bytes
 * that `layout` gives.
 */
#include "core/services/network_printing.h"
#include "core/services/printer_service.h"
#include "core/services/printing/closing_report.h"
#include "core/services/printing/cp858_encoder.h"
#include "core/utils/log.h"
#include "fake_clock.h"
#include "fake_printer.h"
#include "test_env.h"

#include "golden_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cmath>

namespace tst_closing_report {

using namespace std::chrono_literals;
using ClosingReportLayout::AmountStyle;

namespace {

// A Friday's shift closure with every section filled.
ClosingReport shiftClosure() {
    ClosingReport report;
    report.title = QStringLiteral("ZWISCHENABSCHLUSS");
    report.branchName = QStringLiteral("Gasthaus Kelvarion Mitte – Brückenstraße");
    report.date = QStringLiteral("2026-03-05T23:40:00Z");
    report.fromDate = QStringLiteral("2026-03-05T16:00:00Z");
    report.toDate = QStringLiteral("2026-03-05T23:40:00Z");
    // The sections below add up to these totals: payments 612.3 + 634.7 - 12.5 and staff 700 +
    // 534.5 both give 1234.5, taxes 120.5 + 50.02 + 5.6 give 176.12, and 41 + 44 + 2 gives 87. A
    // changed value also changes the golden bytes and the expected lines.
    report.totals = {1234.5, 176.12, 12.5, 87, 2, 23.8};
    report.payments = {{QStringLiteral("Bar"), 41, 612.3}, {QStringLiteral("Karte"), 44, 634.7},
                       {QStringLiteral("Korrektur"), 2, -12.5}};
    report.taxes = {{19.0, 120.5}, {7, 50.02}, {5.5, 5.6}};
    report.staff = {{QStringLiteral("Jürgen Maßmann"), 50, 700}, {QStringLiteral("Aylin"), 37, 534.5}};
    report.categories = {{QStringLiteral("Hauptgerichte"), 64, 980.4}, {QStringLiteral("Getränke"), 151, 254.1}};
    return report;
}

// One day after the sample's closing date, so a fallback to today (06.03.) cannot be mistaken for
// the report's own date (05.03.).
const QDate today(2026, 3, 6);

QByteArray layout(const ClosingReport &report, PrinterModel model = PrinterModel::tmM30,
                  AmountStyle style = AmountStyle::decimalComma) {
    return ClosingReportLayout::build(report, PrinterProfile::fromModel(model), style, today);
}

bool printsLine(const QByteArray &job, const QString &text) {
    // The text is encoded first because € and umlauts are single bytes in the job, unlike in
    // UTF-8. The newline ties the match to the end of a printed line; what stands before the text
    // is not looked at.
    return job.contains(encodeTextWithEuro(text) + '\n');
}

} // namespace

class TestClosingReport : public QObject {
    Q_OBJECT
private slots:
    void shiftClosureMatchesItsGoldenBytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("job");
        QTest::newRow("network tm-m30") << "closing_tm_m30.bin" << layout(shiftClosure());
        QTest::newRow("windows tm-m20ii")
            << "closing_windows_tm_m20ii.bin" << layout(shiftClosure(), PrinterModel::tmM20II, AmountStyle::decimalPoint);
    }
    void shiftClosureMatchesItsGoldenBytes() {
        QFETCH(QString, name);
        QFETCH(QByteArray, job);
        const QString difference =
            compareWithGolden(goldenDirectory(QStringLiteral("tests/core/services/printing")), name, job);
        // An empty difference means a match; otherwise its text becomes the failure message.
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void linesFillTheProfileAndAmountsFollowThePrinterKind_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("line");
        const int comma = int(AmountStyle::decimalComma), point = int(AmountStyle::decimalPoint);
        const int m30 = int(PrinterModel::tmM30), m20 = int(PrinterModel::tmM20II);
        // 38 columns of label and 10 of right-aligned amount fill the 48 columns of this profile;
        // the next row has 33 + 9 = 42.
        QTest::newRow("m30 payment") << m30 << comma << QString(QStringLiteral("Bar (41)").leftJustified(38) + QStringLiteral("   €612,30"));
        QTest::newRow("m20 payment") << m20 << comma << QString(QStringLiteral("Bar (41)").leftJustified(33) + QStringLiteral("  €612,30"));
        // The minus stands before the € with the decimal comma and after it with the decimal
        // point, as the next row shows.
        QTest::newRow("negative, network") << m30 << comma << QString(QStringLiteral("Korrektur (2)").leftJustified(38) + QStringLiteral("   -€12,50"));
        QTest::newRow("negative, windows") << m30 << point << QString(QStringLiteral("Korrektur (2)").leftJustified(38) + QStringLiteral("   €-12.50"));
        QTest::newRow("revenue, windows") << m30 << point << QString(QStringLiteral("Umsatz:").leftJustified(38) + QStringLiteral("  €1234.50"));
        QTest::newRow("rate 5.5 rounds up") << m30 << comma << QString(QStringLiteral("MwSt 6%:").leftJustified(38) + QStringLiteral("     €5,60"));
        QTest::newRow("rate 19.0") << m30 << comma << QString(QStringLiteral("MwSt 19%:").leftJustified(38) + QStringLiteral("   €120,50"));
        QTest::newRow("tips") << m30 << comma << QString(QStringLiteral("Trinkgeld:").leftJustified(38) + QStringLiteral("    €12,50"));
        // 23:40 UTC is already 6 March in Central European time; the day expected is the one
        // written in the string.
        QTest::newRow("dates") << m30 << comma << QStringLiteral("Datum: 05.03.2026");
        QTest::newRow("period") << m30 << comma << QStringLiteral("Zeitraum: 05.03.2026 - 05.03.2026");
    }
    void linesFillTheProfileAndAmountsFollowThePrinterKind() {
        QFETCH(int, model);
        QFETCH(int, style);
        QFETCH(QString, line);
        const QByteArray job = layout(shiftClosure(), PrinterModel(model), AmountStyle(style));
        QVERIFY2(printsLine(job, line), qPrintable(line));
    }

    void aLongLabelIsCutWithAnEllipsis() {
        const PrinterProfile profile = PrinterProfile::fromModel(PrinterModel::tmM30);
        const QString label = QString(40, QLatin1Char('x')) + QStringLiteral(" (7)"); // 44 characters
        const QString line = ClosingReportLayout::formatLine(label, QStringLiteral("€1,00"), profile);
        // The 44 characters must fit 38 columns: 37 are kept and the ellipsis takes the last, so
        // the count in brackets is lost too. The amount keeps its full 10 columns.
        QCOMPARE(line, QString(37, QLatin1Char('x')) + QStringLiteral("…") + QStringLiteral("     €1,00"));
        QCOMPARE(line.size(), 48);
    }

    void linesAndSectionsOnlyWhenThereIsSomethingToShow() {
        ClosingReport day = shiftClosure();
        day.title = QStringLiteral("TAGESABSCHLUSS");
        day.totals.totalTips = 0;
        day.totals.canceledOrders = 0;
        day.totals.canceledValue = 0;
        // Unlike tips and cancellations, an order count of zero still prints its line, checked
        // below.
        day.totals.totalOrders = 0;
        day.staff.clear();
        day.toDate.reset(); // one end of the period alone prints no period
        const QByteArray job = layout(day);
        QVERIFY(!job.contains("Trinkgeld:"));
        QVERIFY(!job.contains("Storno:"));
        QVERIFY(!job.contains("Storniert:"));
        QVERIFY(!job.contains("MITARBEITER"));
        QVERIFY(!job.contains("Zeitraum:"));
        QVERIFY(printsLine(job, QStringLiteral("Bestellungen:").leftJustified(38) + QStringLiteral("0").rightJustified(10)));
        QVERIFY(job.indexOf("STEUER") < job.indexOf("ARTIKELGRUPPEN"));
        // The branch name reaches the printer in code page 858.
        QVERIFY(job.contains(encodeTextWithEuro(QStringLiteral("Brückenstraße"))));
    }

    // Rates the backend should never send still print a readable, defined label.
    void outlandishTaxRatesPrintReadableLabels() {
        ClosingReport report = shiftClosure();
        // Neither 1e300 nor NaN can be converted to an integer with a defined result, so these
        // labels cannot come from a plain cast. 7.5 is the ordinary rate among them and rounds to
        // 8.
        report.taxes = {{1e300, 1}, {std::nan(""), 2}, {7.5, 3}, {-1e300, 4}};
        const QByteArray job = layout(report);
        QVERIFY(job.contains("MwSt 1e+300%:"));
        QVERIFY(job.contains("MwSt ?%:"));
        QVERIFY(job.contains("MwSt 8%:"));
        QVERIFY(job.contains("MwSt -1e+300%:"));
    }

    void anUnparsableClosingDatePrintsToday() {
        ClosingReport report = shiftClosure();
        // Only the closing date falls back to today; an unparsable period date fails the whole
        // job, as the next test shows.
        report.date = QStringLiteral("gestern");
        QVERIFY(printsLine(layout(report), QStringLiteral("Datum: 06.03.2026")));
    }

    // Printed on the fake printer: an unparsable period date sends nothing at all.
    void theNetworkServiceSendsTheReportOrNothing() {
        FakeClock clock;
        NetworkPrinting printing(clock);
        printing.transport().tcpSettleDelay = 10ms;
        FakePrinter printer;
        const quint16 port = printer.start();
        QVERIFY(port != 0);
        const PrinterService service(printing, QStringLiteral("127.0.0.1"), port);

        LogCapture log;
        ClosingReport broken = shiftClosure();
        broken.fromDate = QStringLiteral("05/03/2026");
        QVERIFY(!await(service.printClosingReceipt(broken)));
        QVERIFY(log.contains(QStringLiteral("[PrinterService] ❌ Closing receipt error: ")));
        // The failure comes before anything is sent, so the printer has no job, not even a partial
        // one.
        QCOMPARE(printer.jobs().size(), 0);

        QVERIFY(await(service.printClosingReceipt(shiftClosure())));
        // The fake printer receives through the event loop, so the job may arrive after the
        // service has reported success. The count must hold before `first()` may be called on the
        // list.
        QTRY_COMPARE(printer.jobs().size(), 1);
        // `layout` runs with its defaults here, so the service must use the tmM30 profile and the
        // decimal comma. The sample's date parses, so the pinned today plays no part.
        QTRY_COMPARE(printer.jobs().first(), layout(shiftClosure()));
    }
};

} // namespace tst_closing_report

QTEST_GUILESS_MAIN(tst_closing_report::TestClosingReport)
#include "tst_closing_report.moc"
