#pragma once

#include "core/services/pending_invoice_corrections.h"
#include "core/services/unsettled_requests.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

class AppServices;

// A correction of an invoice (cancel, restore, change of payment) whose reply did not prove
// whether the backend acted on it. The backend may still act on a request it holds, so no
// correction of that invoice is sent until the re-read time (RecheckTimers::recheckAt with the
// client's silence limit); then the till reads the branch's order list itself and tells the
// outcome in one message that stays until "OK". Only an outcome that shows the correction did not
// land lets the invoice be corrected again; one that cannot be told makes the next correction ask
// "Zuerst prüfen". The correction is kept in the record of unsettled requests, so this runs beyond
// the order history and after a restart of the till alike: staff may be anywhere by then.
namespace OrdersCorrectionCheck {

// The correction an action of the detail names ("cancel", "restore", "changePayment").
std::optional<InvoiceCorrectionKind> kindOf(const QString &action);

// The topic of the one message about a correction: its unknown outcome, a tap's wait and the
// outcome each take the place of the word before (the record's key of the correction, so that
// the record's own word on it, "konnte nicht geprüft werden", takes that place too).
QString topicOf(InvoiceCorrectionKind kind, const QString &orderId);

// Keeps the correction as unsettled and has the record read it again at its re-read time. False
// when it ended meanwhile (a change of server): nothing more is said about it.
bool keep(AppServices &app, const UnsettledInvoiceCorrection &correction);

// What the record runs for a correction it keeps, at its re-read time and after a restart.
UnsettledRequests::RereadOf rereadOf(AppServices &app);
// What the road reads of its entries, for the record's check when it is read at start.
UnsettledRequests::EntryRules entryRules(AppServices &app);

// At start-up, before the roads are set: a correction the record keeps as on its way was sent by
// a till that stopped before its reply came; it waits for its re-read like one whose reply proved
// nothing, and says so.
void takeOverAfterStart(AppServices &app);

// A tap on a correction of an invoice that one holds: nothing is sent. While it is on its way its
// wait is told; once its reply proved nothing the list is read, which settles it when it shows
// the correction landed and otherwise says until when to wait.
QCoro::Task<> tapped(AppServices &app, QString orderId);

// A correction that could not start on a held invoice (the hold came meanwhile) says why.
void tellRefused(AppServices &app, const UnsettledInvoiceCorrection &correction, PendingInvoiceCorrections::Begin why);

} // namespace OrdersCorrectionCheck
