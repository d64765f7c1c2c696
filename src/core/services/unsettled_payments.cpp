#include "core/services/unsettled_payments.h"

#include "core/utils/ids.h"

QString UnsettledPayments::keyOf(const QString &branch, const QString &seat) {
    return Ids::branchKey(branch) + QLatin1Char('/') + Ids::branchKey(seat);
}

bool UnsettledPayments::isUnsettled(const QString &branch, const QString &seat) const {
    return _unsettled.contains(keyOf(branch, seat));
}

void UnsettledPayments::markUnsettled(const QString &branch, const QString &seat) {
    const QString key = keyOf(branch, seat);
    if (_unsettled.contains(key))
        return;
    _unsettled.insert(key);
    emit seatChanged(key);
}

void UnsettledPayments::markSettled(const QString &branch, const QString &seat) {
    const QString key = keyOf(branch, seat);
    if (_unsettled.remove(key) > 0)
        emit seatChanged(key);
}

bool UnsettledPayments::checkCartGone(const QString &branch, const QString &seat) {
    return _cartGoneCheck && _cartGoneCheck(branch, seat);
}
