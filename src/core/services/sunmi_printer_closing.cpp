/*
 * Prints a closing report on the Sunmi printer, awaiting one device call after another, so the
 * order of the statements is the order on paper. The public method adds the stored printer and
 * today's date and hands over to a static worker, which reaches nothing else of the service.
 * ClosingReportLayout supplies the date texts and the sections, while the padding into two columns
 * is done here. An exception from the layout or the device ends the printout, is logged and comes
 * back as false.
 */
#include "core/services/sunmi_printer_service.h"

#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <exception>

namespace {

const QString sunmiPrinterClosingComponent = QStringLiteral("SunmiPrinter");
constexpr int closingLabelWidth = 22;
constexpr int closingValueWidth = 10;

QString amount(double value) {
    return ClosingReportLayout::amountText(value, ClosingReportLayout::AmountStyle::decimalComma);
}

} // namespace

// The label is padded to 22 characters and the value to 10, which makes a line of 32: "Umsatz:"
// gets 15 spaces after it, a value of 6 characters gets 4 before it. A longer label keeps its
// first 21 characters and the ellipsis; a value over 10 is not cut and makes the line longer.
QString SunmiPrinterService::closingLine(const QString &label, const QString &value) {
    QString shownLabel = label;
    if (shownLabel.size() > closingLabelWidth)
        shownLabel = shownLabel.left(closingLabelWidth - 1) + QStringLiteral("…");
    return shownLabel.leftJustified(closingLabelWidth) + value.rightJustified(closingValueWidth);
}

QCoro::Task<bool> SunmiPrinterService::printClosingReceipt(ClosingReport report) const {
    return _printClosingReceipt(_printer, std::move(report), QDate::currentDate());
}

QCoro::Task<bool> SunmiPrinterService::_printClosingReceipt(SunmiPrinter *printer, ClosingReport report,
                                                            QDate today) {
    using namespace ClosingReportLayout;
    std::exception_ptr failure;
    try {
        // Both period dates are read before the first call: a refused report leaves no half
        // printout behind.
        const std::optional<QString> period = periodLine(report);
        SunmiPrinter &device = *printer;
        const SunmiTextStyle bold{24, SunmiAlignment::left, true};
        auto text = [&device](const QString &line, std::optional<SunmiTextStyle> style = std::nullopt) {
            return device.printText(line, style);
        };
        auto row = [&](const QString &label, const QString &value) { return text(closingLine(label, value)); };

        co_await text(report.title, SunmiTextStyle{32, SunmiAlignment::center, true});
        if (report.branchName && !report.branchName->isEmpty())
            co_await text(*report.branchName, SunmiTextStyle{24, SunmiAlignment::center, false});
        co_await device.lineWrap(1);
        co_await device.printSeparatorLine();

        co_await text(dateLine(report, today));
        if (period)
            co_await text(*period);
        co_await device.printSeparatorLine();

        const ClosingTotals &totals = report.totals;
        co_await text(closingLine(QStringLiteral("Umsatz:"), amount(totals.totalRevenue)), bold);
        co_await row(QStringLiteral("MwSt:"), amount(totals.totalTax));
        // Tips, cancelled value and cancelled orders get a row only above zero; revenue, tax and
        // the number of orders are printed even at zero.
        if (totals.totalTips > 0)
            co_await row(QStringLiteral("Trinkgeld:"), amount(totals.totalTips));
        if (totals.canceledValue > 0)
            co_await row(QStringLiteral("Storno:"), amount(totals.canceledValue));
        co_await row(QStringLiteral("Bestellungen:"), QString::number(totals.totalOrders));
        if (totals.canceledOrders > 0)
            co_await row(QStringLiteral("Storniert:"), QString::number(totals.canceledOrders));
        co_await device.printSeparatorLine();

        // A negative payment total keeps its sign after the euro sign here ("€-12,50").
        const QList<ClosingSection> reportSections = sections(report, amount, amount);
        for (const ClosingSection &section : reportSections) {
            co_await text(section.heading, bold);
            for (const std::pair<QString, QString> &entry : section.rows)
                co_await row(entry.first, entry.second);
            co_await device.printSeparatorLine();
        }

        co_await device.lineWrap(3);
        co_await device.cutPaper();
        // Reached only when no call threw, the cut included; a throw part-way skips the remaining
        // calls.
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    Log::line(sunmiPrinterClosingComponent, QStringLiteral("printClosingReceipt error: ") + exceptionText(failure));
    co_return false;
}
