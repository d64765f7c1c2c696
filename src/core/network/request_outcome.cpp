/*
 * Judges from a caught error whether the backend may have acted, and extracts the backend's own
 * message from a reply or an error. Stored exceptions are rethrown so that the order of the catch
 * clauses sorts them, and an unforeseen type counts as an unknown outcome.
 */
#include "core/network/request_outcome.h"

#include "core/network/request_failure.h"

namespace {

// The request never left this machine: nothing can have happened on the backend.
bool requestNeverWentOut(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::ConnectionRefusedError ||
           error == QNetworkReply::HostNotFoundError ||
           error == QNetworkReply::SslHandshakeFailedError;
}

} // namespace

bool outcomeUnknown(const std::exception_ptr &error) {
    if (!error)
        return false;
    try {
        // OutcomeUnknownError derives from ServiceError, so its handler has to come first;
        // otherwise it would count as a certain failure.
        std::rethrow_exception(error);
    } catch (const OutcomeUnknownError &) {
        return true;
    } catch (const RequestFailure &failure) {
        // A status decides alone, whatever the underlying error: 404 gives false, 503 gives true,
        // and so does a 200 whose reply still ended in a failure.
        if (const auto status = failure.statusCode())
            return *status >= 500 || (*status >= 200 && *status <= 299);
        if (failure.kind() == RequestFailureKind::BadCertificate)
            return false;
        return !(failure.underlying() && requestNeverWentOut(*failure.underlying()));
    } catch (const SocketFailure &failure) {
        return !requestNeverWentOut(failure.code());
    } catch (const TimeoutError &) {
        return true;
    } catch (const ServiceError &) {
        return false;
    } catch (...) {
        // A reply that could not be read, or anything unforeseen: the backend may have acted.
        return true;
    }
}

QString backendMessage(const HttpReply &reply) {
    Json data = reply.data;
    // Null can mean the body was left undecoded, a string that it was kept as text; either way the
    // raw body may still hold JSON.
    if (data.is_null() || data.is_string())
        data = JsonText::tryParse(reply.body);
    if (!data.is_object())
        return {};
    for (const char *key : {"error", "message"}) {
        const auto it = data.find(key);
        if (it != data.end() && it->is_string()) {
            // A blank "error" does not end the search: with "message" set to "Full", the result is
            // "Full".
            const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return {};
}

QString backendMessage(const std::exception_ptr &error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const OutcomeUnknownError &unknown) {
        return unknown.backendText();
    } catch (const RequestFailure &failure) {
        return failure.reply() ? backendMessage(*failure.reply()) : QString();
    } catch (...) {
    }
    return {};
}
