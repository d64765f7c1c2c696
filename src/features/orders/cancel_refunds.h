#pragma once

#include "core/models/order.h"
#include "core/models/order_history_payment_method.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class MessageCenter;
class OrderHistoryPaymentMethodsProvider;

// What a cancelled invoice leaves staff to give back by hand. Cancelling books nothing back:
// a card stays charged until it is refunded at the terminal, and a voucher stays used up until
// the back office credits it again. Cash needs no reminder: it is in the drawer in front of them.
namespace CancelRefunds {

// The name the backend books a redeemed voucher under on the invoice.
inline const QString voucherMethod = QStringLiteral("Gutschein");

enum class Kind {
    card,          // a method the payments list marks as card
    voucher,       // a redeemed voucher
    perhapsCard,   // the payments list could not be read: cash and card cannot be told apart
};

struct Part {
    Kind kind = Kind::card;
    QString method;
    double amount = 0.0;
    bool operator==(const Part &) const = default;
};

// Each part of the invoice (its payment splits, else its one method with the total) that is to
// be given back, in the invoice's order. `methods` is none when the payments list could not be
// read.
QList<Part> partsToGiveBack(const Order &order, const std::optional<QList<OrderHistoryPaymentMethod>> &methods);

// What the cancelled invoice leaves to give back, by the payments list as loaded (none to be had
// counts as unreadable); each part is logged.
QCoro::Task<QList<Part>> toGiveBack(OrderHistoryPaymentMethodsProvider &methods, Order order);

// "Rechnung RE-1051 storniert"
QString title(const Order &order);
// One line per part under a lead line, amounts as "17,80 €".
QString text(const QList<Part> &parts);

// The message that stays until staff confirm it ("OK"): they may be busy with the guest when it
// comes, and the refund must not be gone before they have read it.
void show(MessageCenter &messages, const Order &order, const QList<Part> &parts);

} // namespace CancelRefunds
