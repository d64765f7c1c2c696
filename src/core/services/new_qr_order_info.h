#pragma once

#include "core/models/cart_item.h"

#include <QList>
#include <QString>

// One cart with QR-ordered units not announced before.
struct NewQrOrderInfo {
    QString orderId;   // the cart's id
    QString seatId;    // as the cart holds it
    QString tableName; // the name of the cart's seat
    // Copies of the cart lines with new units; `quantity` holds only the new units.
    QList<CartItem> newItems;
};
