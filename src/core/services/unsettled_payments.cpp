/*
 * Answers whether a seat has a checkout still in doubt by looking up its key in the record of
 * unsettled requests; it keeps no entries of its own. `follow` has to run first, since until then
 * a seat reads as free.
 */
#include "core/services/unsettled_payments.h"

#include "core/services/unsettled_requests.h"
#include "core/utils/ids.h"

namespace {

const QString unsettledPaymentsPaymentKeyPrefix = QStringLiteral("checkout|");

bool unsettledPaymentsIsPayment(const UnsettledRequest &entry) {
    return entry.kind == UnsettledKind::payment || entry.kind == UnsettledKind::splitPart;
}

} // namespace

QString UnsettledPayments::recordKeyOf(const QString &branch, const QString &seat) {
    return unsettledPaymentsPaymentKeyPrefix + Ids::branchKey(branch) + QLatin1Char('|') + Ids::branchKey(seat);
}

void UnsettledPayments::follow(UnsettledRequests &record) { _record = &record; }

bool UnsettledPayments::isUnsettled(const QString &branch, const QString &seat) const {
    if (!_record)
        return false;
    const std::optional<UnsettledRequest> entry = _record->find(recordKeyOf(branch, seat));
    // An entry that has gone over to asking first no longer holds, so its seat takes changes
    // again.
    return entry && entry->holds() && unsettledPaymentsIsPayment(*entry);
}

bool UnsettledPayments::checkCartGone(const QString &branch, const QString &seat) {
    return _cartGoneCheck && _cartGoneCheck(branch, seat);
}
