#pragma once

#include "core/models/cart_item.h"
#include "core/models/payment_method.h"
#include "core/models/seat.h"

#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <optional>

struct MapData;

// One part of a bill paid by several methods.
struct PaymentSplitEntry {
    std::optional<PaymentMethod> method;
    double amount = 0;
};

// Net and gross sums of a bill and its VAT per rate, the rates in the order they first occur;
// every figure in whole cents, split by the till's one rule (VatByRate), so net + VAT = gross.
struct CheckoutTotals {
    double netTotal = 0;
    double grossTotal = 0;
    QList<QPair<double, double>> taxByRate; // (rate in percent, VAT amount)
};

// The checkout screen's decisions as pure functions of its data, each testable as a table.
namespace CheckoutRules {

// A special-booking seat: contains "special-" but not "voucher" (the voucher sale pays normally).
bool isSpecialSeat(const QString &seat);
// "customer-42" (also "/seat/customer-42") gives "/customer/42"; "customer-" alone gives none.
std::optional<QString> customerIdForSeat(const QString &seat);
// The text after the last "/" (the whole text when it has none).
QString lastSegment(const QString &seat);

// Preference keys.
QString splitCartKey(const QString &branch, const QString &seat);
QString lastPaymentMethodKey(const QString &branch);
QString cartKey(const QString &branch, const QString &seat);

// The order screen saves the cart as "checkout" before it opens this screen; while the cart is
// missing or still "active", the first reads wait attempt × 150 ms for that save.
inline constexpr int activeCartReads = 4;
std::chrono::milliseconds activeCartWait(int attempt);
// A failed read is repeated after min(attempt, 5) × 500 ms, without limit.
std::chrono::milliseconds failureRetryDelay(int attempt);

// The route's seat in the map data: by id, else by "/seat/" + id, else "Tisch <last segment>".
Seat seatFor(const MapData &data, const QString &seat);

// The payment method to preselect: the stored last method when it is in the list, else the first
// default one, else none.
std::optional<PaymentMethod> preselectedMethod(const QList<PaymentMethod> &methods,
                                               const std::optional<QString> &lastMethodId);

// (price + the sides' prices) × quantity.
double itemTotal(const CartItem &item);
CheckoutTotals totals(const QList<CartItem> &items);
// The lowest amount due: a voucher far above the bill does not make it fall further.
inline constexpr double lowestAmountDue = -999999;
double amountDue(double grossTotal, double voucherDiscount);
double splitTotal(const QList<PaymentSplitEntry> &splits);
// Split mode on, at least one split, every split with a method, and the splits add up to the
// amount due to the cent.
bool areSplitPaymentsValid(bool isSplitPayment, const QList<PaymentSplitEntry> &splits, double amountDue);

// Layout: wide from this many logical pixels of content width on, narrow below.
inline constexpr double wideLayoutMinWidth = 800;
bool isWideLayout(double width);

// "20" for a whole rate, "5,5" otherwise (one decimal, decimal comma).
QString formatTaxRate(double rate);
// The Material icon of a payment method: its icon key decides when it has one.
QString paymentIconName(const PaymentMethod &method);

} // namespace CheckoutRules
