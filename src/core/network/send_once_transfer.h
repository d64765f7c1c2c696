#pragma once

#include "core/network/network_transfer.h"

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
// `owner`, when given, is the client that sent it: once it is gone (the client closed), the
// exchange ends at once as cancelled, as a request of the access manager does at its close.
QCoro::Task<TransferResult> transferOnce(QNetworkRequest request, QByteArray verb, QByteArray body,
                                         TransferLimits limits, bool decodeSuccess = true,
                                         QPointer<QObject> owner = {});
