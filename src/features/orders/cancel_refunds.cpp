/*
 * Works out which parts of a cancelled invoice staff must give back by hand, and words the message
 * that tells them. toGiveBack awaits the payment methods, lets partsToGiveBack pick the parts and
 * logs them; the caller hands a non-empty result to show, which builds the message from title and
 * text. A failed load does not end the path: it travels on as an empty optional, and methods other
 * than the voucher then become perhapsCard. No state is kept between calls.
 */
#include "features/orders/cancel_refunds.h"

#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/providers/order_history_payment_methods_provider.h"
#include "core/utils/log.h"
#include "core/utils/money.h"

namespace CancelRefunds {

namespace {

const QString cancelRefundsComponent = QStringLiteral("OrdersScreen");

std::optional<Kind> kindToGiveBack(const QString &method,
                                   const std::optional<QList<OrderHistoryPaymentMethod>> &methods) {
    // Known by its name, not by the payments list: the backend books it under this name
    // whether or not the business keeps a method of that name.
    if (method == voucherMethod)
        return Kind::voucher;
    // Has to stand before the dereference below. Without the list a cash payment is named too,
    // rather than a card payment silently dropped.
    if (!methods)
        return Kind::perhapsCard;
    if (OrderHistoryPaymentMethod::paidByCard(*methods, method))
        return Kind::card;
    // A split that is neither voucher nor card yields no part, so an invoice paid only this way
    // gives an empty list.
    return std::nullopt;
}

QString cancelRefundsLine(const Part &part) {
    const QString head = QStringLiteral("• ") + part.method + QStringLiteral(": ") + Money::formatEuro(part.amount);
    switch (part.kind) {
    case Kind::card:
        return head + QStringLiteral(" am Kartenterminal");
    case Kind::voucher:
        return head + QStringLiteral(" im Backoffice prüfen und dem Gutschein wieder gutschreiben");
    case Kind::perhapsCard:
        return head + QStringLiteral(" – Zahlungsarten nicht geladen: falls mit Karte bezahlt, am Kartenterminal");
    }
    return head;
}

} // namespace

QList<Part> partsToGiveBack(const Order &order, const std::optional<QList<OrderHistoryPaymentMethod>> &methods) {
    QList<OrderPaymentSplit> paid = order.paymentSplits;
    // An order without splits counts as a single one: method "Gutschein" with a total of 17.80
    // becomes one voucher part of 17.80.
    if (paid.isEmpty())
        paid.append(OrderPaymentSplit{order.paymentMethod, order.total});
    QList<Part> parts;
    // The copy still shares its data with the order's splits; iterating it as non-const could
    // detach and copy them.
    for (const OrderPaymentSplit &split : std::as_const(paid)) {
        if (const std::optional<Kind> kind = kindToGiveBack(split.paymentMethod, methods))
            parts.append(Part{*kind, split.paymentMethod, split.amount});
    }
    return parts;
}

// The order is taken by value so that the coroutine keeps its own copy across the co_await; the
// provider is only referenced and must outlive the task.
QCoro::Task<QList<Part>> toGiveBack(OrderHistoryPaymentMethodsProvider &methods, Order order) {
    std::optional<QList<OrderHistoryPaymentMethod>> loaded;
    try {
        QCoro::Task<QList<OrderHistoryPaymentMethod>> reading = methods.read();
        loaded = co_await std::move(reading);
    } catch (...) {
        Log::line(cancelRefundsComponent,
                  QStringLiteral("Could not tell card from cash payments: ") + caughtErrorText(std::current_exception()));
    }
    const QList<Part> parts = partsToGiveBack(order, loaded);
    if (!parts.isEmpty()) {
        QStringList named;
        for (const Part &part : parts)
            named.append(part.method + QLatin1Char(' ') + Money::formatEuro(part.amount));
        Log::line(cancelRefundsComponent, QStringLiteral("⚠️ Invoice ") + order.fullInvoiceNumber() +
                                              QStringLiteral(" cancelled; to give back by hand: ") +
                                              named.join(QStringLiteral(", ")));
    }
    co_return parts;
}

QString title(const Order &order) {
    return QStringLiteral("Rechnung ") + order.fullInvoiceNumber() + QStringLiteral(" storniert");
}

// With no parts the lead line would stand alone and ask for nothing, so the caller checks for an
// empty list first.
QString text(const QList<Part> &parts) {
    QStringList lines{QStringLiteral("Die Stornierung bucht nichts zurück. Bitte erstatten:")};
    for (const Part &part : parts)
        lines.append(cancelRefundsLine(part));
    return lines.join(QLatin1Char('\n'));
}

void show(MessageCenter &messages, const Order &order, const QList<Part> &parts) {
    SnackBar message;
    message.title = title(order);
    message.text = text(parts);
    message.icon = QStringLiteral("warning_amber");
    message.backgroundColor = ErrorColors::orange;
    message.action = SnackBarAction{QStringLiteral("OK"), {}};
    messages.showSnackBarFirst(message);
}

} // namespace CancelRefunds
