#pragma once

#include "core/services/slip_failure_notice.h"
#include "features/order/local_cart_item.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class AppServices;

// The units a kitchen or bar slip of "Absenden" or of the way back did not print, as the slip
// message holds them: the seat, its cart and the lines the slip carried. They stay unprinted on
// the seat's cart, so a later send or the checkout may print them before staff use the message;
// the reprint claims what the cart still holds unprinted (counts it printed there) before it
// prints, and gives the claim back when the slip fails again.
class HeldSlipUnits final : public SlipFailureNotice::HeldUnits {
public:
    // `cartId`: the seat's cart the slip belonged to; none when it was not known (the way back's
    // save failed before it made one): then whichever cart the seat holds.
    HeldSlipUnits(AppServices &app, QString prefixedSeatId, std::optional<QString> cartId, QList<LocalCartItem> lines);

    QCoro::Task<std::shared_ptr<void>> enterTurn() override;
    QCoro::Task<KitchenSlip> claim(KitchenSlip slip) override;
    QCoro::Task<bool> release() override;

private:
    QPointer<AppServices> _app;
    QString _prefixedSeatId;
    std::optional<QString> _cartId;
    QList<LocalCartItem> _lines;
    QList<LocalCartItem> _claimed; // what the last claim counted as printed on the cart
};
