#pragma once

#include "core/models/cart_item.h"
#include "core/services/printing/receipt_item.h"
#include "core/services/slip_failure_notice.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AppServices;

// Units of a seat's open cart that a slip carries and did not print (the order screen's send and
// way back, a guest's QR order). They stay unprinted on the cart, so a later send or the checkout
// may print them first; before a slip prints them, they are claimed: in the seat's turn, the units
// the cart still holds unprinted are counted as printed there, so that no send, no checkout and
// no other till prints them too, and only those print. A slip that fails gives back exactly what
// its claim counted, on the same cart only. The roads differ only in which cart lines carry their
// units and how a slip shows them.
class SeatUnitsClaim final : public SlipFailureNotice::HeldUnits {
public:
    // Units of one kind the slip carries.
    struct Units {
        int count = 0;
        // Which of the cart's lines carry these units (same product and sides, a QR line...).
        std::function<bool(const CartItem &line)> carries;
        // `units` of them as a slip line.
        std::function<ReceiptItem(int units)> slipLine;

        Units withCount(int units) const { return Units{units, carries, slipLine}; }
    };

    // The lines with the units counted as printed: each kind's units spread once over the lines
    // that carry them, in line order, none above its line's quantity; `counted`: how many units
    // of each kind found room (none: the cart held none of them unprinted).
    struct Spread {
        QList<CartItem> lines;
        QList<int> counted;
    };
    static Spread spread(QList<CartItem> lines, const QList<Units> &units);
    // The lines with the units counted as unprinted again, from the last line that carries them,
    // never below none printed: a claimed slip that did not print gives back what was counted.
    static QList<CartItem> takeBack(QList<CartItem> lines, const QList<Units> &units);

    // `cartId`: the seat's cart the slip belonged to; none when it was not known (the way back's
    // save failed before it made one): then whichever cart the seat holds when claimed.
    SeatUnitsClaim(AppServices &app, QString seatId, std::optional<QString> cartId, QList<Units> units,
                   QString component);

    QCoro::Task<std::shared_ptr<void>> enterTurn() override;
    // The slip with the units the claim counted as its lines.
    QCoro::Task<KitchenSlip> claim(KitchenSlip slip) override;
    QCoro::Task<bool> release() override;

    // Counts the units still unprinted on the cart as printed; what it counted, by kind (0: none).
    // Throws when the cart cannot be read or written.
    QCoro::Task<QList<int>> claimUnits();

private:
    QPointer<AppServices> _app;
    QString _seatId;
    std::optional<QString> _cartId;
    QList<Units> _units;
    QString _component;
    QList<Units> _claimed; // what the last claim counted as printed on the cart
};
