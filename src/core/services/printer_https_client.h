#pragma once

#include "core/utils/signal_wait.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

// The HTTPS client of one ePOS-Print job, dropped with everything it opened when the job ends.
//
// TLS is checked as everywhere else, with one exception: receipt printers on the local network
// present self-signed certificates, so for a host that isPrivateIp accepts, the errors of that
// one reply are ignored. The decision is made on the host text the job was given, never on a
// name lookup or a redirect.
class PrinterHttpsClient {
public:
    explicit PrinterHttpsClient(std::chrono::milliseconds connectTimeout);
    ~PrinterHttpsClient();
    PrinterHttpsClient(const PrinterHttpsClient &) = delete;
    PrinterHttpsClient &operator=(const PrinterHttpsClient &) = delete;

    std::chrono::milliseconds connectTimeout() const { return _connectTimeout; }
    // The reply belongs to the client.
    QNetworkReply *post(const QString &host, QNetworkRequest request, const QByteArray &body);

private:
    std::chrono::milliseconds _connectTimeout;
    LaterDeleted<QNetworkAccessManager> _network;
};
