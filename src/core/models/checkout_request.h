#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Units of one cart line paid in a split payment.
struct CheckoutSplitItem {
    // The product id, or the product id, "__" and the line's side ids sorted and joined by ",".
    QString identifier;
    qint64 count = 0;

    static QString identifierFor(const QString &productId, QStringList sideIds);
    Json toJson() const;
};

// The part of a payment that one method takes.
struct CheckoutPaymentSplit {
    QString paymentId;
    double amount = 0.0;

    Json toJson() const;
};

// One checkout: the seat's cart (or the chosen units of it) turned into an invoice.
struct CheckoutRequest {
    std::optional<QString> cartId;
    QString paymentMethodId;
    QString seat; // the seat's bare key
    std::optional<QList<CheckoutSplitItem>> splitItems;
    std::optional<QString> customerId;
    std::optional<QString> transactionCode;
    std::optional<double> tipAmount;
    std::optional<QList<CheckoutPaymentSplit>> paymentSplits;

    // True when only some units are paid.
    bool isSplit() const { return splitItems && !splitItems->isEmpty(); }
    // The body in the backend's key order; absent values and empty lists are left out.
    Json toJson() const;
};
