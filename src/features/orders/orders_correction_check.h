#pragma once

#include "core/services/pending_invoice_corrections.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

class AppServices;

// A correction of an invoice (cancel, restore, change of payment) whose reply did not prove
// whether the backend acted on it. The backend may still act on a request it holds, so the same
// correction of that invoice is not sent again until the re-read time (RecheckTimers::recheckAt
// with the client's silence limit); then the till reads the branch's order list itself and tells
// the outcome in one message that stays until "OK". Only an outcome that shows the correction did
// not land lets its button send again. It runs beyond the order history: staff may be anywhere by
// then.
namespace OrdersCorrectionCheck {

// The correction an action of the detail names ("cancel", "restore", "changePayment").
std::optional<InvoiceCorrectionKind> kindOf(const QString &action);

// The topic of the one message about a correction: its unknown outcome, a tap's wait and the
// outcome each take the place of the word before.
QString topicOf(InvoiceCorrectionKind kind, const QString &orderId);

// "14:02:05"
QString clockText(const QDateTime &at);

// Keeps the correction as unsettled and has it read again at its re-read time.
void keep(AppServices &app, const UnsettledInvoiceCorrection &correction);

// Reads the branch's order list and settles the correction when the list tells: landed at once,
// not landed (or not to be found) only from the re-read time on. A tap before then (`tapped`)
// sends nothing and says until when to wait. A read that fails keeps the correction waiting; the
// re-read is tried again after PendingInvoiceCorrections::retryDelay.
QCoro::Task<> check(AppServices &app, InvoiceCorrectionKind kind, QString orderId, bool tapped);

} // namespace OrdersCorrectionCheck
