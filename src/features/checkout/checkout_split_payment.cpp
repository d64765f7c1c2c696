// The split editor: parts of the amount due paid by different methods.
#include "features/checkout/checkout_screen_state.h"

#include "core/utils/currency_text.h"
#include "features/checkout/checkout_split_rules.h"

#include <QVariantMap>

QVariantList CheckoutScreenState::splitMethodChoices() const {
    // A card reader of that kind takes one whole payment only: no SumUp in a split.
    QVariantList choices;
    for (const PaymentMethod &method : _paymentMethods) {
        if (!method.isSumUp)
            choices.append(QVariantMap{{QStringLiteral("id"), method.id}, {QStringLiteral("name"), method.name}});
    }
    return choices;
}

double CheckoutScreenState::_calculateSplitRemaining() const {
    return CheckoutSplitRules::remaining(_calculateAmountDue(), _paymentSplits);
}

QString CheckoutScreenState::splitRestText() const { return formatCurrency(_calculateSplitRemaining()); }

// True also when the parts exceed the amount due, because the remainder stops at 0: 30.00 due with
// parts of 20.00 and 15.00 gives 0, not -5.00.
bool CheckoutScreenState::splitRestIsZero() const { return _calculateSplitRemaining() == 0; }

QString CheckoutScreenState::amountDueText() const { return formatCurrency(_calculateAmountDue()); }

void CheckoutScreenState::setSplitPaymentOn(bool on) {
    // A card already charged is booked as it was taken.
    if (on == _isSplitPayment || paymentChoiceLocked())
        return;
    QList<PaymentSplitEntry> splits;
    if (on) {
        PaymentSplitEntry first;
        // With no payment methods in the list, the first part keeps its amount but has no method
        // chosen.
        if (!_paymentMethods.isEmpty())
            first.method = _paymentMethods.first();
        first.amount = _calculateAmountDue();
        splits.append(first);
    }
    setSplitPayment(on, splits);
}

void CheckoutScreenState::addSplit() {
    if (!_isSplitPayment || paymentChoiceLocked())
        return;
    _paymentSplits.append(PaymentSplitEntry{});
    emit changed();
}

void CheckoutScreenState::removeSplit(int index) {
    // The last part can't be removed, so an editor that is on isn't emptied from here; switching
    // the mode off is what drops it.
    if (!_isSplitPayment || paymentChoiceLocked() || _paymentSplits.size() <= 1 || index < 0 ||
        index >= _paymentSplits.size())
        return;
    _paymentSplits.removeAt(index);
    emit changed();
}

void CheckoutScreenState::halfSplit(int index) {
    if (paymentChoiceLocked() || index < 0 || index >= _paymentSplits.size())
        return;
    // Half of the whole amount due, not of the rest or of the row's own amount: with 25.00 due the
    // row becomes 12.50, and a second tap gives 12.50 again.
    _paymentSplits[index].amount = CheckoutSplitRules::halfOf(_calculateAmountDue());
    emit changed();
}

void CheckoutScreenState::setSplitMethod(int index, const QString &methodId) {
    if (paymentChoiceLocked() || index < 0 || index >= _paymentSplits.size())
        return;
    for (const PaymentMethod &method : _paymentMethods) {
        // The same filter as in splitMethodChoices, repeated because the id comes from the caller.
        // An unknown or SumUp id leaves the row as it was and signals nothing.
        if (method.id == methodId && !method.isSumUp) {
            _paymentSplits[index].method = method;
            emit changed();
            return;
        }
    }
}

void CheckoutScreenState::setSplitAmountText(int index, const QString &text) {
    if (paymentChoiceLocked() || index < 0 || index >= _paymentSplits.size())
        return;
    // Text that is no number isn't refused: the part becomes 0, and the rest still open grows by
    // what it held.
    _paymentSplits[index].amount = CheckoutSplitRules::parseAmount(text);
    emit changed();
}
