#pragma once

#include "core/models/cart_item.h"

#include <QList>
#include <QString>

// One cart with QR-ordered units not announced before.
struct NewQrOrderInfo {
    QString orderId;   // the cart's id
    QString seatId;    // as the cart holds it
    QString tableName; // the name of the cart's seat
    // Copies of the cart lines with new units; `quantity` holds only the new units. The notice.
    QList<CartItem> newItems;
    // The same lines with the units this device still prints: the new units, but no more than
    // the cart shows unprinted (another device may have printed and counted them already). Lines
    // with nothing left to print are left out. The kitchen slip and its marking.
    QList<CartItem> itemsToPrint;
};
