/*
 * Turns the cart, the voucher and the payment methods into plain maps and lists with texts ready
 * to show. The bill is built from one set of totals, so the subtotal, the VAT rows and the total
 * come from the same calculation over the cart's lines. The voucher lowers the final total only;
 * the subtotal and VAT rows stay those of the full cart. Nothing is stored here, so a caller gets
 * new values by calling again.
 */
#include "features/checkout/checkout_view_model.h"

#include "core/utils/currency_text.h"
#include "core/utils/money.h"
#include "features/checkout/checkout_rules.h"

#include <algorithm>
#include <cmath>

namespace CheckoutViewModel {

namespace {

QVariantMap lineEntry(const CartItem &item) {
    QVariantList sides;
    for (const CartItemSide &side : item.sides.value_or(QList<CartItemSide>())) {
        // The price text has no sign, so the flag has to carry it: a side of -1.50 is formatted as
        // 1.50 with "reduction" true.
        sides.append(QVariantMap{{"name", side.name},
                                 {"priceText", formatCurrency(std::abs(side.price))},
                                 {"reduction", side.price < 0}});
    }
    const QString quantity = QString::number(item.quantity) + QLatin1Char('x');
    // The note is trimmed only for the test: one made of spaces counts as empty, any other keeps
    // its text unchanged.
    return QVariantMap{{"name", item.productName},
                       {"quantityText", quantity + QLatin1Char(' ')},
                       {"detailText", quantity + QStringLiteral(" à ") + formatCurrency(item.price)},
                       {"totalText", formatCurrency(CheckoutRules::itemTotal(item))},
                       {"sides", sides},
                       {"note", item.notes.value_or(QString()).trimmed().isEmpty() ? QString() : *item.notes}};
}

// Rates above 0 with an amount other than 0, lowest rate first. A rate whose VAT is negative
// (deposit returned) keeps its row, or the rows would no longer add up to the total.
QVariantList vatRows(const CheckoutTotals &totals) {
    QList<QPair<double, double>> rows;
    for (const QPair<double, double> &entry : totals.taxByRate) {
        // Compared in whole cents, so a tiny remainder left by adding doubles doesn't bring up a
        // row showing zero.
        if (entry.first > 0 && Money::toCents(entry.second) != 0)
            rows.append(entry);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QPair<double, double> &a, const QPair<double, double> &b) { return a.first < b.first; });
    QVariantList out;
    for (const QPair<double, double> &row : rows) {
        const QString rate = CheckoutRules::formatTaxRate(row.first);
        out.append(QVariantMap{{"label", QStringLiteral("MwSt. ") + rate + QStringLiteral("%:")},
                               {"compactLabel", QStringLiteral("MwSt. ") + rate + QLatin1Char('%')},
                               {"amountText", formatCurrency(row.second)}});
    }
    return out;
}

} // namespace

QVariantMap preview(const PreviewInput &input) {
    // Without a cart the preview is still built, from an empty list, so its keys are there before
    // loading ends.
    const QList<CartItem> items = input.cart ? input.cart->items : QList<CartItem>();
    const CheckoutTotals totals = CheckoutRules::totals(items);
    QVariantList lines;
    for (const CartItem &item : items)
        lines.append(lineEntry(item));
    const bool hasVoucher = input.voucherDiscount > 0;
    // The voucher texts are filled in even when the discount is 0; "hasVoucher" tells whether they
    // apply.
    QVariantMap map{{"title", input.seatName.value_or(QStringLiteral("Tisch"))},
                    {"lines", lines},
                    {"subtotalText", formatCurrency(totals.netTotal)},
                    {"vatRows", vatRows(totals)},
                    {"hasVoucher", hasVoucher},
                    {"voucherLabel", input.voucherCode ? QString(QStringLiteral("Gutschein (") + *input.voucherCode + QLatin1Char(')'))
                                                       : QStringLiteral("Gutschein")},
                    {"voucherText", QStringLiteral("-") + formatCurrency(input.voucherDiscount)},
                    {"totalText", formatCurrency(CheckoutRules::amountDue(totals.grossTotal, input.voucherDiscount))},
                    {"hasPayment", input.selectedMethod.has_value()}};
    // These two keys exist only once a method is selected, so "hasPayment" has to be checked
    // before reading them.
    if (input.selectedMethod) {
        map.insert("paymentText", QStringLiteral("Zahlungsart: ") + input.selectedMethod->name);
        map.insert("paymentIcon", CheckoutRules::paymentIconName(*input.selectedMethod));
    }
    return map;
}

QVariantList paymentChips(const QList<PaymentMethod> &methods, const std::optional<PaymentMethod> &selected,
                          bool isSplitPayment) {
    QVariantList chips;
    for (const PaymentMethod &method : methods) {
        // In split mode no chip is marked, even if a single method is still passed in as selected.
        chips.append(QVariantMap{{"id", method.id},
                                 {"name", method.name},
                                 {"icon", CheckoutRules::paymentIconName(method)},
                                 {"selected", !isSplitPayment && selected && selected->id == method.id},
                                 {"isDefault", method.isDefault}});
    }
    return chips;
}

} // namespace CheckoutViewModel
