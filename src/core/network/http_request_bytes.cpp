/*
 * Writes a request out as raw HTTP/1.1 bytes: request line, Host, the caller's headers, framing
 * headers, body. Anything that would garble the head makes the whole result empty, so callers must
 * check for that before sending.
 */
#include "core/network/http_request_bytes.h"

#include <QUrl>

namespace {

// Written by httpRequestBytes itself; a caller's own value would frame the request twice.
bool httpRequestBytesOwnsHeader(const QByteArray &name) {
    for (const char *own : {"Host", "Content-Length", "Transfer-Encoding", "Connection"}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A line break inside a value would end its header early and start a new one.
bool httpRequestBytesBreaksHead(const QByteArray &text) { return text.contains('\r') || text.contains('\n'); }

} // namespace

QByteArray httpRequestBytes(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body) {
    const QUrl url = request.url();
    const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // A space in the verb would shift the parts of the request line.
    if (host.isEmpty() || verb.isEmpty() || httpRequestBytesBreaksHead(verb) || verb.contains(' '))
        return {};
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty() || target.startsWith('?'))
        target.prepend('/');

    QByteArray head = verb + ' ' + target + " HTTP/1.1\r\nHost: ";
    // QUrl returns an IPv6 host without brackets, so "::1" is written as "[::1]" to keep its
    // colons apart from the port.
    head += host.contains(':') ? '[' + host + ']' : host;
    if (url.port() != -1)
        head += ':' + QByteArray::number(url.port());
    head += "\r\n";
    for (const QByteArray &name : request.rawHeaderList()) {
        const QByteArray value = request.rawHeader(name);
        // Checked before the ownership test, so even a header that would be skipped can refuse the
        // request.
        if (name.isEmpty() || name.contains(':') || httpRequestBytesBreaksHead(name) ||
            httpRequestBytesBreaksHead(value))
            return {};
        if (!httpRequestBytesOwnsHeader(name))
            head += name + ": " + value + "\r\n";
    }
    // An empty POST still states "Content-Length: 0", while a GET without a body gets no length.
    if (!body.isEmpty() || verb == "POST" || verb == "PUT" || verb == "PATCH")
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head + body;
}
