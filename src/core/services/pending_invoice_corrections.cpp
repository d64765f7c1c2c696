/*
 * Keeps track of invoice corrections (cancel, restore, change of payment) from sending until their
 * outcome is known. It holds no list of its own: each query reads the shared UnsettledRequests
 * record and translates its entries, and each change is written back there. A correction begins as
 * sending, and then is either removed or kept as unsettled and read again; one that cannot be
 * checked is marked to ask first and goes away once somebody has looked. The key made of kind and
 * order id ties these steps together.
 */
#include "core/services/pending_invoice_corrections.h"

#include "core/utils/ids.h"
#include "core/utils/json_reader.h"

namespace {

// Begins every key built here and is also what the constructor filters by; the two must stay the
// same, or changes to corrections would go unnoticed.
const QString correctionKeyPrefix = QStringLiteral("invoice-correction|");

QString pendingCorrectionKindName(InvoiceCorrectionKind kind) {
    return UnsettledKinds::name(PendingInvoiceCorrections::recordKindOf(kind));
}

} // namespace

UnsettledRequest UnsettledInvoiceCorrection::toEntry() const {
    UnsettledRequest entry;
    entry.key = PendingInvoiceCorrections::keyOf(kind, orderId);
    entry.kind = PendingInvoiceCorrections::recordKindOf(kind);
    entry.state = state;
    entry.askReason = askReason;
    entry.askingSince = askingSince;
    // The entry carries branch and seat in their key form, while the details below keep them as
    // they were given, so that fromEntry() can restore the original text.
    entry.branch = Ids::branchKey(branchId);
    // Only a restore opens a table again.
    if (kind == InvoiceCorrectionKind::restore && !seatId.isEmpty())
        entry.seat = Ids::branchKey(seatId);
    entry.invoiceId = orderId;
    entry.invoiceNumber = invoiceNumber;
    entry.sentAt = sentAt;
    entry.recheckAt = recheckAt;
    entry.label = label;
    entry.waitText = waitText;
    // Texts for which the entry has no field of its own. The names must match those in fromEntry()
    // and check().
    Json details = Json::object();
    details["branchId"] = branchId.toStdString();
    details["seatId"] = seatId.toStdString();
    details["seatName"] = seatName.toStdString();
    details["paymentMethod"] = paymentMethod.toStdString();
    details["paymentMethodBefore"] = paymentMethodBefore.toStdString();
    entry.details = std::move(details);
    entry.revision = revision;
    return entry;
}

// The reverse of toEntry(). Gives nothing for an entry that is not a correction, since the record
// holds other kinds of request too.
std::optional<UnsettledInvoiceCorrection> UnsettledInvoiceCorrection::fromEntry(const UnsettledRequest &entry) {
    const std::optional<InvoiceCorrectionKind> kind = PendingInvoiceCorrections::kindOf(entry.kind);
    if (!kind)
        return std::nullopt;
    UnsettledInvoiceCorrection correction;
    correction.kind = *kind;
    correction.state = entry.state;
    correction.askReason = entry.askReason;
    correction.askingSince = entry.askingSince;
    correction.orderId = entry.invoiceId;
    correction.invoiceNumber = entry.invoiceNumber;
    correction.sentAt = entry.sentAt;
    correction.recheckAt = entry.recheckAt;
    correction.label = entry.label;
    correction.waitText = entry.waitText;
    correction.revision = entry.revision;
    correction.branchId = entry.detailText("branchId");
    correction.seatId = entry.detailText("seatId");
    correction.seatName = entry.detailText("seatName");
    correction.paymentMethod = entry.detailText("paymentMethod");
    correction.paymentMethodBefore = entry.detailText("paymentMethodBefore");
    // The branch as its key, should the details lack it: the order list takes both forms.
    if (correction.branchId.isEmpty())
        correction.branchId = entry.branch;
    return correction;
}

// Reads the details only for the checks the reader makes on them; the values are discarded.
void UnsettledInvoiceCorrection::check(const UnsettledRequest &entry) {
    const JsonReader reader(entry.details, QStringLiteral("invoice correction"));
    for (const char *name : {"branchId", "seatId", "seatName", "paymentMethod", "paymentMethodBefore"})
        reader.optionalString(QString::fromLatin1(name));
}

PendingInvoiceCorrections::PendingInvoiceCorrections(UnsettledRequests &record, QObject *parent)
    : QObject(parent), _record(record) {
    // The record is shared, so changes under other keys are ignored. The signal carries no key:
    // listeners have to query again.
    connect(&_record, &UnsettledRequests::changed, this, [this](const QString &key) {
        if (key.startsWith(correctionKeyPrefix))
            emit changed();
    });
}

// One entry per kind and order: for order "17" the key ends in "|17", and a second cancel of it
// would have the same key as the first, while a restore has another.
QString PendingInvoiceCorrections::keyOf(InvoiceCorrectionKind kind, const QString &orderId) {
    return correctionKeyPrefix + pendingCorrectionKindName(kind) + QLatin1Char('|') + orderId;
}

UnsettledKind PendingInvoiceCorrections::recordKindOf(InvoiceCorrectionKind kind) {
    // Without a default, a compiler can warn when a new kind is missing here. The return after the
    // switch only serves a value outside the enum.
    switch (kind) {
    case InvoiceCorrectionKind::cancel:
        return UnsettledKind::cancel;
    case InvoiceCorrectionKind::restore:
        return UnsettledKind::restore;
    case InvoiceCorrectionKind::changePayment:
        return UnsettledKind::changePayment;
    }
    return UnsettledKind::cancel;
}

std::optional<InvoiceCorrectionKind> PendingInvoiceCorrections::kindOf(UnsettledKind kind) {
    switch (kind) {
    case UnsettledKind::cancel:
        return InvoiceCorrectionKind::cancel;
    case UnsettledKind::restore:
        return InvoiceCorrectionKind::restore;
    case UnsettledKind::changePayment:
        return InvoiceCorrectionKind::changePayment;
    default:
        return std::nullopt;
    }
}

// May return several corrections, as each kind has its own entry for the invoice.
QList<UnsettledInvoiceCorrection> PendingInvoiceCorrections::ofInvoice(const QString &orderId) const {
    QList<UnsettledInvoiceCorrection> found;
    const QList<UnsettledRequest> entries = _record.entries([&orderId](const UnsettledRequest &entry) {
        return UnsettledKinds::isCorrection(entry.kind) && entry.invoiceId == orderId;
    });
    for (const UnsettledRequest &entry : entries) {
        if (std::optional<UnsettledInvoiceCorrection> correction = UnsettledInvoiceCorrection::fromEntry(entry))
            found.append(std::move(*correction));
    }
    return found;
}

// Refuses while the invoice has a correction that holds it, whatever its kind: a cancel on its way
// also blocks a change of payment. Only started means that the entry is in the record, so the
// caller should send nothing on any other result.
PendingInvoiceCorrections::Begin PendingInvoiceCorrections::begin(const UnsettledInvoiceCorrection &correction) {
    if (holding(correction.orderId))
        return Begin::held;
    if (askingFirst(correction.orderId))
        return Begin::askingFirst;
    UnsettledInvoiceCorrection sending = correction;
    // The caller's state and reason are overridden, so a copy of an older correction can be passed
    // in to start again.
    sending.state = UnsettledRequest::State::sending;
    sending.askReason = UnsettledRequest::AskReason::none;
    return _record.write(sending.toEntry()) ? Begin::started : Begin::notWritten;
}

// Removes the entry without emitting settled(), unlike settle(). False means there was nothing to
// remove.
bool PendingInvoiceCorrections::end(InvoiceCorrectionKind kind, const QString &orderId) {
    const QString key = keyOf(kind, orderId);
    if (!_record.find(key))
        return false;
    _record.settle(key);
    return true;
}

bool PendingInvoiceCorrections::isRunning(InvoiceCorrectionKind kind, const QString &orderId) const {
    const std::optional<UnsettledInvoiceCorrection> correction = find(kind, orderId);
    return correction && correction->state == UnsettledRequest::State::sending;
}

// Turns a correction on its way into one whose outcome is open, and has it read again through the
// recheck. An entry that is gone or no longer holds the invoice is not brought back: that returns
// false.
bool PendingInvoiceCorrections::keepUnsettled(const UnsettledInvoiceCorrection &correction,
                                              UnsettledRequests::Recheck recheck) {
    const QString key = keyOf(correction.kind, correction.orderId);
    const std::optional<UnsettledRequest> sent = _record.find(key);
    if (!sent || !sent->holds())
        return false;
    UnsettledInvoiceCorrection waiting = correction;
    waiting.state = UnsettledRequest::State::unsettled;
    UnsettledRequest entry = waiting.toEntry();
    // The correction has no field for the server, so toEntry() cannot fill it; it is carried over
    // from the entry that was sent.
    entry.server = sent->server;
    // Should the file refuse the write, the entry holds on as on its way, on disk too: it is read
    // again all the same, now and after a restart.
    _record.write(entry);
    _record.rereadAt(key, std::move(recheck));
    return true;
}

// Gives nothing for a correction that is still sending or waits to be asked about, even though
// find() would return it.
std::optional<UnsettledInvoiceCorrection> PendingInvoiceCorrections::unsettled(InvoiceCorrectionKind kind,
                                                                               const QString &orderId) const {
    std::optional<UnsettledInvoiceCorrection> correction = find(kind, orderId);
    if (correction && correction->state == UnsettledRequest::State::unsettled)
        return correction;
    return std::nullopt;
}

std::optional<UnsettledInvoiceCorrection> PendingInvoiceCorrections::find(InvoiceCorrectionKind kind,
                                                                          const QString &orderId) const {
    const std::optional<UnsettledRequest> entry = _record.find(keyOf(kind, orderId));
    return entry ? UnsettledInvoiceCorrection::fromEntry(*entry) : std::nullopt;
}

// Asks by order id alone, so the answer covers every kind of correction and not just the one about
// to be made.
std::optional<UnsettledInvoiceCorrection> PendingInvoiceCorrections::holding(const QString &orderId) const {
    const std::optional<UnsettledRequest> entry = _record.invoiceHold(orderId);
    return entry ? UnsettledInvoiceCorrection::fromEntry(*entry) : std::nullopt;
}

std::optional<UnsettledInvoiceCorrection> PendingInvoiceCorrections::askingFirst(const QString &orderId) const {
    for (const UnsettledInvoiceCorrection &correction : ofInvoice(orderId)) {
        if (correction.state == UnsettledRequest::State::askFirst)
            return correction;
    }
    return std::nullopt;
}

// Closes a correction whose outcome is known, with landed telling listeners whether it took
// effect. An entry that is already gone counts as done and emits nothing, so a repeated call does
// not announce the outcome twice.
bool PendingInvoiceCorrections::settle(InvoiceCorrectionKind kind, const QString &orderId, bool landed) {
    const QString key = keyOf(kind, orderId);
    if (!_record.find(key))
        return true;
    // On a refusal by the record no signal goes out, and false tells the caller that the
    // correction is not settled.
    if (!_record.settle(key))
        return false;
    emit settled(kind, orderId, landed);
    return true;
}

bool PendingInvoiceCorrections::askFirst(InvoiceCorrectionKind kind, const QString &orderId) {
    return _record.askFirst(keyOf(kind, orderId), UnsettledRequest::AskReason::uncheckable);
}

// Removes an entry after somebody has looked at it, but only if it is still the one they saw. If
// they were shown revision 3 and the record now holds 4, or the state has changed, it stays and
// the result is false.
bool PendingInvoiceCorrections::checked(const UnsettledInvoiceCorrection &asked) {
    const QString key = keyOf(asked.kind, asked.orderId);
    const std::optional<UnsettledRequest> now = _record.find(key);
    if (!now || now->state != UnsettledRequest::State::askFirst || now->revision != asked.revision)
        return false;
    return _record.settle(key);
}
