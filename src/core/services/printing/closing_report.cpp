/*
 * Turns a closing report into the bytes of one print job. build writes the title, dates and
 * totals, then the sections, and passes each text line through the same encoder. sections decides
 * grouping and order but takes the amount formatting as functions, so it does not depend on a
 * currency style. Dates are handled in two ways: an unreadable report date is replaced by the
 * given day, while an unreadable period date throws and ends the build.
 */
#include "core/services/printing/closing_report.h"

#include "core/services/printing/cp858_encoder.h"
#include "core/services/printing/escpos_commands.h"
#include "core/services/printing/escpos_generator.h"
#include "core/services/printing/receipt_format.h"

#include <QDateTime>
#include <cmath>

namespace ClosingReportLayout {

QString amountText(double value, AmountStyle style) {
    return QStringLiteral("€") + (style == AmountStyle::decimalPoint ? ReceiptFormat::formatPriceWithPoint(value)
                                                                      : ReceiptFormat::formatPrice(value));
}

// With decimalComma the minus goes before the euro sign, so -12.5 is "-€" followed by the
// formatted 12.5. Formatting the absolute value avoids a second minus. All other cases are left to
// amountText.
QString paymentAmountText(double value, AmountStyle style) {
    if (style == AmountStyle::decimalComma && value < 0)
        return QStringLiteral("-€") + ReceiptFormat::formatPrice(std::fabs(value));
    return amountText(value, style);
}

QList<ClosingSection> sections(const ClosingReport &report, const std::function<QString(double)> &amount,
                               const std::function<QString(double)> &paymentAmount) {
    QList<ClosingSection> result;
    // A group without rows is dropped here, so no heading is ever printed with nothing below it.
    auto add = [&result](const QString &heading, QList<std::pair<QString, QString>> rows) {
        if (!rows.isEmpty())
            result.append({heading, std::move(rows)});
    };
    QList<std::pair<QString, QString>> rows;
    for (const ClosingPaymentSummary &payment : report.payments)
        rows.append({counted(payment.paymentMethodName, payment.orderCount), paymentAmount(payment.totalAmount)});
    // The exchange hands over the collected rows and leaves the list empty for the next group;
    // without it, payments would show up again under the taxes.
    add(QStringLiteral("ZAHLUNGSARTEN"), std::exchange(rows, {}));
    for (const ClosingTaxSummary &tax : report.taxes)
        rows.append({QStringLiteral("MwSt ") + roundedRate(tax.rate) + QStringLiteral("%:"), amount(tax.amount)});
    add(QStringLiteral("STEUER"), std::exchange(rows, {}));
    for (const ClosingStaffSummary &member : report.staff)
        rows.append({counted(member.staffName, member.orderCount), amount(member.totalRevenue)});
    add(QStringLiteral("MITARBEITER"), std::exchange(rows, {}));
    for (const ClosingCategorySummary &category : report.categories)
        rows.append({counted(category.categoryName, category.totalQuantity), amount(category.totalRevenue)});
    add(QStringLiteral("ARTIKELGRUPPEN"), std::exchange(rows, {}));
    return result;
}

// Midnight is only there because formatDate takes a date with a time.
QString dateText(const QDate &date) { return ReceiptFormat::formatDate(QDateTime(date, QTime(0, 0))); }

QString dateLine(const ClosingReport &report, QDate today) {
    return QStringLiteral("Datum: ") + dateText(parseIsoDate(report.date).value_or(today));
}

// The period needs both ends; with only one given, the line is left out and that date is not even
// checked.
std::optional<QString> periodLine(const ClosingReport &report) {
    if (!report.fromDate || !report.toDate)
        return std::nullopt;
    return QStringLiteral("Zeitraum: ") + dateText(requiredDate(*report.fromDate)) + QStringLiteral(" - ") +
           dateText(requiredDate(*report.toDate));
}

QDate requiredDate(const QString &text) {
    const std::optional<QDate> date = parseIsoDate(text);
    if (!date)
        throw ClosingReportError(QStringLiteral("Invalid date format: ") + text);
    return *date;
}

QString counted(const QString &name, qint64 count) {
    return name + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

// Sets a label and a value in two columns. With a label width of 10, a label of 14 characters is
// cut to 9 plus "…", which again makes 10, so the value column stays in place. A value wider than
// its column is not cut and makes the line longer.
QString formatLine(const QString &label, const QString &value, const PrinterProfile &profile) {
    const int labelWidth = profile.totalsLabelWidth();
    const int valueWidth = profile.priceWidth + 2;
    QString shownLabel = label;
    if (shownLabel.size() > labelWidth)
        shownLabel = shownLabel.left(labelWidth - 1) + QStringLiteral("…");
    return shownLabel.leftJustified(labelWidth) + value.rightJustified(valueWidth);
}

std::optional<QDate> parseIsoDate(const QString &text) {
    const QString trimmed = text.trimmed();
    // The date is taken as written, without conversion to local time: "2024-05-01T23:30:00Z" gives
    // 1 May in every time zone.
    QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (dateTime.isValid())
        return dateTime.date();
    const QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (date.isValid())
        return date;
    return std::nullopt;
}

// Gives the tax rate as a whole number, with halves rounded away from zero: 19.0 becomes "19" and
// 7.5 becomes "8". NaN and infinity become "?".
QString roundedRate(double rate) {
    // A rate from the backend is only converted to an integer where the integer can hold it.
    if (!std::isfinite(rate))
        return QStringLiteral("?");
    const double rounded = std::round(rate);
    // The bound lies well inside the range of qint64; beyond it, 1e16 is written as "1e+16".
    if (std::abs(rounded) > 1e15)
        return QString::number(rate, 'g', 6);
    return QString::number(static_cast<qint64>(rounded));
}

// Puts the job together in printing order. A ClosingReportError from the period line passes
// through to the caller, and the unfinished job is lost with it.
QByteArray build(const ClosingReport &report, const PrinterProfile &profile, AmountStyle amounts,
                 QDate today) {
    EscPosGenerator generator;
    QByteArray job = generator.reset();
    // The code table is selected after the reset and before the first text, because a reset
    // returns the printer to its default table.
    job += EscPosCommands::selectCodeTablePc858();
    auto line = [&](const QString &text, const EscPosStyle &style = {}) {
        job += generator.text(encodeTextWithEuro(text), style);
    };
    auto rule = [&] { job += ReceiptFormat::hr(generator, profile); };
    auto row = [&](const QString &label, const QString &value, bool bold = false) {
        EscPosStyle style;
        style.bold = bold;
        line(formatLine(label, value, profile), style);
    };

    line(report.title, EscPosStyle{EscPosAlign::center, true, 2, 2});
    if (report.branchName && !report.branchName->isEmpty())
        line(*report.branchName, EscPosStyle::centered());
    job += generator.feed(1);
    rule();

    line(dateLine(report, today));
    if (const std::optional<QString> period = periodLine(report))
        line(*period);
    rule();

    const ClosingTotals &totals = report.totals;
    row(QStringLiteral("Umsatz:"), amountText(totals.totalRevenue, amounts), true);
    row(QStringLiteral("MwSt:"), amountText(totals.totalTax, amounts));
    // Tips and cancellations appear only when above zero, whereas revenue, tax and the order count
    // are printed even at zero.
    if (totals.totalTips > 0)
        row(QStringLiteral("Trinkgeld:"), amountText(totals.totalTips, amounts));
    if (totals.canceledValue > 0)
        row(QStringLiteral("Storno:"), amountText(totals.canceledValue, amounts));
    row(QStringLiteral("Bestellungen:"), QString::number(totals.totalOrders));
    if (totals.canceledOrders > 0)
        row(QStringLiteral("Storniert:"), QString::number(totals.canceledOrders));
    rule();

    const auto amountOf = [amounts](double value) { return amountText(value, amounts); };
    const auto paymentOf = [amounts](double value) { return paymentAmountText(value, amounts); };
    // Each section closes with its own rule, so a report without sections ends neatly after the
    // rule below the totals.
    for (const ClosingSection &section : sections(report, amountOf, paymentOf)) {
        EscPosStyle bold;
        bold.bold = true;
        line(section.heading, bold);
        for (const auto &[label, value] : section.rows)
            row(label, value);
        rule();
    }
    job += generator.cut();
    return job;
}

} // namespace ClosingReportLayout
