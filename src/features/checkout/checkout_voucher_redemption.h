#pragma once

#include "core/error/snack_bar.h"
#include "features/checkout/checkout_booking_data.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <exception>
#include <optional>

class AppServices;

// A voucher spent on a booked invoice, and what follows when that request fails: one red
// message that stays until staff close it, naming the voucher, the amount and the invoice, with
// "Erneut einlösen". The button reads the voucher's balance first and spends only what the bill
// still misses, once, on the same invoice: a redemption the backend made although its reply
// failed is never made a second time.
struct VoucherRedemption {
    QString code;
    double amount = 0; // what the bill takes from the voucher
    // The voucher's balance when it was checked for this bill: what it has lost since is what was
    // spent. None for a voucher without a balance (a percentage voucher).
    std::optional<double> balanceBefore;
    double orderTotal = 0; // the bill's gross total, as the voucher was checked against it
    QString orderId;
    QString invoiceNumber; // as staff read it
    // A request of this redemption may have reached the backend although its reply failed, and
    // the backend may still act on it until `spendNotBefore`: before then a balance that shows
    // nothing spent proves nothing, and nothing is spent again.
    bool maybeSpent = false;
    QDateTime spendNotBefore;
};

namespace CheckoutVoucherRedemption {

// The applied voucher of a booking, to be spent on its invoice.
VoucherRedemption of(const CheckoutBookingData &data, const QString &orderId, const QString &invoiceNumber);

// Spends `amount` of the voucher on its invoice. Sent once: a lost reply is never followed by a
// copy. Throws what the request threw.
QCoro::Task<> redeem(AppServices &app, VoucherRedemption redemption, double amount);

// The redemption after a request of it failed with `failure`: whether that request may have spent
// the voucher, and until when the backend may still act on it (one more silence limit of the
// client from now).
VoucherRedemption afterFailure(AppServices &app, VoucherRedemption redemption, const std::exception_ptr &failure);
// What staff read after a failed redemption of `attempted` (`redemption` as afterFailure left it):
// the voucher, the amount, the invoice, why (in German), whether it may have been spent all the
// same and from when "Erneut einlösen" spends.
QString failureText(const VoucherRedemption &redemption, double attempted, const std::exception_ptr &error);
// "Erneut einlösen": reads the balance and spends what is missing (redeemWhatIsMissing) on the
// job runner, whichever screen is shown by then.
SnackBarAction retryAction(AppServices &app, VoucherRedemption redemption);

// A failed redemption as its own message: red, until staff close it, with "Erneut einlösen".
// A road keeps it until it has said everything else and shows it last, so that no toast of its
// own (the receipt's, the success view's) lies over it.
struct FailureMessage {
    QString text;
    SnackBarAction redeemAgain;

    void show(AppServices &app) const;
};
FailureMessage failureMessage(AppServices &app, const VoucherRedemption &redemption, double attempted,
                              const std::exception_ptr &error);

// What is still missing on the invoice, in cents, given the voucher's balance now; none when
// the balances cannot tell and a request may have spent it.
std::optional<qint64> missingCents(const VoucherRedemption &redemption, std::optional<double> balanceNow);

// The button's work: the validate request, then at most one redemption of what is missing, and
// none before `spendNotBefore`. Every outcome is told; nothing is thrown.
QCoro::Task<> redeemWhatIsMissing(AppServices &app, VoucherRedemption redemption);

} // namespace CheckoutVoucherRedemption
