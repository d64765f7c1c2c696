#pragma once

#include "core/models/cart.h"
#include "core/models/checkout_request.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A part of a bill that the split bill parked in the preferences for the checkout: an object
// {"cartId": text or null, "items": [...]}, or a bare list of items.
struct SplitCartRecord {
    Cart cart;                    // the local cart the checkout shows and books
    QList<CheckoutSplitItem> splitItems; // one per item, in item order
    std::optional<QString> cartId; // the backend cart the part comes from

    // Strict: an item member of the wrong type (a "quantity" of 2.0) fails the whole record with
    // JsonReadError, as does a text that is not JSON.
    static SplitCartRecord parse(const QByteArray &text, const QString &seat, const QDateTime &now);
};
