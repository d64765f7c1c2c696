#pragma once

#include "core/auth/auth_state.h"
#include "core/auth/models/staff_member.h"
#include "core/auth/staff_identity.h"
#include "core/models/payment_method.h"
#include "core/utils/json.h"
#include "features/checkout/checkout_rules.h"

#include <QString>
#include <exception>
#include <optional>

// The payment flow's decisions as pure functions: the amount of the QR link, the error texts,
// who books, whether the drawer opens, and the voucher redemption's body.
namespace CheckoutPayment {

// A reply value as an amount: a number, or a text with "," or "." as decimal separator; anything
// else gives none.
std::optional<double> parseAmount(const Json &value);
// The sum of price × quantity over the map elements of a reply's item list (price: the first of
// "price", "unitPrice" and "total"; quantity 1 when absent); 0 for anything but a list.
double calculateItemsTotal(const Json &items);
// The amount the QR link carries: the reply's total, else subtotal + tax, else the items' sum,
// less the voucher, never below 0.
double qrAmount(const Json &reply, double voucherDiscount);

// A checkout whose reply did not arrive may still have been booked.
inline const QString timeoutNote =
    QStringLiteral("Die Zahlung wurde eventuell trotzdem gebucht. Bitte zuerst unter „Rechnungen“ prüfen, "
                   "bevor Sie es erneut versuchen.");
// prefix + what happened in German (CheckoutBookingCheck::reason); after a checkout time-out, a
// line break and the note above.
QString failureText(const QString &prefix, const std::exception_ptr &error);

using StaffInfo = StaffIdentity;
// Who books: see staffIdentity; "POS" when nobody is known.
StaffInfo staffInfo(const std::optional<StaffMember> &member, const std::optional<AuthState> &session);

// Cash opens the drawer: any split paid in cash, or the chosen method.
bool isCashPayment(bool isSplitPayment, const QList<PaymentSplitEntry> &splits,
                   const std::optional<PaymentMethod> &selected);

// POST "/api/pos/voucher/redeem": code, orderId, amountUsed, orderTotal, staffId, staffName.
Json redeemBody(const QString &code, const QString &orderId, double amountUsed, double orderTotal,
                const StaffInfo &staff);

// A member of a booking reply as text for the log and the next screen: a string as it is, any
// other value as its JSON, nothing for an absent or null member.
QString textMember(const Json &reply, const char *key);

} // namespace CheckoutPayment
