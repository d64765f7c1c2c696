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
        std::rethrow_exception(error);
    } catch (const OutcomeUnknownError &) {
        return true;
    } catch (const RequestFailure &failure) {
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
