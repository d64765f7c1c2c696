/*
 * Builds the nested maps for the day panel, the history cards and the report of a closing. Small
 * helpers format amounts and make figures, rows and sections; the section builders combine them,
 * and the three public functions choose which sections go in. dayPanel and report share the
 * voucher and cash target sections behind the same condition, so both present the same voucher
 * figures for the same data. Nothing is stored between calls, and rows and sections stand in the
 * lists in the order they are appended.
 */
#include "features/closing/closing_view_model.h"

#include "core/utils/money.h"
#include "features/closing/closing_texts.h"

namespace ClosingViewModel {
namespace {

QString euro(double value) { return Money::formatEuroPoint(value); }
QString signedEuro(double value) { return Money::formatSignedEuroPoint(value); }
// Tested on whole cents, so a remainder such as -0.001 left over from adding doubles does not turn
// an amount red.
bool isNegative(double value) { return Money::toCents(value) < 0; }
QString plus(double value) { return QStringLiteral("+") + euro(value); }
// Puts a fixed sign before the amount without looking at the value's own sign. Callers hand in the
// magnitude: 20.0 for a balance of -20.0.
QString minus(double value) { return QStringLiteral("-") + euro(value); }

QString invoices(qint64 count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" Rechnung") : QStringLiteral(" Rechnungen"));
}

QVariantMap figure(const QString &label, const QString &value, const QString &tone = {}) {
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("tone"), tone}};
}

// Collects one content row. Builders set just the fields they need; the rest stay empty.
struct Row {
    QString label;
    QString value;
    QString tone;
    bool bold = false;
    QString detail;
    QString icon;
    QString avatarText;
    QString avatarTone;

    // Writes every key even when its field is empty, so QML finds the same keys in each content
    // row. The key names are a contract with QML: a renamed key still compiles here but reads as
    // undefined there.
    QVariantMap toMap() const {
        return {{QStringLiteral("divider"), false},    {QStringLiteral("label"), label},
                {QStringLiteral("value"), value},      {QStringLiteral("tone"), tone},
                {QStringLiteral("bold"), bold},        {QStringLiteral("detail"), detail},
                {QStringLiteral("icon"), icon},        {QStringLiteral("avatarText"), avatarText},
                {QStringLiteral("avatarTone"), avatarTone}};
    }
};

// A label and value row without avatar or second line.
QVariantMap line(const QString &label, const QString &value, const QString &tone = {}, bool bold = false) {
    Row row;
    row.label = label;
    row.value = value;
    row.tone = tone;
    row.bold = bold;
    return row.toMap();
}

// Carries the one key only, so a reader has to test "divider" before it uses any other key of a
// row.
QVariantMap divider() { return {{QStringLiteral("divider"), true}}; }

QVariantMap section(const QString &heading, const QVariantList &rows, const QString &kind = QStringLiteral("plain"),
                    const QString &note = {}) {
    return {{QStringLiteral("heading"), heading}, {QStringLiteral("rows"), rows},
            {QStringLiteral("kind"), kind}, {QStringLiteral("note"), note}};
}

QVariantMap paymentSection(const QList<RevenueByPayment> &payments) {
    QVariantList rows;
    for (const RevenueByPayment &payment : payments) {
        Row row;
        row.label = payment.paymentMethod;
        row.detail = invoices(payment.count);
        row.value = signedEuro(payment.amount);
        row.tone = isNegative(payment.amount) ? QStringLiteral("negative") : QString();
        row.icon = paymentMethodIcon(payment);
        // Cash is tested first, so a payment with both flags counts as cash. With neither flag the
        // tone is "other", while paymentMethodIcon may still fall back to the card icon.
        row.avatarTone = payment.isCash ? QStringLiteral("cash")
                         : payment.isCard ? QStringLiteral("card")
                                          : QStringLiteral("other");
        rows.append(row.toMap());
    }
    return section(QStringLiteral("Zahlungsarten"), rows);
}

bool hasVoucherMovements(const ClosingSummary &s) { return s.voucherSalesCount >= 1 || s.voucherRedeemedTotal > 0; }

QVariantMap voucherSection(const ClosingSummary &s) {
    const bool sold = s.voucherSalesCount >= 1;
    const bool redeemed = s.voucherRedeemedTotal > 0;
    QVariantList rows;
    if (sold)
        rows.append(line(QStringLiteral("Verkauft (%1x)").arg(s.voucherSalesCount), plus(s.voucherSalesTotal),
                        QStringLiteral("positive")));
    if (redeemed)
        rows.append(line(QStringLiteral("Eingelöst"), minus(s.voucherRedeemedTotal), QStringLiteral("negative")));
    // A balance needs both sides; with one alone it would only repeat the row above.
    if (sold && redeemed) {
        rows.append(divider());
        // Compared in cents, so a balance of a few fractions of a cent never reads "-€0.00".
        const qint64 balance = Money::toCents(s.voucherSalesTotal) - Money::toCents(s.voucherRedeemedTotal);
        // The sign comes from the cents, the amount from the doubles. Sold 30.00 and redeemed
        // 50.00 give -2000 cents, so the operands are swapped and minus gets 20.00. A balance of
        // exactly zero counts as positive.
        rows.append(line(QStringLiteral("Saldo Gutscheine"),
                         balance >= 0 ? plus(s.voucherSalesTotal - s.voucherRedeemedTotal)
                                      : minus(s.voucherRedeemedTotal - s.voucherSalesTotal),
                         balance >= 0 ? QStringLiteral("positive") : QStringLiteral("negative"), true));
    }
    return section(QStringLiteral("Gutscheine"), rows);
}

QVariantMap taxSection(const ClosingData &data) {
    QVariantList rows;
    // The rate is a percentage, not a fraction: 19.0 gives "MwSt 19%". arg replaces only "%1"; the
    // last percent sign has no digit after it and stays.
    for (const ClosingTaxSummary &tax : data.taxSummary)
        rows.append(line(QStringLiteral("MwSt %1%").arg(QString::number(Money::round(tax.rate, 0), 'f', 0)),
                        euro(tax.amount)));
    rows.append(divider());
    // Net and gross come from the summary and are not added up from the tax rows above.
    rows.append(line(QStringLiteral("Netto"), euro(data.summary.netRevenue())));
    rows.append(line(QStringLiteral("Brutto"), euro(data.summary.totalRevenue), QString(), true));
    return section(QStringLiteral("Steuerübersicht"), rows);
}

QVariantMap cashTargetSection(const ClosingSummary &s) {
    QVariantList rows;
    rows.append(line(QStringLiteral("Umsatz (Brutto)"), euro(s.totalRevenue)));
    // The two voucher rows depend on the totals, not on the sales count that voucherSection uses.
    // A sale worth 0.00 therefore gets a row there but none here.
    if (s.voucherSalesTotal > 0)
        rows.append(line(QStringLiteral("Gutscheinverkauf"), plus(s.voucherSalesTotal), QStringLiteral("positive")));
    if (s.voucherRedeemedTotal > 0)
        rows.append(line(QStringLiteral("Gutschein eingelöst"), minus(s.voucherRedeemedTotal), QStringLiteral("negative")));
    rows.append(divider());
    // Both voucher totals always enter the sum, since a zero changes nothing. Revenue 500.00,
    // vouchers sold 50.00 and redeemed 20.00 give 530.00.
    rows.append(line(QStringLiteral("Kassen-Soll"), euro(s.totalRevenue + s.voucherSalesTotal - s.voucherRedeemedTotal),
                    QString(), true));
    return section(QStringLiteral("Kassen-Soll"), rows, QStringLiteral("cashTarget"),
                   QStringLiteral("Gutscheinverkäufe erhöhen den Kassenbestand, sind aber kein USt-pflichtiger Umsatz."));
}

QVariantMap staffSection(const QList<ClosingStaffSummary> &staff) {
    QVariantList rows;
    for (const ClosingStaffSummary &member : staff) {
        Row row;
        row.label = member.staffName;
        row.detail = QString::number(member.orderCount) + QStringLiteral(" Rechnungen");
        row.value = euro(member.totalRevenue);
        // Without a name there is no first letter to take, so the question mark keeps the avatar
        // from being blank.
        row.avatarText = member.staffName.isEmpty() ? QStringLiteral("?") : member.staffName.left(1).toUpper();
        row.avatarTone = QStringLiteral("staff");
        rows.append(row.toMap());
    }
    return section(QStringLiteral("Personal"), rows);
}

QVariantMap specialSection(const QList<ClosingSpecialTransaction> &bookings) {
    QVariantList rows;
    // The grand total is added up in whole cents from the single bookings, not from the groups'
    // double totals. 0.10 and 0.20 make exactly 30 cents, where doubles would give slightly more
    // than 0.30.
    qint64 sumCents = 0;
    for (const ClosingSpecialTransaction &booking : bookings)
        sumCents += Money::toCents(booking.amount);
    for (const SpecialTransactionGroup &group : groupSpecialTransactions(bookings)) {
        Row row;
        row.label = group.category;
        row.detail = QString::number(group.count) + QStringLiteral("x");
        row.value = signedEuro(group.total);
        // A group that is not negative gets the special tone, while the grand total below stays
        // normal in that case.
        row.tone = isNegative(group.total) ? QStringLiteral("negative") : QStringLiteral("special");
        row.icon = specialTransactionIcon(group.category);
        row.avatarTone = QStringLiteral("special");
        rows.append(row.toMap());
    }
    rows.append(divider());
    // Back to euros, because the formatting helpers take euros and not cents.
    const double sum = double(sumCents) / 100.0;
    rows.append(line(QStringLiteral("Gesamt"), signedEuro(sum), isNegative(sum) ? QStringLiteral("negative") : QString(),
                    true));
    return section(QStringLiteral("Sonderbuchungen"), rows);
}

QVariantMap categorySection(const QList<ClosingCategorySummary> &categories) {
    QVariantList rows;
    for (const ClosingCategorySummary &category : categories) {
        Row row;
        row.label = category.categoryName;
        row.detail = QString::number(category.totalQuantity) + QStringLiteral(" Artikel");
        row.value = euro(category.totalRevenue);
        rows.append(row.toMap());
    }
    return section(QStringLiteral("Kategorien"), rows);
}

} // namespace

// Whether invoices are open decides the figures, the chips, the status and the button text
// together. Without open invoices `kpis` and `chips` are empty lists, but every key is still
// present.
QVariantMap dayPanel(const ClosingData &data) {
    const ClosingSummary &s = data.summary;
    const bool open = data.hasOpenInvoices();
    QVariantList kpis;
    QVariantList chips;
    if (open) {
        kpis.append(figure(QStringLiteral("Umsatz"), euro(s.totalRevenue), QStringLiteral("revenue")));
        kpis.append(figure(QStringLiteral("Rechnungen"), QString::number(s.paidOrders), QStringLiteral("count")));
        kpis.append(figure(QStringLiteral("Ø Bon"), euro(s.averageOrder), QStringLiteral("average")));
        // Counts the single bookings, not the groups of the report: three bookings in two
        // categories show 3.
        if (!data.specialTransactions.isEmpty())
            kpis.append(figure(QStringLiteral("Sonderb."), QString::number(data.specialTransactions.size()),
                               QStringLiteral("special")));
        for (const RevenueByPayment &payment : data.revenueByPayment)
            chips.append(QVariantMap{{QStringLiteral("text"), payment.paymentMethod + QStringLiteral(": ") + signedEuro(payment.amount)},
                                     {QStringLiteral("negative"), isNegative(payment.amount)}});
    }
    // Vouchers sold are money taken but no revenue: without their sections the payment chips
    // would exceed "Umsatz" without a word.
    QVariantList sections;
    // Not tied to `open`: voucher movements are shown even when no invoice is waiting for a
    // closing.
    if (hasVoucherMovements(s))
        sections = {voucherSection(s), cashTargetSection(s)};
    return {{QStringLiteral("open"), open},
            {QStringLiteral("sections"), sections},
            {QStringLiteral("statusText"), open ? invoices(s.paidOrders) + QStringLiteral(" ohne Abschluss")
                                                : QStringLiteral("Keine offenen Rechnungen")},
            {QStringLiteral("kpis"), kpis},
            {QStringLiteral("chips"), chips},
            {QStringLiteral("buttonText"), open ? QStringLiteral("Tagesabschluss erstellen")
                                                : QStringLiteral("Keine Rechnungen vorhanden")}};
}

// "canOpen" looks at entry.date alone, whereas the period prefers fromDate and toDate. A card can
// thus show a proper period and still not be openable. "automated" is set only together with a
// staff name, so a card without a name never carries it.
QVariantMap historyCard(const TurnoverHistoryEntry &entry, const QDateTime &now) {
    const bool finalized = entry.isFinalized();
    return {{QStringLiteral("id"), entry.id},
            {QStringLiteral("period"), formatTurnoverDateRange(entry, now)},
            {QStringLiteral("finalized"), finalized},
            {QStringLiteral("statusText"), finalized ? QStringLiteral("Abgeschlossen") : QStringLiteral("Offen")},
            {QStringLiteral("revenue"), euro(entry.totalRevenue)},
            {QStringLiteral("orders"), QString::number(entry.totalOrders)},
            {QStringLiteral("canceled"),
             entry.totalCanceledOrders > 0 ? QString::number(entry.totalCanceledOrders) : QString()},
            {QStringLiteral("staffName"), entry.staffName},
            {QStringLiteral("automated"), !entry.staffName.isEmpty() && entry.isAutomated},
            {QStringLiteral("canOpen"), parseClosingDateTime(entry.date).has_value()}};
}

// Each section is added only when its data has something to show. The checks matter most for taxes
// and special bookings, whose builders append a divider and totals even for an empty list. The two
// voucher sections share one condition but stand apart, with the taxes between them.
QVariantMap report(const ClosingData &data, const QDateTime &selectedDate) {
    const ClosingSummary &s = data.summary;
    QVariantList sections;
    if (!data.revenueByPayment.isEmpty())
        sections.append(paymentSection(data.revenueByPayment));
    if (hasVoucherMovements(s))
        sections.append(voucherSection(s));
    if (!data.taxSummary.isEmpty())
        sections.append(taxSection(data));
    if (hasVoucherMovements(s))
        sections.append(cashTargetSection(s));
    if (!data.staffSummary.isEmpty())
        sections.append(staffSection(data.staffSummary));
    if (!data.specialTransactions.isEmpty())
        sections.append(specialSection(data.specialTransactions));
    if (!data.categorySummary.isEmpty())
        sections.append(categorySection(data.categorySummary));

    // One cancellation worth 12.50 starts with "1 Storno (", two with "2 Stornos (", each followed
    // by the cancelled value. Without cancellations the text stays empty.
    QString storno;
    if (s.canceledOrders > 0)
        storno = QString::number(s.canceledOrders) + QStringLiteral(" Storno") +
                 (s.canceledOrders == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" (") +
                 euro(s.canceledValue) + QStringLiteral(")");

    // The title's day is the one the caller selected and is not taken from `data`. An invalid date
    // formats to nothing and leaves only the words before it.
    return {{QStringLiteral("title"), QStringLiteral("Tagesabschluss ") + selectedDate.toString(QStringLiteral("dd.MM.yyyy"))},
            {QStringLiteral("revenue"), euro(s.totalRevenue)},
            {QStringLiteral("heroStats"), QVariantList{figure(QStringLiteral("Netto"), euro(s.netRevenue())),
                                                       figure(QStringLiteral("MwSt"), euro(s.totalTax)),
                                                       figure(QStringLiteral("Rechnungen"), QString::number(s.paidOrders)),
                                                       figure(QStringLiteral("Ø Bon"), euro(s.averageOrder))}},
            {QStringLiteral("stornoText"), storno},
            {QStringLiteral("sections"), sections}};
}

} // namespace ClosingViewModel
