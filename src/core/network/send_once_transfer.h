#pragma once

#include "core/network/network_transfer.h"

#include <QObject>
#include <QPointer>

// The same exchange as transfer(), for a request that books or changes money, over a connection
// of its own that carries this one request and is closed after it. QNetworkAccessManager cannot
// serve such a request: its HTTP/1 channel writes a request again by itself when the connection
// closes before the reply's status line (or times out while writing), up to three times, and
// Qt 6.4 offers no switch against it. A backend that acted and then lost the connection would
// book twice. Here a lost connection is reported as it is, and the caller decides.
//
// What callers see does not change: the same result, the same limits (connect until the request
// has gone out, receive as silence while the reply comes, total), redirects never followed, TLS
// with the system's trust store and the host name checked, nothing of a failed check ignored.
// Only HTTP/1.1, only "http" and "https" addresses.
//
// `connections`: the client's own, whose `abortAll` at the client's end ends the exchange at once
// as cancelled while its caller still exists (an access manager's requests are aborted so).
class SendOnceConnections;
QCoro::Task<TransferResult> transferOnce(QNetworkRequest request, QByteArray verb, QByteArray body,
                                         TransferLimits limits, bool decodeSuccess = true,
                                         QPointer<SendOnceConnections> connections = {});

// The send-once connections of one client that are open now.
class SendOnceConnections : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Every open connection is aborted; its exchange ends as cancelled.
    void abortAll() { emit aborting(); }

signals:
    void aborting();
};
