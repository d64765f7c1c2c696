/*
 * Deals with entries the record could not take as they were. write() puts the entry as it was read
 * into a file of its own beside the record, and standInOf() builds a replacement that asks first
 * at the same place and carries that file's name, so the file comes first. labelOf() and message()
 * make the German text that tells of it. Nothing here changes the record: each method hands its
 * result back to the caller.
 */
#include "core/services/unsettled_kept_aside.h"

#include "core/utils/private_file.h"

#include <QFileInfo>

namespace {

// A text field of an entry the record could not read as a whole: empty unless it is a text.
QString keptAsideText(const Json &asRead, const char *name) { return UnsettledEntries::textIn(asRead, name); }

// The fields a place asks by, read one by one from an entry the record could not read as a whole.
std::optional<UnsettledRequest> keptAsideLenientEntry(const Json &asRead, const QDateTime &now) {
    const std::optional<UnsettledKind> kind = UnsettledKinds::fromName(keptAsideText(asRead, "kind"));
    UnsettledRequest entry;
    entry.key = keptAsideText(asRead, "key");
    entry.server = keptAsideText(asRead, "server");
    // Kind, key and server are the least an entry needs; the other fields may stay empty, and
    // keptAsidePlaceReadable() judges later which of them matter for the kind.
    if (!kind || entry.key.isEmpty() || entry.server.isEmpty())
        return std::nullopt;
    entry.kind = *kind;
    entry.branch = keptAsideText(asRead, "branch");
    entry.seat = keptAsideText(asRead, "seat");
    entry.cartId = keptAsideText(asRead, "cartId");
    entry.invoiceId = keptAsideText(asRead, "invoiceId");
    entry.invoiceNumber = keptAsideText(asRead, "invoiceNumber");
    entry.staffId = keptAsideText(asRead, "staffId");
    entry.label = keptAsideText(asRead, "label");
    // A missing or malformed text gives an invalid time, which is replaced by now below.
    entry.sentAt = QDateTime::fromString(keptAsideText(asRead, "sentAt"), Qt::ISODateWithMs);
    entry.recheckAt = QDateTime::fromString(keptAsideText(asRead, "recheckAt"), Qt::ISODateWithMs);
    // Read back at the next start, which needs both times.
    if (!entry.sentAt.isValid())
        entry.sentAt = now;
    if (!entry.recheckAt.isValid())
        entry.recheckAt = now;
    return entry;
}

// Where a request of the kind asks first: the table, the invoice, or the branch's form.
bool keptAsidePlaceReadable(const UnsettledRequest &entry) {
    // A payment with a branch but no seat fails here, while a cancel needs only its invoice and
    // passes without a branch. There is no default, so a compiler that checks enum switches can
    // point out a kind not yet handled.
    switch (entry.kind) {
    case UnsettledKind::payment:
    case UnsettledKind::splitPart:
    case UnsettledKind::move:
    case UnsettledKind::specialBooking:
        return !entry.branch.isEmpty() && !entry.seat.isEmpty();
    case UnsettledKind::cancel:
    case UnsettledKind::restore:
    case UnsettledKind::changePayment:
        return !entry.invoiceId.isEmpty();
    case UnsettledKind::dayClosing:
    case UnsettledKind::shiftClosure:
    case UnsettledKind::voucherSale:
    case UnsettledKind::expense:
        return !entry.branch.isEmpty();
    }
    return false;
}

} // namespace

QString UnsettledKeptAside::write(const QString &recordFile, const Unfit &unfit, const QDateTime &now,
                                  const QString &component) {
    const QFileInfo record(recordFile);
    // A record named open.json, set aside at 14:30:05 local time, gives open.kept-aside-, the day,
    // then -143005-.
    const QString stem = record.completeBaseName() + QStringLiteral(".kept-aside-") +
                         now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('-');
    // Entries set aside in the same second share the stem, and the number tells them apart. The
    // lambda holds stem by reference, so it may be used only during this call.
    return PrivateFile::writeNew(
        record.absolutePath(), [&stem](int n) { return stem + QString::number(n) + QStringLiteral(".json"); },
        JsonText::dump(unfit.asRead), component);
}

std::optional<UnsettledRequest> UnsettledKeptAside::standInOf(const Unfit &unfit, const QString &keptAs,
                                                              const QDateTime &now) {
    // An entry that was read whole is preferred over the field-by-field reading, but it must pass
    // the same place check.
    std::optional<UnsettledRequest> entry = unfit.entry ? unfit.entry : keptAsideLenientEntry(unfit.asRead, now);
    if (!entry || !keptAsidePlaceReadable(*entry))
        return std::nullopt;
    entry->state = UnsettledRequest::State::askFirst;
    entry->askReason = UnsettledRequest::AskReason::uncheckable;
    // Since it was kept aside: a time the entry held for another reason is not what it asks for now.
    entry->askingSince = now;
    entry->details = Json::object();
    entry->details["keptAside"] = QFileInfo(keptAs).fileName().toStdString();
    return entry;
}

QString UnsettledKeptAside::labelOf(const Unfit &unfit) {
    // A label that is missing, empty or not a text ends in the placeholder, so the message never
    // lists a blank.
    const QString label = unfit.entry ? unfit.entry->label : keptAsideText(unfit.asRead, "label");
    return label.isEmpty() ? QStringLiteral("ein Eintrag ohne Bezeichnung") : label;
}

QString UnsettledKeptAside::message(const QStringList &labels, const QStringList &asking) {
    const bool one = labels.size() == 1;
    // The count fills %1 first and the joined labels fill %2 last, so a label that contains "%1"
    // itself is not filled in.
    QString text = one ? QStringLiteral("Ein Eintrag der Liste ungeklärter Buchungen war beschädigt und wurde "
                                        "beiseitegelegt: %1.")
                             .arg(labels.constFirst())
                       : QStringLiteral("%1 Einträge der Liste ungeklärter Buchungen waren beschädigt und wurden "
                                        "beiseitegelegt: %2.")
                             .arg(labels.size())
                             .arg(labels.join(QStringLiteral(", ")));
    text += one ? QStringLiteral(" Ob die Anfrage ausgeführt wurde, ist unbekannt – bitte prüfen.")
                : QStringLiteral(" Ob die Anfragen ausgeführt wurden, ist unbekannt – bitte prüfen.");
    // With three labels, three asking give the general sentence, one asking is listed by its
    // label, and none adds nothing.
    if (asking.size() == labels.size())
        text += one ? QStringLiteral(" Vor der nächsten Buchung an dieser Stelle fragt die Kasse „Zuerst prüfen“.")
                    : QStringLiteral(" Vor der nächsten Buchung an diesen Stellen fragt die Kasse „Zuerst prüfen“.");
    else if (!asking.isEmpty())
        text += QStringLiteral(" Vor der nächsten Buchung fragt die Kasse „Zuerst prüfen“ bei: %1.")
                    .arg(asking.join(QStringLiteral(", ")));
    return text;
}
