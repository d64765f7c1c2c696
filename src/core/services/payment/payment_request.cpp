/*
 * Stores the values of a sale and converts its amount to cents.
 */
#include "core/services/payment/payment_request.h"

#include <cmath>

PaymentRequest::PaymentRequest(double amount, QString currency, QString orderId, QString title,
                               QList<PaymentLineItem> lineItems, bool preferTapToPay)
    : _amount(amount), _currency(std::move(currency)), _orderId(std::move(orderId)),
      _title(std::move(title)), _lineItems(std::move(lineItems)), _preferTapToPay(preferTapToPay) {}

// 0.125 x 100 is exactly 12.5 and gives 13; -0.125 gives -13.
qint64 PaymentRequest::amountCents() const { return std::llround(_amount * 100); }
