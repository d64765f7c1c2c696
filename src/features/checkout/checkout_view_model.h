#pragma once

#include "core/models/cart.h"
#include "core/models/payment_method.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// What the checkout screen shows of the bill and the payment methods, as plain maps for QML:
// every text and amount is decided here, QML only lays it out.
namespace CheckoutViewModel {

struct PreviewInput {
    std::optional<Cart> cart;
    std::optional<QString> seatName; // none until the seat has arrived
    double voucherDiscount = 0;
    std::optional<QString> voucherCode;
    std::optional<PaymentMethod> selectedMethod;
};

// Both receipt previews: {title, lines [{name, quantityText ("2x "), detailText ("2x à €4,50"),
// totalText, sides [{name, priceText, reduction}], note}], subtotalText, vatRows [{label
// ("MwSt. 20%:"), compactLabel ("MwSt. 20%"), amountText}], hasVoucher, voucherLabel,
// voucherText ("-€5,00"), totalText, hasPayment, paymentText ("Zahlungsart: Bar"), paymentIcon}.
QVariantMap preview(const PreviewInput &input);

// The chips of the payment-method grid, one per method in list order: {id, name, icon,
// selected, isDefault}. None is selected in split mode.
QVariantList paymentChips(const QList<PaymentMethod> &methods, const std::optional<PaymentMethod> &selected,
                          bool isSplitPayment);

} // namespace CheckoutViewModel
