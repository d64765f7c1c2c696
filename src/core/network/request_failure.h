#pragma once

#include "core/network/app_error.h"
#include "core/network/http_reply.h"

#include <QNetworkReply>
#include <optional>

// How a request of the shared client failed.
enum class RequestFailureKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,
    Cancelled,
    ConnectionError,
    Other,
};

// The failure of a request through ApiClient: its kind, the reply when one arrived (always for
// BadResponse) and the underlying network error when there is one.
class RequestFailure : public AppError {
public:
    RequestFailure(RequestFailureKind kind, QString message, std::optional<HttpReply> reply = {},
                   std::optional<QNetworkReply::NetworkError> underlying = {})
        : AppError(std::move(message)), _kind(kind), _reply(std::move(reply)), _underlying(underlying) {}

    RequestFailureKind kind() const { return _kind; }
    const std::optional<HttpReply> &reply() const { return _reply; }
    std::optional<int> statusCode() const {
        return _reply ? std::optional<int>(_reply->statusCode) : std::nullopt;
    }
    std::optional<QNetworkReply::NetworkError> underlying() const { return _underlying; }
    // True when the underlying error comes from the socket layer (refused, reset, unreachable...).
    bool underlyingIsSocketFailure() const;

private:
    RequestFailureKind _kind;
    std::optional<HttpReply> _reply;
    std::optional<QNetworkReply::NetworkError> _underlying;
};

// A transport failure of the plain HTTP client (no reply at all).
class SocketFailure : public AppError {
public:
    SocketFailure(QString message, QNetworkReply::NetworkError code)
        : AppError(std::move(message)), _code(code) {}
    QNetworkReply::NetworkError code() const { return _code; }

private:
    QNetworkReply::NetworkError _code;
};

bool isSocketLevelError(QNetworkReply::NetworkError error);
