#include "core/services/pending_invoice_corrections.h"

#include "core/utils/recheck_timers.h"

QString PendingInvoiceCorrections::keyOf(InvoiceCorrectionKind kind, const QString &orderId) {
    switch (kind) {
    case InvoiceCorrectionKind::cancel:
        return QStringLiteral("cancel|") + orderId;
    case InvoiceCorrectionKind::restore:
        return QStringLiteral("restore|") + orderId;
    case InvoiceCorrectionKind::changePayment:
        return QStringLiteral("change-payment|") + orderId;
    }
    return orderId;
}

bool PendingInvoiceCorrections::begin(InvoiceCorrectionKind kind, const QString &orderId) {
    const QString key = keyOf(kind, orderId);
    if (_running.contains(key) || _unsettled.contains(key))
        return false;
    _running.insert(key);
    emit changed();
    return true;
}

void PendingInvoiceCorrections::end(InvoiceCorrectionKind kind, const QString &orderId) {
    if (_running.remove(keyOf(kind, orderId)))
        emit changed();
}

bool PendingInvoiceCorrections::isRunning(InvoiceCorrectionKind kind, const QString &orderId) const {
    return _running.contains(keyOf(kind, orderId));
}

void PendingInvoiceCorrections::keepUnsettled(const UnsettledInvoiceCorrection &correction,
                                              std::function<void()> recheck) {
    const QString key = keyOf(correction.kind, correction.orderId);
    _running.remove(key);
    _unsettled.insert(key, correction);
    _rechecks.schedule(recheckKeyOf(key), correction.recheckAt, std::move(recheck));
    emit changed();
}

std::optional<UnsettledInvoiceCorrection> PendingInvoiceCorrections::unsettled(InvoiceCorrectionKind kind,
                                                                               const QString &orderId) const {
    const auto it = _unsettled.constFind(keyOf(kind, orderId));
    return it == _unsettled.cend() ? std::nullopt : std::optional(*it);
}

void PendingInvoiceCorrections::recheckAgainAt(InvoiceCorrectionKind kind, const QString &orderId,
                                               const QDateTime &at, std::function<void()> recheck) {
    const QString key = keyOf(kind, orderId);
    if (_unsettled.contains(key))
        _rechecks.schedule(recheckKeyOf(key), at, std::move(recheck));
}

void PendingInvoiceCorrections::settle(InvoiceCorrectionKind kind, const QString &orderId, bool landed) {
    const QString key = keyOf(kind, orderId);
    if (_unsettled.remove(key) == 0)
        return;
    _rechecks.cancel(recheckKeyOf(key));
    emit changed();
    emit settled(kind, orderId, landed);
}
