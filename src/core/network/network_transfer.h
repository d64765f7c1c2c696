#pragma once

#include "core/network/http_reply.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

// Time limits of one request. Unset limits do not apply.
struct TransferLimits {
    std::optional<std::chrono::milliseconds> connect; // until the request has gone out
    std::optional<std::chrono::milliseconds> receive; // silence while waiting for reply data
    std::optional<std::chrono::milliseconds> total;   // the whole exchange
};

enum class TransferTimeout { None, Connect, Receive, Total };

// What happened to one request: a reply (any status), or a transport failure.
struct TransferResult {
    std::optional<HttpReply> reply; // present when a status line arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    TransferTimeout timeout = TransferTimeout::None;
    bool sslFailure = false;
};

// Sends one request and waits for it, applying the limits. Never throws for network reasons.
// `decodeSuccess` false leaves `data` of a 2xx reply null: its caller reads `body` itself (a
// large body with JsonDocument); other statuses are decoded as always.
QCoro::Task<TransferResult> transfer(QNetworkAccessManager &network, QNetworkRequest request,
                                     QByteArray verb, QByteArray body, TransferLimits limits,
                                     bool decodeSuccess = true);

// Fills `data` from `body` as every reply gets it: decoded JSON for a JSON content type (a body
// that is not valid JSON, and any other body, as text); a 2xx with `decodeSuccess` false is left
// null.
void decodeReplyBody(HttpReply &reply, bool decodeSuccess);

// Base address + path (+ query), taken as already encoded: Qt must not re-encode or decode ids.
QUrl joinUrl(const QString &baseUrl, const QString &pathAndQuery);
