#pragma once

#include "core/models/cart_item.h"
#include "core/services/slip_failure_notice.h"

#include <QList>
#include <QPointer>
#include <QString>

class AppServices;

// The units of a guest's QR order whose slip did not print, as its message holds them: the seat,
// its cart and the QR items wanted. Claimed on the cart before each print, given back when the
// print fails, like the order screen's held slips.
class QrHeldUnits final : public SlipFailureNotice::HeldUnits {
public:
    QrHeldUnits(AppServices &app, QString seatId, QString cartId, QList<CartItem> wanted);

    QCoro::Task<std::shared_ptr<void>> enterTurn() override;
    QCoro::Task<KitchenSlip> claim(KitchenSlip slip) override;
    QCoro::Task<bool> release() override;

    // In the seat's turn: `wanted` counted as printed on the seat's cart `cartId`, as far as the
    // cart still holds them unprinted; the units counted. Nothing when another cart or none is
    // at the seat. Throws when the cart cannot be read or written.
    static QCoro::Task<QList<CartItem>> claimOnCart(AppServices &app, QString seatId, QString cartId,
                                                    QList<CartItem> wanted);
    // In the seat's turn, on the same cart only: the claimed units count as unprinted again.
    // False when that could not be written. Never throws.
    static QCoro::Task<bool> giveBack(AppServices &app, QString seatId, QString cartId, QList<CartItem> claimed);

private:
    QPointer<AppServices> _app;
    QString _seatId;
    QString _cartId;
    QList<CartItem> _wanted;
    QList<CartItem> _claimed;
};
