#pragma once

#include <QByteArray>
#include <QNetworkRequest>

// The bytes of one HTTP/1.1 request for a connection of its own: the request line with the
// URL's path and query as they are encoded, Host, the request's own headers, Content-Length and
// "Connection: close". Empty when the request cannot be written safely: a URL without host, or
// a header name or value that would break the head (a line break, a colon in a name).
QByteArray httpRequestBytes(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body);
