/*
 * Turns orders into the plain maps, lists and texts that the order history lays out. card() builds
 * one list entry and detail() the full view; both take status, place, creation time and amounts
 * from the same small helpers, so list and detail word an order alike. detail() also calls
 * actions(), which weighs the order's canceled flag against the corrections running now.
 * unreadableNote() stands apart and reports the entries missing from the list. Nothing is stored
 * between calls: each result depends on the arguments alone.
 */
#include "features/orders/orders_view_model.h"

#include "core/utils/bidi_text.h"
#include "core/utils/money.h"
#include "features/orders/order_tax_breakdown.h"

namespace OrdersViewModel {

namespace {
QVariantMap row(const QString &label, const QString &value) {
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

QVariantMap action(const QString &id, const QString &text, const QString &icon, const QString &style, bool enabled) {
    return {{QStringLiteral("action"), id},
            {QStringLiteral("text"), text},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("style"), style},
            {QStringLiteral("enabled"), enabled}};
}

QString place(const Order &order) { return order.sectionName + QStringLiteral(" - ") + order.seatName; }
} // namespace

// The limit itself counts as wide: 900 gives true, 899.5 gives false.
bool isWideLayout(double width) { return width >= wideLayoutMinWidth; }

QString money(double amount) { return Money::formatEuroPoint(amount); }

QString createdAtText(const Order &order) {
    // createdAtDate() throws DateFormatError on a text it cannot parse. Catching it here keeps one
    // odd timestamp from failing the whole card or detail; the raw text is shown instead. Other
    // exceptions pass through to the caller.
    try {
        return order.createdAtDate().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    } catch (const DateFormatError &) {
        return order.createdAt;
    }
}

QString statusText(const Order &order) {
    // Canceled is tested first because an order can carry both flags: paid and then canceled reads
    // "Storniert", not "Bezahlt".
    if (order.isCanceled)
        return QStringLiteral("Storniert");
    return order.isPaid ? QStringLiteral("Bezahlt") : QStringLiteral("Offen");
}

QString statusTone(const Order &order) {
    // The tests must stay in the same order as in statusText(), or the badge would pair one
    // status's text with another's colour.
    if (order.isCanceled)
        return QStringLiteral("canceled");
    return order.isPaid ? QStringLiteral("paid") : QStringLiteral("open");
}

QVariantMap card(const Order &order, int index) {
    return {{QStringLiteral("index"), index},
            {QStringLiteral("invoiceNumber"), order.fullInvoiceNumber()},
            {QStringLiteral("statusText"), statusText(order)},
            {QStringLiteral("statusTone"), statusTone(order)},
            {QStringLiteral("place"), place(order)},
            {QStringLiteral("staffName"), order.staffName},
            {QStringLiteral("createdAt"), createdAtText(order)},
            {QStringLiteral("total"), money(order.total)}};
}

QVariantList actions(const Order &order, const RunningCorrections &running) {
    QVariantList list;
    // A canceled order loses all three corrections and keeps the three print and share actions, so
    // the list has either six entries or three.
    if (!order.isCanceled) {
        // Each running flag disables its own button only. While a cancel request runs,
        // "changePayment" and "restore" stay enabled; the button remains in the list, so the
        // layout does not jump.
        list.append(action(QStringLiteral("changePayment"), QStringLiteral("Zahlungsart ändern"), QStringLiteral("payment"),
                           QStringLiteral("filled"), !running.changePayment));
        list.append(action(QStringLiteral("cancel"), QStringLiteral("Rechnung stornieren"), QStringLiteral("cancel"),
                           QStringLiteral("danger"), !running.cancel));
        list.append(action(QStringLiteral("restore"), QStringLiteral("Rechnung wiederherstellen"), QStringLiteral("restore"),
                           QStringLiteral("outlined"), !running.restore));
    }
    // Printing and sharing do not depend on the order's status or on running corrections, hence
    // the fixed true.
    list.append(action(QStringLiteral("printReceipt"), QStringLiteral("Bon drucken"), QStringLiteral("receipt"),
                       QStringLiteral("outlined"), true));
    list.append(action(QStringLiteral("printInvoicePdf"), QStringLiteral("A4 Rechnung drucken"), QStringLiteral("print"),
                       QStringLiteral("outlined"), true));
    list.append(action(QStringLiteral("shareDigitalReceipt"), QStringLiteral("Digitale Rechnung teilen"),
                       QStringLiteral("share"), QStringLiteral("outlined"), true));
    return list;
}

QVariantMap detail(const Order &order, const RunningCorrections &running) {
    const QVariantList infoRows{row(QStringLiteral("Tisch"), place(order)),
                                row(QStringLiteral("Mitarbeiter"), order.staffName),
                                row(QStringLiteral("Zahlungsmethode"), order.paymentMethod)};
    QVariantList items;
    for (const OrderItem &item : order.items) {
        // Present but empty notes count as none. This flag also guards the dereference of
        // item.notes below: the conditional operator reads *item.notes only when hasNotes is true.
        const bool hasNotes = item.notes && !item.notes->isEmpty();
        items.append(QVariantMap{{QStringLiteral("quantity"), QString::number(item.quantity) + QStringLiteral("×")},
                                 {QStringLiteral("productName"), item.productName},
                                 {QStringLiteral("hasNotes"), hasNotes},
                                 {QStringLiteral("notes"), hasNotes ? QStringLiteral("📝 ") + *item.notes : QString()},
                                 {QStringLiteral("total"), money(item.total)}});
    }
    QVariantList sumRows{row(QStringLiteral("Zwischensumme"), money(order.subtotal))};
    // One row per entry of the breakdown, which is worked out from the items; a rate of 10 reads
    // "MwSt 10%". The "MwSt gesamt" row after it comes from order.tax and is not summed from these
    // rows.
    for (const OrderTaxRow &tax : orderTaxBreakdown(order.items))
        sumRows.append(row(QStringLiteral("MwSt ") + QString::number(tax.ratePercent) + QStringLiteral("%"), money(tax.amount)));
    sumRows.append(row(QStringLiteral("MwSt gesamt"), money(order.tax)));
    // A tip of zero or less adds no row, so "MwSt gesamt" is then the last one.
    if (order.tip > 0)
        sumRows.append(row(QStringLiteral("Trinkgeld"), money(order.tip)));
    return {{QStringLiteral("invoiceNumber"), order.fullInvoiceNumber()},
            {QStringLiteral("createdAt"), createdAtText(order)},
            {QStringLiteral("statusText"), statusText(order)},
            {QStringLiteral("statusTone"), statusTone(order)},
            {QStringLiteral("infoRows"), infoRows},
            {QStringLiteral("items"), items},
            {QStringLiteral("sumRows"), sumRows},
            {QStringLiteral("total"), money(order.total)},
            {QStringLiteral("actions"), actions(order, running)}};
}

QString unreadableNote(const QList<UnreadableOrder> &unreadable) {
    if (unreadable.isEmpty())
        return {};
    // Caps the length of the note. With 7 unreadable orders, five are named and the sixth entry
    // reads "und 2 weitere"; with exactly 5 there is no such entry.
    constexpr qsizetype named = 5;
    QStringList names;
    // Name and reason are stripped of bidi controls, since such characters could reorder the text
    // around them once everything is joined into one line.
    for (qsizetype i = 0; i < unreadable.size() && i < named; ++i)
        names.append(withoutBidiControls(unreadable[i].name) + QStringLiteral(" (") +
                     withoutBidiControls(unreadable[i].reason) + QLatin1Char(')'));
    if (unreadable.size() > named)
        names.append(QStringLiteral("und %1 weitere").arg(unreadable.size() - named));
    // Singular and plural differ in verb and noun, so they are two whole sentences. The count is
    // filled in before the names are appended, which leaves a "%1" inside a name untouched.
    const QString head = unreadable.size() == 1
                             ? QStringLiteral("1 Rechnung konnte nicht gelesen werden und fehlt in der Liste: ")
                             : QStringLiteral("%1 Rechnungen konnten nicht gelesen werden und fehlen in der Liste: ")
                                   .arg(unreadable.size());
    return head + names.join(QStringLiteral("; "));
}

} // namespace OrdersViewModel
