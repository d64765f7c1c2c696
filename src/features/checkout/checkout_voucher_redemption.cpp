/*
 * Spends a voucher on a booked invoice and, when that fails, works out from the voucher's balance
 * how much is still to be spent. A VoucherRedemption carries the whole state between attempts:
 * of() starts it, afterFailure() adds what a failed request leaves uncertain, and retryAction()
 * puts a copy behind the retry button. The button runs redeemWhatIsMissing(), which validates the
 * voucher again, compares balances through missingCents() and calls redeem() at most once. If that
 * fails, failureMessage() offers the next button, so the cycle goes on from the updated state.
 */
#include "features/checkout/checkout_voucher_redemption.h"

#include "core/utils/recheck_timers.h"
#include "core/app_services.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/error/outcome_unknown_message.h"
#include "core/network/api_client.h"
#include "core/network/request_outcome.h"
#include "core/providers/current_staff_provider.h"
#include "core/utils/clock.h"
#include "core/utils/currency_text.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_payment_rules.h"
#include "features/checkout/checkout_toast.h"
#include "features/checkout/checkout_voucher.h"

#include <algorithm>

namespace {

// The same component name as the checkout screen's own log lines, so a voucher's check and its
// redemption stand under one heading.
const QString checkoutVoucherRedemptionComponent = QStringLiteral("CheckoutScreen");
// Read at leisure: it is about money, and staff act on it.
constexpr std::chrono::seconds checkoutVoucherRedemptionToastTime{8};

void checkoutVoucherRedemptionLog(const QString &message) { Log::line(checkoutVoucherRedemptionComponent, message); }

// Not knowing the staff member does not stop the redemption: a failed read is logged, and
// staffInfo() gets an empty member together with the sign-in state.
QCoro::Task<CheckoutPayment::StaffInfo> checkoutVoucherRedemptionStaff(AppServices &app) {
    std::optional<StaffMember> member;
    try {
        member = co_await app.currentStaff().read();
    } catch (...) {
        checkoutVoucherRedemptionLog(QStringLiteral("Staff unknown: ") + exceptionText(std::current_exception()));
    }
    co_return CheckoutPayment::staffInfo(member, app.authState().notifier().state());
}

// An order without an invoice number is named by its order id, so a message never points to a
// blank invoice.
QString checkoutVoucherRedemptionInvoice(const VoucherRedemption &redemption) {
    return redemption.invoiceNumber.isEmpty() ? redemption.orderId : redemption.invoiceNumber;
}

QString checkoutVoucherRedemptionTime(const QDateTime &time) {
    return RecheckTimers::clockText(time);
}

// A message that stays until staff close it: only "OK", nothing more the till could do.
void checkoutVoucherRedemptionStays(AppServices &app, const QString &text) { showOutcomeUnknown(app.messages(), text); }

} // namespace

namespace CheckoutVoucherRedemption {

// `maybeSpent` and `spendNotBefore` keep their defaults, false and invalid: no request has gone
// out yet. A booking without a voucher code gives an empty code here.
VoucherRedemption of(const CheckoutBookingData &data, const QString &orderId, const QString &invoiceNumber) {
    VoucherRedemption redemption;
    redemption.code = data.voucherCode.value_or(QString());
    redemption.amount = data.voucherDiscount;
    redemption.balanceBefore = data.voucherBalance;
    redemption.orderTotal = data.grossTotal;
    redemption.orderId = orderId;
    redemption.invoiceNumber = invoiceNumber;
    return redemption;
}

// The redemption is taken by value because the coroutine still reads it after its waits, when the
// caller's own may be gone. `amount` may be less than redemption.amount when a retry spends just
// the rest.
QCoro::Task<> redeem(AppServices &app, VoucherRedemption redemption, double amount) {
    const CheckoutPayment::StaffInfo staff = co_await checkoutVoucherRedemptionStaff(app);
    const Json body =
        CheckoutPayment::redeemBody(redemption.code, redemption.orderId, amount, redemption.orderTotal, staff);
    // Spends the voucher's value: sent once, a lost reply is never followed by a copy.
    ApiRequestOptions once;
    // Repeating this request could take the amount from the voucher twice, so a lost reply
    // surfaces as an exception and the balance check decides what follows.
    once.sendOnce = true;
    co_await app.apiClient().post(QStringLiteral("/api/pos/voucher/redeem"), body, once);
    checkoutVoucherRedemptionLog(QStringLiteral("Voucher redeemed for order ") + redemption.orderId);
}

// A failure with a known outcome returns the redemption unchanged. A `maybeSpent` set by an
// earlier attempt therefore survives a later clear refusal, as that refusal says nothing about the
// earlier request.
VoucherRedemption afterFailure(AppServices &app, VoucherRedemption redemption, const std::exception_ptr &failure) {
    if (!outcomeUnknown(failure))
        return redemption;
    redemption.maybeSpent = true;
    const QDateTime until = app.clock().now().addMSecs(app.apiClient().receiveTimeout().count());
    // The limit moves forward and never back. With a receive timeout of 30000 ms, a failure at
    // 12:00:00 sets 12:00:30, but a limit already at 12:00:45 stays.
    if (!redemption.spendNotBefore.isValid() || redemption.spendNotBefore < until)
        redemption.spendNotBefore = until;
    return redemption;
}

// Expects the redemption as afterFailure() returned it; otherwise the time from which a retry may
// spend would be missing from the text.
QString failureText(const VoucherRedemption &redemption, double attempted, const std::exception_ptr &error) {
    const QString amount = formatCurrency(attempted);
    const QString invoice = checkoutVoucherRedemptionInvoice(redemption);
    const QString reason = CheckoutBookingCheck::reason(error);
    const bool unknown = outcomeUnknown(error);
    // All values go into one arg() call, which replaces the markers in a single pass. Chained
    // calls would take a "%2" inside a voucher code or an error reason for a marker.
    QString text =
        unknown
            ? QStringLiteral("Ob der Gutschein %1 über %2 auf Rechnung %3 eingelöst wurde, ist offen: %4\n"
                             "Er wurde eventuell trotzdem eingelöst.")
                  .arg(redemption.code, amount, invoice, reason)
            : QStringLiteral("Der Gutschein %1 über %2 wurde nicht auf Rechnung %3 eingelöst: %4")
                  .arg(redemption.code, amount, invoice, reason);
    text += QStringLiteral("\n„Erneut einlösen“ prüft zuerst sein Guthaben und löst nur ein, was noch fehlt");
    // This depends on the stored time, not on `unknown`: a clear refusal after an earlier open
    // attempt still has to name the time until which that attempt may land.
    if (redemption.spendNotBefore.isValid())
        text += QStringLiteral(", ab %1 Uhr: bis dahin kann der Server die Einlösung noch verspätet buchen.")
                    .arg(checkoutVoucherRedemptionTime(redemption.spendNotBefore));
    else
        text += QLatin1Char('.');
    // A refusal's reason has the backend's words already.
    if (const QString words = backendMessage(error); unknown && !words.isEmpty())
        text += QStringLiteral("\nMeldung des Servers: ") + words.simplified().left(200);
    return text;
}

// The button holds its own copy of the redemption, so it carries on from the state of the attempt
// that created it. `app` is held by reference and must outlive the button.
SnackBarAction retryAction(AppServices &app, VoucherRedemption redemption) {
    return SnackBarAction{QStringLiteral("Erneut einlösen"), [&app, redemption] {
                              app.jobs().run(checkoutVoucherRedemptionComponent,
                                             [&app, redemption] { return redeemWhatIsMissing(app, redemption); });
                          }};
}

void FailureMessage::show(AppServices &app) const { showOutcomeUnknown(app.messages(), text, redeemAgain); }

FailureMessage failureMessage(AppServices &app, const VoucherRedemption &redemption, double attempted,
                              const std::exception_ptr &error) {
    // The text and the button are built from the same updated redemption, so the time staff read
    // is the one the retry obeys. The redemption keeps its full amount and first balance rather
    // than `attempted`, which lets the next retry measure from the same start.
    const VoucherRedemption failed = afterFailure(app, redemption, error);
    return FailureMessage{failureText(failed, attempted, error), retryAction(app, failed)};
}

// Works in whole cents, so that rounding in the doubles cannot leave a tiny remainder that looks
// unspent.
std::optional<qint64> missingCents(const VoucherRedemption &redemption, std::optional<double> balanceNow) {
    const qint64 share = Money::toCents(redemption.amount);
    if (redemption.balanceBefore && balanceNow) {
        // For a share of 20.00 and a balance before of 50.00: now 50.00 means 0 spent and 2000
        // missing, now 38.00 means 1200 spent and 800 missing, now 30.00 means nothing missing.
        const qint64 spent = Money::toCents(*redemption.balanceBefore) - Money::toCents(*balanceNow);
        // The clamp covers balances moved by something else. If the voucher rose from 50.00 to
        // 60.00, share - spent would be 3000 for a share of 2000, and it is held at 2000; if it
        // lost more than the share, the result is 0 instead of negative.
        return std::clamp<qint64>(share - spent, 0, share);
    }
    // Without both balances only a redemption known not to have reached the backend tells.
    if (!redemption.maybeSpent)
        return share;
    return std::nullopt;
}

// The order of the checks matters: whether anything is missing comes first, then whether an
// earlier request may still land, then whether the voucher covers the rest, and the spending comes
// last. Each earlier exit leaves the voucher unspent by this call.
QCoro::Task<> redeemWhatIsMissing(AppServices &app, VoucherRedemption redemption) {
    const QString invoice = checkoutVoucherRedemptionInvoice(redemption);
    std::optional<CheckoutVoucher::Outcome> read;
    std::exception_ptr readFailure;
    try {
        // Checked against the bill's original total, so the answer can be compared with the first
        // check.
        const Json body = CheckoutVoucher::validationBody(redemption.code, redemption.orderTotal);
        const HttpReply reply = co_await app.apiClient().post(QStringLiteral("/api/pos/voucher/validate"), body);
        read = CheckoutVoucher::readReply(reply, redemption.code);
    } catch (...) {
        readFailure = std::current_exception();
    }
    // `read` is empty exactly when the request or the reading of its reply threw, so `readFailure`
    // is set here.
    if (!read) {
        checkoutVoucherRedemptionLog(QStringLiteral("❌ Voucher %1 not read again: %2")
                                         .arg(redemption.code, exceptionText(readFailure)));
        const QString text =
            QStringLiteral("Das Guthaben des Gutscheins %1 konnte nicht gelesen werden: %2\nEs wurde nichts "
                           "eingelöst. „Erneut einlösen“ prüft es noch einmal.")
                .arg(redemption.code, CheckoutBookingCheck::reason(readFailure));
        // The read changed nothing: the next press starts where this one did.
        showOutcomeUnknown(app.messages(), text, retryAction(app, redemption));
        co_return;
    }
    // A refusal proves neither that the voucher was spent on this invoice nor that it was not: a
    // voucher used up by the lost request may be refused as well. The message therefore has no
    // retry button and sends staff to the back office.
    if (!read->applied) {
        checkoutVoucherRedemptionLog(
            QStringLiteral("Voucher %1 no longer valid: %2").arg(redemption.code, read->error));
        checkoutVoucherRedemptionStays(
            app, QStringLiteral("Der Gutschein %1 lässt sich laut Server nicht mehr einlösen: %2\nEs wurde nichts "
                                "eingelöst. Bitte im Backoffice prüfen, ob er auf Rechnung %3 über %4 eingelöst ist.")
                     .arg(redemption.code, read->error, invoice, formatCurrency(redemption.amount)));
        co_return;
    }
    const CheckoutVoucher::Applied &voucher = *read->applied;
    std::optional<double> balanceNow;
    // The full balance is what this bill could take plus what would be left after it: 20.00
    // redeemable and 30.00 remaining make 50.00. Without a remaining value there is no balance,
    // and missingCents() has to decide from `maybeSpent`.
    if (voucher.remainingValue)
        balanceNow = voucher.redeemable + *voucher.remainingValue;
    const std::optional<qint64> missing = missingCents(redemption, balanceNow);
    // Writes "?" for an unknown value, so the log tells a missing balance from a balance of 0.
    const auto known = [](auto value) { return value ? QString::number(*value) : QStringLiteral("?"); };
    checkoutVoucherRedemptionLog(QStringLiteral("Voucher %1 on invoice %2: balance before %3, now %4, missing %5 cent")
                                     .arg(redemption.code, invoice, known(redemption.balanceBefore), known(balanceNow),
                                          known(missing)));
    // Spending on a guess could charge the voucher twice, so this ends without a retry button:
    // another press would meet the same unreadable balance.
    if (!missing) {
        checkoutVoucherRedemptionStays(
            app, QStringLiteral("Ob der Gutschein %1 auf Rechnung %2 schon eingelöst wurde, lässt sich an seinem "
                                "Guthaben nicht ablesen. Es wurde nichts eingelöst: bitte im Backoffice prüfen und ihn "
                                "dort über %3 einlösen, falls das fehlt.")
                     .arg(redemption.code, invoice, formatCurrency(redemption.amount)));
        co_return;
    }
    // Tested before the waiting time, because a balance that already shows the full amount as
    // spent settles the matter at once.
    if (*missing == 0) {
        CheckoutToast::toast(app.messages(),
                             QStringLiteral("Geprüft: Der Gutschein %1 ist auf Rechnung %2 bereits über %3 eingelöst. "
                                            "Es wurde nichts mehr eingelöst.")
                                 .arg(redemption.code, invoice, formatCurrency(redemption.amount)),
                             CheckoutToast::successGreen, checkoutVoucherRedemptionToastTime);
        co_return;
    }
    const double amount = double(*missing) / 100;
    // Until this time an unchanged balance may just mean that the earlier request is still on its
    // way. Spending now could let both take effect, so the button is offered again with the same
    // redemption and the same time.
    if (redemption.spendNotBefore.isValid() && app.clock().now() < redemption.spendNotBefore) {
        checkoutVoucherRedemptionLog(
            QStringLiteral("Voucher %1: not spent yet, but a request may still land").arg(redemption.code));
        showOutcomeUnknown(
            app.messages(),
            QStringLiteral("Der Gutschein %1 ist auf Rechnung %2 noch nicht eingelöst. Der Server kann die Einlösung "
                           "aber noch verspätet buchen: bitte bis %3 Uhr warten, dann „Erneut einlösen“. Bis dahin "
                           "wird nichts eingelöst.")
                .arg(redemption.code, invoice, checkoutVoucherRedemptionTime(redemption.spendNotBefore)),
            retryAction(app, redemption));
        co_return;
    }
    // Spending part of what is missing would leave the invoice partly covered, so nothing is
    // spent: with 8.00 missing and 5.00 redeemable, staff get both amounts and settle it by hand.
    if (*missing > Money::toCents(voucher.redeemable)) {
        checkoutVoucherRedemptionStays(
            app, QStringLiteral("Der Gutschein %1 deckt nur noch %2, auf Rechnung %3 fehlen %4. Es wurde nichts "
                                "eingelöst: bitte im Backoffice klären.")
                     .arg(redemption.code, formatCurrency(voucher.redeemable), invoice, formatCurrency(amount)));
        co_return;
    }
    // Kept beyond the catch block, so that the failure is reported after the attempt has ended.
    std::exception_ptr failure;
    try {
        co_await redeem(app, redemption, amount);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        checkoutVoucherRedemptionLog(QStringLiteral("❌ Voucher redemption failed: ") + exceptionText(failure));
        // The message takes `amount`, which was tried this time, while its button starts from the
        // redemption as this failure leaves it.
        failureMessage(app, redemption, amount, failure).show(app);
        co_return;
    }
    CheckoutToast::toast(app.messages(),
                         QStringLiteral("Gutschein %1 über %2 auf Rechnung %3 eingelöst.")
                             .arg(redemption.code, formatCurrency(amount), invoice),
                         CheckoutToast::successGreen, checkoutVoucherRedemptionToastTime);
}

} // namespace CheckoutVoucherRedemption
