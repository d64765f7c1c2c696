/*
 * Picks the title, text, icon, colour and retry flag for a failure by testing its dynamic type in
 * a fixed order. The exception_ptr overload rethrows to reach the object and hands standard
 * exceptions to the other overload. That one sends request failures to forRequestFailure, and from
 * there bad responses to forStatus; socket failures get a fixed text, and the rest go to
 * unexpected() with the best text found. No state is kept here, and only showErrorSnackBar has an
 * effect, on the MessageCenter it is given.
 */
#include "core/error/error_handler.h"

#include "core/error/failure_reason.h"
#include "core/error/message_center.h"
#include "core/network/request_failure.h"
#include "core/utils/exception_text.h"

namespace {

ErrorInfo info(const QString &title, const QString &message, const QString &icon, const QColor &color,
               bool retryable) {
    return ErrorInfo{title, message, icon, color, retryable};
}

ErrorInfo forStatus(std::optional<int> status) {
    using namespace ErrorColors;
    // A missing status becomes -1, which matches no case, so it shares the general text with
    // unlisted codes: 418 reads "(Code: 418)", no status reads "(Code: null)".
    switch (status.value_or(-1)) {
    case 400:
        return info(QStringLiteral("Ungültige Anfrage"), QStringLiteral("Die gesendeten Daten sind ungültig."),
                    QStringLiteral("warning_amber"), orange, false);
    case 401:
        return info(QStringLiteral("Nicht autorisiert"), QStringLiteral("Bitte melden Sie sich erneut an."),
                    QStringLiteral("lock_outline"), red, false);
    case 403:
        return info(QStringLiteral("Zugriff verweigert"),
                    QStringLiteral("Sie haben keine Berechtigung für diese Aktion."), QStringLiteral("block"),
                    red, false);
    case 404:
        return info(QStringLiteral("Server nicht kompatibel"),
                    QStringLiteral("Die Anfrage wurde nicht gefunden. Bitte prüfen Sie die Serveradresse "
                                   "oder ob der Server diese Funktion unterstützt."),
                    QStringLiteral("search_off"), orange, false);
    // Of the listed codes only these are retryable, so MessageCenter closes their message after 5
    // seconds, while the other listed ones stay until closed. An unlisted code such as 504 takes
    // the general text below, which is retryable too.
    case 500:
    case 502:
    case 503:
        return info(QStringLiteral("Serverfehler"),
                    QStringLiteral("Der Server hat einen Fehler. Bitte versuchen Sie es später erneut."),
                    QStringLiteral("cloud_off"), red, true);
    default:
        break;
    }
    const QString code = status ? QString::number(*status) : QStringLiteral("null");
    return info(QStringLiteral("Fehler"), QStringLiteral("Ein Fehler ist aufgetreten (Code: %1).").arg(code),
                QStringLiteral("error_outline"), red, true);
}

ErrorInfo forRequestFailure(const RequestFailure &failure) {
    using namespace ErrorColors;
    switch (failure.kind()) {
    case RequestFailureKind::ConnectionTimeout:
    case RequestFailureKind::SendTimeout:
    case RequestFailureKind::ReceiveTimeout:
        return info(QStringLiteral("Zeitüberschreitung"),
                    QStringLiteral("Die Anfrage hat zu lange gedauert. Bitte versuchen Sie es erneut."),
                    QStringLiteral("timer_off"), orange, true);
    case RequestFailureKind::BadResponse:
        return forStatus(failure.statusCode());
    case RequestFailureKind::Cancelled:
        return info(QStringLiteral("Abgebrochen"), QStringLiteral("Die Anfrage wurde abgebrochen."),
                    QStringLiteral("cancel_outlined"), grey, true);
    case RequestFailureKind::ConnectionError:
        return info(QStringLiteral("Verbindungsfehler"),
                    QStringLiteral("Keine Verbindung zum Server möglich. Bitte überprüfen Sie Ihre "
                                   "Internetverbindung."),
                    QStringLiteral("cloud_off"), orange, true);
    // Both leave the switch, because the kind alone does not settle the text: the check for an
    // underlying socket failure below chooses between the two that remain.
    case RequestFailureKind::BadCertificate:
    case RequestFailureKind::Other:
        break;
    }
    if (failure.underlyingIsSocketFailure())
        return info(QStringLiteral("Keine Internetverbindung"),
                    QStringLiteral("Bitte überprüfen Sie Ihre Netzwerkverbindung."), QStringLiteral("wifi_off"),
                    orange, true);
    return info(QStringLiteral("Verbindungsfehler"), QStringLiteral("Keine Verbindung zum Server möglich."),
                QStringLiteral("cloud_off"), orange, true);
}

ErrorInfo forSocketFailure() {
    return info(QStringLiteral("Keine Internetverbindung"),
                QStringLiteral("Bitte überprüfen Sie Ihre Netzwerkverbindung und versuchen Sie es erneut."),
                QStringLiteral("wifi_off"), ErrorColors::orange, true);
}

ErrorInfo unexpected(const QString &text) {
    return info(QStringLiteral("Unerwarteter Fehler"), text, QStringLiteral("error_outline"), ErrorColors::red,
                true);
}

} // namespace

namespace ErrorHandler {

ErrorInfo handleError(const std::exception &failure) {
    if (const auto *request = dynamic_cast<const RequestFailure *>(&failure))
        return forRequestFailure(*request);
    if (dynamic_cast<const SocketFailure *>(&failure))
        return forSocketFailure();
    // Asked before the AppError test, so that a failure which is both shows its German reason and
    // not its own technical message. An empty reason means there is none, and the search goes on.
    if (QString reason = failureReason(failure); !reason.isEmpty())
        return unexpected(reason);
    if (const auto *own = dynamic_cast<const AppError *>(&failure))
        return unexpected(own->message());
    return unexpected(exceptionText(failure));
}

ErrorInfo handleError(const std::exception_ptr &failure) {
    // std::rethrow_exception must not be given a null pointer, so a missing failure yields the
    // general title with an empty message.
    if (!failure)
        return unexpected(QString());
    try {
        // Rethrowing gives access to the object behind the pointer. Catching it by reference keeps
        // its dynamic type, which the dynamic_casts in the other overload depend on; catching by
        // value would slice it.
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return handleError(e);
    } catch (...) {
        // What was thrown does not derive from std::exception, an int for example, so there is
        // nothing to cast and the text is taken from the pointer itself.
        return unexpected(exceptionText(failure));
    }
}

void showErrorSnackBar(MessageCenter &messages, const std::exception_ptr &failure) {
    messages.showErrorSnackBar(handleError(failure));
}

} // namespace ErrorHandler
