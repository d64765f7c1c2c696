// The voucher panel: a code checked against the bill lowers the amount due by what it covers.
#include "features/checkout/checkout_screen_state.h"

#include "core/app_services.h"
#include "core/network/api_client.h"
#include "core/utils/currency_text.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/checkout/checkout_voucher.h"

#include <QPointer>
#include <algorithm>

void CheckoutScreenState::setVoucherCodeText(const QString &text) {
    // Setting the same text again emits nothing, so a field bound in both directions does not keep
    // triggering itself.
    if (text == _voucherCodeText)
        return;
    _voucherCodeText = text;
    emit changed();
}

QVariantMap CheckoutScreenState::voucherDetails() const {
    QVariantMap details;
    details.insert(QStringLiteral("code"), _voucherCode.value_or(QStringLiteral("Gutschein")));
    details.insert(QStringLiteral("redeemable"), formatCurrency(_voucherDiscount));
    details.insert(QStringLiteral("remaining"), _voucherRemainingValue ? formatCurrency(*_voucherRemainingValue) : QString());
    QString type;
    // No type leaves the text empty, "percentage" reads "Prozent" and every other type reads
    // "Wert".
    if (_voucherType)
        type = *_voucherType == QLatin1String("percentage") ? QStringLiteral("Prozent") : QStringLiteral("Wert");
    details.insert(QStringLiteral("type"), type);
    return details;
}

// A second press while a check is waiting does nothing, because _validateVoucher() raises
// _isValidatingVoucher before its request goes out.
void CheckoutScreenState::validateVoucher() {
    if (isBound() && !_isValidatingVoucher && !paymentChoiceLocked())
        runTask(_validateVoucher(), QStringLiteral("CheckoutScreen"));
}

QCoro::Task<> CheckoutScreenState::_validateVoucher() {
    const QString typed = _voucherCodeText.trimmed();
    if (typed.isEmpty()) {
        _voucherError = CheckoutVoucher::emptyCodeText;
        emit changed();
        co_return;
    }
    // The state may be destroyed while the request is under way; this pointer then turns null, and
    // it must be tested before a member is touched after the wait.
    QPointer<CheckoutScreenState> self(this);
    AppServices &app = services();
    _isValidatingVoucher = true;
    _voucherError.reset();
    emit changed();
    // Taken once before the wait, so the total sent to the backend is the one the discount is
    // compared with below.
    const double orderTotal = _calculateTotals().grossTotal;
    // Stays empty when the request or the reading of its reply throws, which keeps a technical
    // failure apart from a refusal that carries its own reason.
    std::optional<CheckoutVoucher::Outcome> outcome;
    try {
        const HttpReply reply = co_await app.apiClient().post(QStringLiteral("/api/pos/voucher/validate"),
                                                              CheckoutVoucher::validationBody(typed, orderTotal));
        outcome = CheckoutVoucher::readReply(reply, typed);
    } catch (...) {
        Log::line(QStringLiteral("CheckoutScreen"),
                  QStringLiteral("❌ Voucher check failed: ") + exceptionText(std::current_exception()));
    }
    // `self` has to be tested first, since isShown() is itself a call on the object that may be
    // gone.
    if (!self || !isShown())
        co_return;
    _isValidatingVoucher = false;
    if (!outcome) {
        _voucherError = CheckoutVoucher::failureText;
        _voucherDiscount = 0;
    } else if (!outcome->applied) {
        _voucherError = outcome->error;
        _voucherDiscount = 0;
    } else {
        const CheckoutVoucher::Applied &applied = *outcome->applied;
        _voucherCode = applied.code;
        _voucherDiscount = applied.redeemable;
        _voucherRemainingValue = applied.remainingValue;
        _voucherType = applied.type;
        const std::optional<PaymentMethod> method = CheckoutVoucher::voucherMethod(_paymentMethods);
        // The voucher method is selected when nothing is left to pay: a bill of 20.00 with 25.00
        // redeemable gives max(0, -5) = 0, while 15.00 redeemable leaves 5.00 and the selection
        // stays. Without a matching method the selection stays too.
        if (std::max(0.0, orderTotal - applied.redeemable) == 0 && method)
            _selectedPaymentMethod = method;
    }
    emit changed();
}

void CheckoutScreenState::_clearVoucher() {
    // As in validateVoucher(), nothing changes while the payment choice is locked, so the discount
    // cannot drop out of the bill then.
    if (!isShown() || paymentChoiceLocked())
        return;
    _voucherCodeText.clear();
    _voucherError.reset();
    _voucherCode.reset();
    _voucherRemainingValue.reset();
    _voucherType.reset();
    _voucherDiscount = 0;
    _showVoucherInput = false;
    emit changed();
}
