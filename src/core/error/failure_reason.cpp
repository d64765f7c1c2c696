/*
 * Chooses a German sentence for read errors and redirects and returns an empty string for the
 * rest, which ErrorHandler::handleError takes as the sign to use another text. A JsonReadError is
 * decided first, by its problem and then by the record and key it names. For other failures a
 * status is looked for, and only a redirect status yields a sentence.
 */
#include "core/error/failure_reason.h"

#include "core/network/request_failure.h"
#include "core/utils/json_reader.h"

#include <QHash>

namespace {

// The records staff know by name, as a sentence's subject; a record not named here is told as
// "the server's reply".
QString failureReasonSubject(const QString &record) {
    static const QHash<QString, QString> subjects{
        {QStringLiteral("Cart"), QStringLiteral("Der Warenkorb")},
        {QStringLiteral("CartItem"), QStringLiteral("Eine Position des Warenkorbs")},
        {QStringLiteral("Product"), QStringLiteral("Ein Produkt des Katalogs")},
        {QStringLiteral("Category"), QStringLiteral("Eine Kategorie des Katalogs")},
        {QStringLiteral("Side"), QStringLiteral("Eine Beilage des Katalogs")},
        {QStringLiteral("Seat"), QStringLiteral("Ein Tisch des Tischplans")},
        {QStringLiteral("Section"), QStringLiteral("Ein Bereich des Tischplans")},
        {QStringLiteral("Order"), QStringLiteral("Eine Rechnung")},
        {QStringLiteral("OrderItem"), QStringLiteral("Eine Position einer Rechnung")},
        {QStringLiteral("PaymentMethod"), QStringLiteral("Eine Zahlungsart")},
        {QStringLiteral("StaffMember"), QStringLiteral("Ein Mitarbeiter")},
    };
    // An unknown record gives an empty string, which failureReasonOfRead tests for before it
    // builds a sentence around the subject.
    return subjects.value(record);
}

QString failureReasonOfRead(const JsonReadError &read) {
    using Problem = JsonReadError::Problem;
    switch (read.problem()) {
    case Problem::unreadable:
        return QStringLiteral("Die Antwort des Servers ist unlesbar.");
    case Problem::tooDeep:
        return QStringLiteral("Die Antwort des Servers ist zu tief verschachtelt.");
    case Problem::tooLarge:
        return QStringLiteral("Die Antwort des Servers ist zu groß.");
    // Only these two problems concern a particular record, so they go on to the sentences built
    // from its subject below.
    case Problem::missing:
    case Problem::wrongValue:
        break;
    }
    const QString subject = failureReasonSubject(read.record());
    const bool missing = read.problem() == Problem::missing;
    if (subject.isEmpty())
        return missing ? QStringLiteral("Die Antwort des Servers ist unvollständig.")
                       : QStringLiteral("Die Antwort des Servers enthält einen ungültigen Wert.");
    if (!missing)
        return subject + QStringLiteral(" enthält einen ungültigen Wert.");
    // A missing name gets its own wording: a Product without "name" reads "Ein Produkt des
    // Katalogs hat keinen Namen.", and one without some other key reads "Ein Produkt des Katalogs
    // ist unvollständig."
    if (read.key() == QLatin1String("name") || read.key() == QLatin1String("productName"))
        return subject + QStringLiteral(" hat keinen Namen.");
    return subject + QStringLiteral(" ist unvollständig.");
}

std::optional<int> failureReasonStatus(const std::exception &failure) {
    // The status counts only for a bad response; any other kind gives nullopt, so a timeout is not
    // told as a redirect.
    if (const auto *request = dynamic_cast<const RequestFailure *>(&failure))
        return request->kind() == RequestFailureKind::BadResponse ? request->statusCode() : std::nullopt;
    if (const auto *service = dynamic_cast<const ServiceError *>(&failure))
        return service->replyStatus();
    return std::nullopt;
}

} // namespace

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString failureReason(const std::exception &failure, const QString &notDone) {
    if (const auto *read = dynamic_cast<const JsonReadError *>(&failure))
        return failureReasonOfRead(*read);
    // The clause is joined with "; " and followed by a full stop, so callers pass `notDone`
    // without one. When it is empty the separator goes too, and the sentence ends after
    // "umgeleitet".
    if (const std::optional<int> status = failureReasonStatus(failure); status && isRedirectStatus(*status))
        return QStringLiteral("Der Server hat die Anfrage an eine andere Adresse umgeleitet") +
               (notDone.isEmpty() ? QString() : QStringLiteral("; ") + notDone) +
               QStringLiteral(". Bitte die Serveradresse prüfen.");
    return {};
}
