#pragma once

#include "core/models/closing_summaries.h"
#include "core/services/printing/printer_profile.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <stdexcept>

// Everything a closing report prints: the day closing passes the title "TAGESABSCHLUSS", the
// shift closure "ZWISCHENABSCHLUSS". Dates are ISO 8601 texts as the backend sends them; the
// lists keep the backend's order.
struct ClosingReport {
    QString title;
    std::optional<QString> branchName;
    QString date;
    std::optional<QString> fromDate;
    std::optional<QString> toDate;
    ClosingTotals totals;
    QList<ClosingPaymentSummary> payments;
    QList<ClosingTaxSummary> taxes;
    QList<ClosingStaffSummary> staff;
    QList<ClosingCategorySummary> categories;
};

// A period date that is no date: the report is refused rather than printed with a wrong period.
class ClosingReportError : public std::runtime_error {
public:
    explicit ClosingReportError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

namespace ClosingReportLayout {

// How the amounts of one kind of printer look.
enum class AmountStyle {
    decimalComma, // €1234,50; a negative payment total as -€12,50
    decimalPoint, // €1234.50; a negative payment total as €-12.50
};

// The complete ESC/POS job (preamble to cut). `today` stands in for a closing date that does
// not parse. Throws ClosingReportError for a period date that does not parse.
QByteArray build(const ClosingReport &report, const PrinterProfile &profile, AmountStyle amounts,
                 QDate today);

// Label left in the profile's totals label width (cut with "…" when longer), value right in
// the price column; a value longer than its column is kept whole.
QString formatLine(const QString &label, const QString &value, const PrinterProfile &profile);

// "€1234,50" or "€1234.50"; a negative amount keeps its sign after the "€".
QString amountText(double value, AmountStyle style);
// As amountText, but a negative payment total with a decimal comma is "-€12,50".
QString paymentAmountText(double value, AmountStyle style);
// "Name (3)"
QString counted(const QString &name, qint64 count);

// One of the four closing report sections ("ZAHLUNGSARTEN", "STEUER", "MITARBEITER",
// "ARTIKELGRUPPEN"): the heading and its label/value lines.
struct ClosingSection {
    QString heading;
    QList<std::pair<QString, QString>> rows;
};

// The sections in print order, empty lists left out. `amount` writes an amount, `paymentAmount`
// a payment total (the printers differ on where a minus goes).
QList<ClosingSection> sections(const ClosingReport &report, const std::function<QString(double)> &amount,
                               const std::function<QString(double)> &paymentAmount);

// "Datum: 05.03.2026"; `today` stands in for a closing date that does not parse.
QString dateText(const QDate &date);
QString dateLine(const ClosingReport &report, QDate today);
// "Zeitraum: 01.03.2026 - 05.03.2026" when both ends are given; throws ClosingReportError when
// either does not parse.
std::optional<QString> periodLine(const ClosingReport &report);
QDate requiredDate(const QString &text);

// An ISO 8601 date or date-time; the value's own calendar date, no time zone applied.
std::optional<QDate> parseIsoDate(const QString &text);

// A VAT rate as a whole number, halves away from zero: 5.5 -> "6".
QString roundedRate(double rate);

} // namespace ClosingReportLayout
