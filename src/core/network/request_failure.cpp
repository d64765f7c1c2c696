/*
 * Sorts network error codes into socket-level ones and the rest, for failures that carry such a
 * code.
 */
#include "core/network/request_failure.h"

bool isSocketLevelError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    // Time-outs, cancellation and TLS handshake failures land here and do not count as socket
    // failures.
    default:
        return false;
    }
}

bool RequestFailure::underlyingIsSocketFailure() const {
    return _underlying && isSocketLevelError(*_underlying);
}
