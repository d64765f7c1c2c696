/*
 * Builds the JSON body of a checkout. The split records each write their own object,
 * CheckoutRequest::toJson collects those into arrays, and identifierFor makes the key by which a
 * split item names its cart line.
 */
#include "core/models/checkout_request.h"

QString CheckoutSplitItem::identifierFor(const QString &productId, QStringList sideIds) {
    if (sideIds.isEmpty())
        return productId;
    // The list is passed by value, so sorting does not touch the caller's order. Sides "b", "a"
    // and "a", "b" of product "p" both give "p__a,b".
    sideIds.sort();
    return productId + QStringLiteral("__") + sideIds.join(QLatin1Char(','));
}

Json CheckoutSplitItem::toJson() const {
    Json j = Json::object();
    j["identifier"] = identifier.toStdString();
    j["count"] = count;
    return j;
}

Json CheckoutPaymentSplit::toJson() const {
    Json j = Json::object();
    j["paymentId"] = paymentId.toStdString();
    j["amount"] = amount;
    return j;
}

Json CheckoutRequest::toJson() const {
    Json j = Json::object();
    j["seat"] = seat.toStdString();
    j["payment"] = paymentMethodId.toStdString();
    if (cartId)
        j["cartId"] = cartId->toStdString();
    if (customerId)
        j["customerId"] = customerId->toStdString();
    if (isSplit()) {
        Json items = Json::array();
        for (const CheckoutSplitItem &item : *splitItems)
            items.push_back(item.toJson());
        j["splitItems"] = std::move(items);
    }
    if (transactionCode)
        j["transactionCode"] = transactionCode->toStdString();
    // A tip set to 0 is still written; only an unset one drops the key.
    if (tipAmount)
        j["tipAmount"] = *tipAmount;
    if (paymentSplits && !paymentSplits->isEmpty()) {
        Json splits = Json::array();
        for (const CheckoutPaymentSplit &split : *paymentSplits)
            splits.push_back(split.toJson());
        j["paymentSplits"] = std::move(splits);
    }
    return j;
}
