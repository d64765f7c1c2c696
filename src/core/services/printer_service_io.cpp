/*
 * Delivers one finished print job to a network printer, over a raw TCP socket or as an HTTPS
 * request, and reduces the outcome to a bool plus log lines. Each public send function wraps a
 * coroutine that does the work, and its catch-all turns exceptions into false. Both coroutines
 * work alike: signal handlers record events in shared values, and a loop tests these, the
 * connection's own state and a deadline again after each wake-up. The HTTPS path builds envelope
 * and address first, then judges the reply by its status and text.
 */
#include "core/services/printer_service_io.h"

#include "core/services/printer_https_client.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/utils/signal_wait.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpSocket>
#include <memory>
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;

namespace {

const QString printerServiceIoComponent = QStringLiteral("PrinterService");

void printerServiceIoLog(const QString &message) { Log::line(printerServiceIoComponent, message); }

// QDeadlineTimer reports -1 for a timer that never expires; the lower bound keeps a negative wait
// from reaching nextSignal.
std::chrono::milliseconds remainingOf(const QDeadlineTimer &deadline) {
    return std::max(0ms, std::chrono::milliseconds(deadline.remainingTime()));
}

// Callers whose own deadline ran out pass SocketTimeoutError themselves, so the hint for an
// unreachable printer appears although the socket raised no error.
void logSocketError(QAbstractSocket::SocketError error, const QString &text) {
    printerServiceIoLog(QStringLiteral("❌ Socket error: ") + text);
    if (error == QAbstractSocket::ConnectionRefusedError)
        printerServiceIoLog(QStringLiteral("💡 Connection refused - Drucker offline oder falsche IP/Port"));
    else if (error == QAbstractSocket::SocketTimeoutError)
        printerServiceIoLog(QStringLiteral("💡 Operation timed out - Drucker nicht erreichbar"));
}

// The TCP job proper; failures it cannot express as a socket error escape as exceptions.
QCoro::Task<bool> deliverOverTcp(QString host, int port, QByteArray bytes,
                                 std::chrono::milliseconds timeout,
                                 PrinterTransportSettings settings) {
    LaterDeleted<QTcpSocket> socket(new QTcpSocket);
    // The handler holds its own share of this value, so it stays valid even if it runs after the
    // coroutine's frame is gone.
    auto failure = std::make_shared<std::optional<QAbstractSocket::SocketError>>();
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, socket.get(),
                     [failure](QAbstractSocket::SocketError error) {
                         // The first error is kept, as it names the cause; later ones may only be
                         // its consequences.
                         if (!*failure)
                             *failure = error;
                     });

    socket->connectToHost(host, quint16(port));
    const QDeadlineTimer connectDeadline(timeout);
    // State and failure are tested before each wait, so a connection or an error that is already
    // there ends the loop at once. The wait itself proves nothing: it also returns when its time
    // is up.
    while (socket->state() != QAbstractSocket::ConnectedState && !*failure &&
           !connectDeadline.hasExpired()) {
        co_await nextSignal(socket.get(), remainingOf(connectDeadline), &QAbstractSocket::connected,
                            &QAbstractSocket::errorOccurred);
    }
    if (*failure) {
        logSocketError(**failure, socket->errorString());
        co_return false;
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        // The attempt is still pending here, so it is dropped at once. The text logged next is our
        // own because the socket has no error to describe.
        socket->abort();
        logSocketError(QAbstractSocket::SocketTimeoutError,
                       QStringLiteral("Connection timed out after %1 ms").arg(timeout.count()));
        co_return false;
    }

    printerServiceIoLog(QStringLiteral("✅ Connected, sending %1 bytes").arg(bytes.size()));
    // Counted as the system takes them: a socket closed early drops what it still buffered.
    auto handedOver = std::make_shared<qint64>(0);
    QObject::connect(socket.get(), &QAbstractSocket::bytesWritten, socket.get(),
                     [handedOver](qint64 count) { *handedOver += count; });
    // The limit grows with the job, so a long receipt on a slow printer is not cut off. With a
    // timeout of 5000 ms and a slowest rate of 1000 bytes per second, 12000 bytes get 5000 + 12000
    // = 17000 ms. The lower bound of 1 prevents a division by zero.
    const std::chrono::milliseconds transferLimit =
        timeout + std::chrono::milliseconds(bytes.size() * 1000 /
                                            std::max<qint64>(1, settings.tcpSlowestBytesPerSecond));
    const QDeadlineTimer writeDeadline(transferLimit);
    // This only fills the socket's buffer; the bytes leave while the loop below waits, and
    // bytesWritten reports them in portions.
    socket->write(bytes);
    while (*handedOver < bytes.size() && !*failure &&
           socket->state() == QAbstractSocket::ConnectedState && !writeDeadline.hasExpired()) {
        co_await nextSignal(socket.get(), remainingOf(writeDeadline), &QAbstractSocket::bytesWritten,
                            &QAbstractSocket::errorOccurred, &QAbstractSocket::disconnected);
    }
    // Bytes are missing, yet there is no error and the connection stands, so only the deadline can
    // have ended the loop. This case has to come before the next one, which takes any remaining
    // shortfall for an error or a lost connection.
    if (*handedOver < bytes.size() && !*failure && socket->state() == QAbstractSocket::ConnectedState) {
        socket->abort();
        logSocketError(QAbstractSocket::SocketTimeoutError,
                       QStringLiteral("The printer took %1 of %2 bytes within %3 ms")
                           .arg(*handedOver)
                           .arg(bytes.size())
                           .arg(transferLimit.count()));
        co_return false;
    }
    if (*handedOver < bytes.size()) {
        // A printer that disconnects without a recorded error is logged as a closed connection.
        logSocketError(failure->value_or(QAbstractSocket::RemoteHostClosedError),
                       socket->errorString());
        co_return false;
    }

    // Bytes taken by the system may still be on their way to the printer, so the connection stays
    // open a little longer before it is closed.
    co_await QCoro::sleepFor(settings.tcpSettleDelay);
    // Everything was handed over: a printer that hangs up first is no failure.
    socket->disconnectFromHost();
    const QDeadlineTimer closeDeadline(transferLimit);
    // disconnectFromHost may need time to finish, so the socket must reach UnconnectedState before
    // the job counts as done. The close gets a fresh limit of the same length as the transfer.
    while (socket->state() != QAbstractSocket::UnconnectedState && !closeDeadline.hasExpired()) {
        co_await nextSignal(socket.get(), remainingOf(closeDeadline), &QAbstractSocket::disconnected,
                            &QAbstractSocket::stateChanged);
    }
    // A close that hangs gives false even though all bytes were handed over; true therefore also
    // means that the connection has ended.
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        socket->abort();
        logSocketError(QAbstractSocket::SocketTimeoutError,
                       QStringLiteral("The connection did not close within %1 ms").arg(transferLimit.count()));
        co_return false;
    }
    printerServiceIoLog(QStringLiteral("✅ Print data sent successfully via TCP"));
    co_return true;
}

// The stages of a request in the order they are reached; each one gets a new deadline in
// deliverOverEposPrint.
enum class EposWait { connection, response, body };

QString describe(EposWait wait) {
    switch (wait) {
    case EposWait::connection:
        return QStringLiteral("opening the request");
    case EposWait::response:
        return QStringLiteral("waiting for the response");
    case EposWait::body:
        return QStringLiteral("reading the response");
    }
    return {};
}

// A printer that took the job answers 200 with success="true"; anything else is a refusal.
bool judgeEposReply(int status, const QString &body) {
    if (status != 200) {
        // An error page can be long, so only its first 200 characters are logged.
        printerServiceIoLog(QStringLiteral("ePOS-Print HTTP %1: %2").arg(status).arg(body.left(200)));
        return false;
    }
    static const QRegularExpression successPattern(QStringLiteral("success=\"(true|false)\""));
    static const QRegularExpression codePattern(QStringLiteral("code=\"([^\"]*)\""));
    // The first success attribute in the text decides, and it must be written exactly like this. A
    // 200 reply without one falls through to the rejection below.
    const QRegularExpressionMatch success = successPattern.match(body);
    if (success.hasMatch() && success.captured(1) == QLatin1String("true")) {
        printerServiceIoLog(QStringLiteral("ePOS-Print accepted by printer"));
        return true;
    }
    const QRegularExpressionMatch code = codePattern.match(body);
    printerServiceIoLog(QStringLiteral("ePOS-Print rejected: code=") +
        (code.hasMatch() ? code.captured(1) : QStringLiteral("null")) + QStringLiteral(" body=") +
        body);
    return false;
}

// Which of the reply's stages has been reached; the reply may outlive the job's frame.
struct EposProgress {
    bool encrypted = false;
    bool headersArrived = false;
};

// Posts the job and follows the reply through its stages until it finishes or a limit runs out.
// False covers an unusable address, a timeout, a reply without HTTP status, text that is not UTF-8
// and a refusal by the printer.
QCoro::Task<bool> deliverOverEposPrint(QString host, QByteArray bytes,
                                       std::chrono::milliseconds timeout,
                                       PrinterTransportSettings settings) {
    PrinterHttpsClient client(settings.httpsConnectTimeout);
    const QByteArray body = eposPrintEnvelope(bytes);
    const QUrl url = eposPrintUrl(host, settings.eposPortForTests);
    // An invalid QUrl has no useful text, so the address is put together by hand to show the
    // configured host in the log.
    const QString shownAddress =
        url.isValid() ? url.toString()
                      : QStringLiteral("https://") + host +
                            QStringLiteral("/cgi-bin/epos/service.cgi?devid=local_printer&timeout=10000");
    printerServiceIoLog(QStringLiteral("ePOS-Print HTTPS -> ") + shownAddress +
        QStringLiteral(" (%1 bytes)").arg(bytes.size()));
    if (!url.isValid()) {
        printerServiceIoLog(QStringLiteral("ePOS-Print error: invalid printer address \"") + host + QLatin1Char('"'));
        co_return false;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", "\"\"");
    request.setRawHeader("If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT");
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    QNetworkReply *reply = client.post(host, request, body);

    auto progress = std::make_shared<EposProgress>();
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [progress] { progress->encrypted = true; });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [progress] { progress->headersArrived = true; });

    // Three waits, each with its own limit; the first also ends at the client's connection limit.
    EposWait wait = EposWait::connection;
    // This deadline starts again at each stage, while the connection deadline below runs once from
    // here.
    QDeadlineTimer waitDeadline(timeout);
    const QDeadlineTimer connectionDeadline(client.connectTimeout());
    std::optional<QString> timedOut;
    while (!reply->isFinished()) {
        // The furthest stage is tested first: if encryption and headers both arrive before the
        // loop wakes, the wait goes straight from connection to body.
        const EposWait now = progress->headersArrived ? EposWait::body
                             : progress->encrypted    ? EposWait::response
                                                      : EposWait::connection;
        if (now != wait) {
            wait = now;
            // Only a change of stage renews the limit; body data that keeps trickling in does not.
            // With a timeout of 5 s and a connection limit of 3 s, a job may wait at most about 3
            // + 5 + 5 = 13 s.
            waitDeadline = QDeadlineTimer(timeout);
        }
        if (waitDeadline.hasExpired()) {
            timedOut = QStringLiteral("no progress within %1 ms while %2")
                           .arg(timeout.count())
                           .arg(describe(wait));
            break;
        }
        // The connection limit counts only until encryption is reported; after that a slow answer
        // is measured by the stage deadline alone.
        if (wait == EposWait::connection && connectionDeadline.hasExpired()) {
            reply->abort();
            printerServiceIoLog(QStringLiteral("ePOS-Print error: connection not established within %1 ms")
                    .arg(client.connectTimeout().count()));
            co_return false;
        }
        std::chrono::milliseconds limit = remainingOf(waitDeadline);
        // Sleeping for the shorter of the two limits lets the loop wake in time for whichever
        // expires first.
        if (wait == EposWait::connection)
            limit = std::min(limit, remainingOf(connectionDeadline));
        co_await nextSignal(reply, limit, &QNetworkReply::encrypted,
                            &QNetworkReply::metaDataChanged, &QNetworkReply::finished);
    }
    if (timedOut) {
        reply->abort();
        printerServiceIoLog(QStringLiteral("ePOS-Print timeout: ") + *timedOut);
        co_return false;
    }

    // Without a status no HTTP answer came, as after a failed connection or TLS handshake, and the
    // reply's error text is the best explanation. An answer such as 404 does have a status and is
    // left to judgeEposReply.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        printerServiceIoLog(QStringLiteral("ePOS-Print error: ") + reply->errorString());
        co_return false;
    }
    // Stateless makes a character cut off at the end of the data an error instead of keeping it
    // for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString runs the decoder, so it must come before hasError is asked.
    const QString text = utf8.decode(reply->readAll());
    if (utf8.hasError()) {
        printerServiceIoLog(QStringLiteral("ePOS-Print error: the reply is not valid UTF-8"));
        co_return false;
    }
    co_return judgeEposReply(status.toInt(), text);
}

} // namespace

QCoro::Task<bool> sendToPrinterViaTcp(QString host, int port, QByteArray bytes,
                                      std::chrono::milliseconds timeout,
                                      PrinterTransportSettings settings) {
    printerServiceIoLog(QStringLiteral("📱 Native: Connecting to printer at ") + host + QLatin1Char(':') +
        QString::number(port));
    printerServiceIoLog(QStringLiteral("⏱️ Timeout: %1s").arg(timeout.count() / 1000));
    try {
        // The port is narrowed to 16 bits later, where 65537 would silently become 1. The
        // exception is caught below and ends as a logged false.
        if (port < 1 || port > 65535)
            throw std::invalid_argument("invalid port " + std::to_string(port));
        // Awaiting inside the try block is what brings the inner coroutine's exceptions to this
        // catch; handing its task on unawaited would let them escape.
        co_return co_await deliverOverTcp(host, port, bytes, timeout, settings);
    } catch (...) {
        printerServiceIoLog(QStringLiteral("❌ Unexpected error: ") + exceptionText(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<bool> sendToPrinterViaEposPrintHttps(QString host, QByteArray bytes,
                                                 std::chrono::milliseconds timeout,
                                                 PrinterTransportSettings settings) {
    try {
        co_return co_await deliverOverEposPrint(host, bytes, timeout, settings);
    } catch (...) {
        printerServiceIoLog(QStringLiteral("ePOS-Print error: ") + exceptionText(std::current_exception()));
    }
    co_return false;
}

QString bytesToHex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

// Hex digits need no XML escaping, so any job bytes fit into the command element: 1B 40 becomes
// <command>1B40</command>. The payload takes two characters per job byte.
QByteArray eposPrintEnvelope(const QByteArray &bytes) {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                             "<s:Body>"
                             "<epos-print xmlns=\"http://www.epson-pos.com/schemas/2011/03/epos-print\">"
                             "<command>") +
           bytesToHex(bytes).toLatin1() +
           QByteArrayLiteral("</command></epos-print></s:Body></s:Envelope>");
}

QUrl eposPrintUrl(const QString &host, std::optional<quint16> portForTests) {
    // Set as a host, the configured text can never add a path, query or user to the address:
    // QUrl drops a host it cannot take.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    // A rejected host leaves the host empty. The default QUrl returned here is invalid, which
    // deliverOverEposPrint tests before it posts anything.
    if (url.host().isEmpty())
        return QUrl();
    if (portForTests)
        url.setPort(*portForTests);
    url.setPath(QStringLiteral("/cgi-bin/epos/service.cgi"));
    url.setQuery(QStringLiteral("devid=local_printer&timeout=10000"));
    return url;
}

bool isPrivateIp(const QString &host) {
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    // setAddress only parses literal addresses, so any name other than "localhost" ends here.
    if (!address.setAddress(host))
        return false;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        if (address.isEqual(QHostAddress(QHostAddress::LocalHostIPv6)))
            return true;
        // The mask keeps the top two bits of the second byte, as the prefix is 10 bits long:
        // fe9a:: matches because 9A & C0 = 80, fec0:: does not.
        return bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80; // fe80::/10
    }
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const quint32 ip = address.toIPv4Address();
    const int first = int(ip >> 24);
    const int second = int((ip >> 16) & 0xFF);
    return first == 127 || (first == 169 && second == 254) || first == 10 ||
           (first == 192 && second == 168) || (first == 172 && second >= 16 && second <= 31);
}
