/*
 * Decides which invoices could stem from a payment request whose outcome was unclear, and words
 * what staff are told or asked about it. An invoice is first matched by seat, total and time; the
 * search for late ones then drops known invoices and, where the request's lines are given, those
 * with other lines. Both sides are reduced to quantities per product name, so they can be compared
 * directly. The functions keep no state: callers pass in the orders, the request and the known
 * ids, and get back a list or a German text.
 */
#include "features/checkout/checkout_late_landing.h"

#include "core/utils/currency_text.h"
#include "core/utils/recheck_timers.h"
#include "features/checkout/checkout_rules.h"
#include "shared/widgets/checked_first_guard.h"

#include <cmath>

namespace CheckoutLateLanding {

namespace {


const QString checkOrderHistory =
    QStringLiteral("Bitte unter „Rechnungen“ prüfen, ob dieselben Positionen zweimal gebucht wurden.");

} // namespace

// Tells whether an invoice fits the request by seat, total and time. Several invoices can fit, for
// instance two equal payments at one seat, so a match alone does not prove which request made it.
bool mayBeInvoiceOf(const Order &order, const Request &request) {
    // Both seats are cut to their last segment, so a full path and a bare id compare equal. Totals
    // are compared as rounded cents because a double times 100 can fall just short: 19.99 * 100
    // gives 1998.99…, which rounds to 1999.
    if (CheckoutRules::lastSegment(order.seatId) != CheckoutRules::lastSegment(request.seat) || order.isCanceled ||
        std::llround(order.total * 100) != request.totalCents)
        return false;
    // Milliseconds are dropped so that a creation time in whole seconds still counts: a request
    // sent at 12:00:05.700 is compared as 12:00:05.000, and an invoice stamped 12:00:05 passes.
    // Without this it would look older than its own request.
    const QDateTime sentSecond = request.sentAt.addMSecs(-request.sentAt.time().msec());
    try {
        return order.createdAtDate() >= sentSecond;
    } catch (const DateFormatError &) {
        // An invoice whose date cannot be read is no match, since nothing shows that it came after
        // the request.
        return false;
    }
}

// Sums what the request paid for per product name. Without paid units, or with an empty list, the
// whole cart counts; otherwise only the units of the split do. Cart items of one product with
// different sides end up in one sum.
Lines requestLines(const Cart &before, const std::optional<QList<CheckoutSplitItem>> &paidUnits) {
    Lines lines;
    if (!paidUnits || paidUnits->isEmpty()) {
        for (const CartItem &item : before.items)
            lines[item.productName] += item.quantity;
        return lines;
    }
    for (const CheckoutSplitItem &paid : *paidUnits) {
        for (const CartItem &item : before.items) {
            QStringList sideIds;
            for (const CartItemSide &side : item.sides.value_or(QList<CartItemSide>()))
                sideIds.append(side.id);
            // The identifier covers the product and its sides, so the same dish with other sides
            // is not mistaken for the paid one. A paid unit that matches no cart item adds
            // nothing.
            if (CheckoutSplitItem::identifierFor(item.productId, sideIds) == paid.identifier) {
                lines[item.productName] += paid.count;
                // The count already covers the paid units, so it is added once: with a count of 2
                // and two cart items of the same identifier the sum grows by 2, not 4.
                break;
            }
        }
    }
    return lines;
}

// Keyed and summed as in requestLines; a change to one must be made in the other, or equal
// bookings would no longer compare equal.
Lines invoiceLines(const Order &order) {
    Lines lines;
    for (const OrderItem &item : order.items)
        lines[item.productName] += item.quantity;
    return lines;
}

// Returns each fitting invoice that is not in `known`, in the order given. The result may be empty
// or hold several.
QList<Order> lateInvoices(const QList<Order> &orders, const Request &first, const QSet<QString> &known) {
    QList<Order> late;
    for (const Order &order : orders) {
        if (known.contains(order.id) || !mayBeInvoiceOf(order, first))
            continue;
        // Lines must agree exactly in names and quantities. A request without lines skips this
        // test and is matched by seat, total and time alone.
        if (!first.lines.isEmpty() && invoiceLines(order) != first.lines)
            continue;
        late.append(order);
    }
    return late;
}

QString bookedAgainText(const QString &invoice, const QTime &lookAt, bool specialBooking) {
    // A special booking has a fixed text: neither the invoice number nor the time of the later
    // look is used.
    if (specialBooking)
        return QStringLiteral("Gebucht: Die Sonderbuchung wurde abgesendet.");
    QString text = invoice.isEmpty()
                       ? QStringLiteral("Gebucht: Die erneute Zahlung ist gebucht.")
                       : QStringLiteral("Gebucht: Die erneute Zahlung ist gebucht (Rechnung %1).").arg(invoice);
    // An invalid time leaves out the sentence announcing the later look.
    if (lookAt.isValid())
        text += QStringLiteral(" Um %1 Uhr prüft die Kasse, ob die erste Anfrage verspätet doch noch gebucht wurde.")
                    .arg(RecheckTimers::clockText(lookAt));
    return text;
}

QString bookAgainQuestion(UnsettledRequest::AskReason reason, const QDateTime &since, bool specialBooking) {
    // Why it asks is said as every "Zuerst prüfen" of the record says it; what staff check is the
    // checkout's own.
    CheckedFirstForm form;
    form.last = specialBooking ? QStringLiteral("Die letzte Sonderbuchung dieses Tisches")
                               : QStringLiteral("Die letzte Zahlung dieses Tisches");
    // Built from form.last, which therefore has to be set before it.
    form.unclear = form.last + QStringLiteral(" konnte nicht geprüft werden.");
    form.checkThen =
        specialBooking
            ? QStringLiteral("Der Server kann die erste Anfrage aber noch verspätet buchen; dann wäre doppelt gebucht. "
                             "Bitte zuerst im Tagesabschluss unter „Sonderbuchungen“ prüfen. Erneut absenden?")
            : QStringLiteral("Der Server kann die erste Anfrage aber noch verspätet buchen; dann wäre doppelt gebucht. "
                             "Bitte zuerst unter „Rechnungen“ prüfen. Erneut buchen?");
    // This request exists only to carry the reason and the start time into the shared wording; it
    // is not recorded anywhere here.
    UnsettledRequest asked;
    asked.state = UnsettledRequest::State::askFirst;
    asked.askReason = reason;
    asked.askingSince = since;
    return CheckedFirstGuard::questionText(form, asked);
}

QString settledMeanwhileText(bool found, const QString &invoice) {
    // When the first payment was not found booked, the invoice number is ignored.
    if (!found)
        return QStringLiteral("Nicht erneut gebucht: Die erste Zahlung dieses Tisches wurde inzwischen geklärt – bitte "
                              "die Meldung dazu lesen und den Tisch neu prüfen.");
    return invoice.isEmpty()
               ? QStringLiteral("Nicht erneut gebucht: Die erste Zahlung dieses Tisches wurde inzwischen doch gebucht.")
               : QStringLiteral("Nicht erneut gebucht: Die erste Zahlung dieses Tisches wurde inzwischen doch gebucht "
                                "(Rechnung %1).")
                     .arg(invoice);
}

// Puts an invoice on one line: number, time, items and total. Two items read as ": 2× Cola, 1×
// Pizza"; an invoice without items goes straight on to the total.
QString invoiceLine(const Order &order) {
    QString text = order.fullInvoiceNumber();
    try {
        text += QStringLiteral(" um %1 Uhr").arg(RecheckTimers::clockText(order.createdAtDate().time()));
    } catch (const DateFormatError &) {
        // named without its time
    }
    QStringList lines;
    for (const OrderItem &item : order.items)
        lines.append(QStringLiteral("%1× %2").arg(QString::number(item.quantity), item.productName));
    if (!lines.isEmpty())
        text += QStringLiteral(": ") + lines.join(QStringLiteral(", "));
    // The placeholder is filled in the suffix alone, before it is joined, so a "%1" inside a
    // product name stays untouched.
    return text + QStringLiteral(" (%1)").arg(formatCurrency(order.total));
}

// Sets the repeated booking against the late ones, one line each. Without the repeated invoice's
// order, its bare number stands in for the full line.
QString doubleBookingText(const std::optional<Order> &again, const QString &againNumber, const QList<Order> &late) {
    QString text = QStringLiteral("Möglicherweise doppelt gebucht: Die erste Anfrage wurde nach der erneuten "
                                  "Zahlung doch noch gebucht.\nErneut gebucht: ") +
                   (again ? invoiceLine(*again) : againNumber);
    for (const Order &order : late)
        text += QStringLiteral("\nVerspätet gebucht: ") + invoiceLine(order);
    return text + QLatin1Char('\n') + checkOrderHistory;
}

QString lookFailedText(const QTime &firstSentAt) {
    return QStringLiteral("Die Kasse konnte nicht prüfen, ob die erste Anfrage von %1 Uhr verspätet doch noch gebucht "
                          "wurde: die Rechnungen waren nicht lesbar. ")
               .arg(RecheckTimers::clockText(firstSentAt)) +
           checkOrderHistory;
}

} // namespace CheckoutLateLanding
