#include "core/services/printer_https_client.h"

#include "core/services/printer_service_io.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>

PrinterHttpsClient::PrinterHttpsClient(std::chrono::milliseconds connectTimeout)
    : _connectTimeout(connectTimeout), _network(new QNetworkAccessManager) {}

PrinterHttpsClient::~PrinterHttpsClient() {
    // Closed by force: whatever is still open is dropped with the manager.
    for (QNetworkReply *reply : _network->findChildren<QNetworkReply *>())
        reply->abort();
}

QNetworkReply *PrinterHttpsClient::post(const QString &host, QNetworkRequest request,
                                        const QByteArray &body) {
    // A printer speaks HTTP/1.1, and a redirect must not carry the job (and the certificate
    // exception) to another host.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = _network->post(request, body);
    const bool acceptSelfSigned = isPrivateIp(host);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply, acceptSelfSigned](const QList<QSslError> &errors) {
                         if (acceptSelfSigned)
                             reply->ignoreSslErrors(errors);
                     });
    return reply;
}
