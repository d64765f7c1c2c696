/*
 * Turns kitchen slips and customer receipts into printer bytes and sends them to one network
 * printer. Both print methods build the job from the printer's profile and pass it to
 * _sendToPrinter, which asks the shared availability state whether to try, picks raw TCP or
 * ePOS-Print by model, and reports the outcome back. The shared NetworkPrinting object also holds
 * the logo cache and the timeouts; it is watched through a QPointer because it can disappear while
 * a job is waiting. The printing coroutines work on copies, so a service object may be destroyed
 * before its job ends.
 */
#include "core/services/printer_service.h"

#include "core/network/network_transfer.h"
#include "core/services/printer_service_io.h"
#include "core/services/printing/customer_receipt_layout.h"
#include "core/services/printing/receipt_logo.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <exception>

namespace {

const QString printerServiceComponent = QStringLiteral("PrinterService");

// Wraps a result that is already known in a task, so _sendToPrinter, which is no coroutine itself,
// can return it from its early exits.
QCoro::Task<bool> finished(bool result) { co_return result; }

void printerServiceLog(const QString &message) { Log::line(printerServiceComponent, message); }

const QString bundledLogo = QStringLiteral(":/assets/bon-logo.png");


// Runs after the service object may be gone: it holds copies, and the shared state by guard.
QCoro::Task<bool> stampWhenDone(QPointer<NetworkPrinting> networkPrinting, PrinterEndpoint printer,
                                QCoro::Task<bool> send) {
    const bool success = co_await std::move(send);
    // The guard is tested after the await, as the shared state may have gone while sending; the
    // caller gets the result either way.
    if (networkPrinting)
        networkPrinting->jobEnded(printer, success);
    co_return success;
}

} // namespace

PrinterService::PrinterService(NetworkPrinting &networkPrinting, QString ipAddress, int port,
                               PrinterModel printerModel)
    : _networkPrinting(&networkPrinting), _ipAddress(std::move(ipAddress)), _port(port),
      _printerModel(printerModel), _profile(PrinterProfile::fromModel(printerModel)) {}

// Checks and choice of road happen during the call; the returned task holds the bytes, the
// endpoint and the guard, and no pointer to this object.
QCoro::Task<bool> PrinterService::_sendToPrinter(QByteArray bytes) const {
    if (!_networkPrinting)
        return finished(false);
    // A skipped job is not passed to jobEnded, so skipping does not count as a further failure of
    // the printer.
    if (!_shouldAttemptPrint()) {
        Log::line(printerServiceComponent, QStringLiteral("⚠️ Skipping print - recent failure cached"));
        return finished(false);
    }
    if (_printerModel == PrinterModel::tmT88VII) {
        Log::line(printerServiceComponent, QStringLiteral("🖨️ TM-T88VII detected → using ePOS-Print (HTTP)"));
        return stampWhenDone(_networkPrinting, _endpoint(), _sendToPrinterViaEposPrint(std::move(bytes)));
    }
    return stampWhenDone(_networkPrinting, _endpoint(), _sendToPrinterViaTcp(std::move(bytes)));
}

QCoro::Task<bool> PrinterService::_sendToPrinterViaTcp(QByteArray bytes) const {
    return sendToPrinterViaTcp(_ipAddress, _port, std::move(bytes), _effectiveTimeout(),
                               _networkPrinting ? _networkPrinting->transport()
                                                : PrinterTransportSettings{});
}

// Hands over the address without _port, which is used on the TCP road only.
QCoro::Task<bool> PrinterService::_sendToPrinterViaEposPrint(QByteArray bytes) const {
    return sendToPrinterViaEposPrintHttps(_ipAddress, std::move(bytes), _effectiveTimeout(),
                                          _networkPrinting ? _networkPrinting->transport()
                                                           : PrinterTransportSettings{});
}

// Names the printer in the availability state. The test before sending, the timeout and the final
// stamp all use this endpoint, so its choice by model must match the road taken in _sendToPrinter:
// tmT88VII goes by address alone, other models by address and port.
PrinterEndpoint PrinterService::_endpoint() const {
    return _printerModel == PrinterModel::tmT88VII ? PrinterEndpoint::eposPrint(_ipAddress)
                                                   : PrinterEndpoint::tcp(_ipAddress, _port);
}

bool PrinterService::_shouldAttemptPrint() const {
    return !_networkPrinting || _networkPrinting->availability().shouldAttemptPrint(_endpoint());
}

// The timeout comes from what is known about this endpoint; without the shared state the default
// of the availability rules applies.
std::chrono::milliseconds PrinterService::_effectiveTimeout() const {
    return _networkPrinting ? _networkPrinting->availability().effectiveTimeout(_endpoint())
                            : PrinterAvailabilityRules{}.defaultTimeout;
}

QCoro::Task<bool> PrinterService::printKitchenReceipt(const KitchenSlip &slip) const {
    // Passes a copy of the service, because the coroutine may still be running when a temporary
    // PrinterService is gone.
    return _printKitchenReceipt(*this, slip);
}

QCoro::Task<bool> PrinterService::_printKitchenReceipt(PrinterService self, KitchenSlip slip) {
    printerServiceLog(QStringLiteral("Printing kitchen/bar receipt: ") + slip.title);
    QByteArray job;
    try {
        // The whole job is built before anything is sent, so a slip that cannot be laid out puts
        // no partial print on paper.
        job = buildKitchenSlipJob(slip, self._profile);
    } catch (const std::exception &error) {
        printerServiceLog(QStringLiteral("❌ Kitchen receipt error: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
    co_return co_await self._sendToPrinter(std::move(job));
}

QCoro::Task<bool> PrinterService::printReceipt(CustomerReceipt receipt) const {
    return _printReceipt(*this, std::move(receipt));
}

QCoro::Task<bool> PrinterService::_printReceipt(PrinterService self, CustomerReceipt receipt) {
    printerServiceLog(QStringLiteral("Connecting to printer at %1:%2").arg(self._ipAddress).arg(self._port));
    // Carries the exception out of the handler. The try block returns by itself when it gets
    // through, so the code after it runs only for a failure that was thrown.
    std::exception_ptr failure;
    try {
        LogoRaster logo;
        // A logo that cannot be loaded comes back as an empty raster, and the receipt is still
        // built and sent.
        if (hasText(receipt.logoUrl))
            logo = co_await _receiptLogo(self._networkPrinting, *receipt.logoUrl);
        const QByteArray job =
            buildCustomerReceiptJob(receipt, self._profile, ReceiptPrinterKind::network, logo);
        // False covers both a failed send and one skipped after a recent failure; neither throws,
        // so the hints further down are not logged for them.
        const bool printed = co_await self._sendToPrinter(job);
        printerServiceLog(printed ? QStringLiteral("✅ Receipt printed successfully")
                    : QStringLiteral("❌ Failed to print receipt"));
        co_return printed;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString error = exceptionText(failure);
    printerServiceLog(QStringLiteral("❌ Print error: ") + error);
    // The first match wins. "timeout" is found in any case, so "Socket Timeout" counts, while
    // "Connection refused" must be spelled exactly so; any other text is logged without a hint.
    if (error.contains(QStringLiteral("timeout"), Qt::CaseInsensitive)) {
        printerServiceLog(QStringLiteral("⏱️ Timeout: Drucker nicht erreichbar nach 8s"));
        printerServiceLog(QStringLiteral("💡 Tipp: Prüfen Sie Netzwerkverbindung und Drucker-IP (") +
            self._ipAddress + QLatin1Char(')'));
    } else if (error.contains(QStringLiteral("Connection refused"))) {
        printerServiceLog(QStringLiteral("🔌 Verbindungsfehler: Drucker antwortet nicht"));
        printerServiceLog(QStringLiteral("💡 Tipp: Ist der Drucker eingeschaltet und im Netzwerk?"));
    }
    co_return false;
}

// Looks in the cache first and loads only on a miss. The key is the address together with
// receiptLogoMaxWidth, and find and insert must use the same pair or a stored logo is never found
// again.
QCoro::Task<LogoRaster> PrinterService::_receiptLogo(QPointer<NetworkPrinting> networkPrinting,
                                                     QString logoUrl) {
    if (networkPrinting) {
        if (std::optional<LogoRaster> cached = networkPrinting->logoCache().find(logoUrl, receiptLogoMaxWidth))
            co_return std::move(*cached);
    }
    const std::optional<QImage> prepared = co_await _loadAndPrepareLogoImage(networkPrinting, logoUrl);
    // A failure is not put in the cache, so the next receipt with this logo tries to load it
    // again.
    if (!prepared)
        co_return LogoRaster{};
    LogoRaster raster = rasterizeLogo(*prepared);
    // The fetch may have outlived the shared printing state (the app closing).
    if (networkPrinting)
        networkPrinting->logoCache().insert(logoUrl, receiptLogoMaxWidth, raster);
    co_return raster;
}

// Fetches the picture's bytes from the bundled file or the web and prepares them for printing.
// Failures are logged and given back as nullopt, so a missing logo does not stop the receipt.
QCoro::Task<std::optional<QImage>>
PrinterService::_loadAndPrepareLogoImage(QPointer<NetworkPrinting> networkPrinting, QString logoUrl) {
    try {
        QByteArray bytes;
        // Only this exact word selects the bundled picture. "Dev" goes to the other branch and is
        // refused there, as it has no http or https scheme.
        if (logoUrl == QStringLiteral("dev")) {
            printerServiceLog(QStringLiteral("Loading logo from local asset (DEV mode)"));
            printerServiceLog(QStringLiteral("Asset: assets/bon-logo.png"));
            printerServiceLog(QStringLiteral("Source: bundled with the application (qrc:/assets/bon-logo.png)"));
            QFile asset(bundledLogo);
            if (!asset.open(QIODevice::ReadOnly)) {
                printerServiceLog(QStringLiteral("❌ Failed to load local asset: ") + asset.errorString());
                co_return std::nullopt;
            }
            bytes = asset.readAll();
            printerServiceLog(QStringLiteral("✅ Asset loaded successfully, %1 bytes").arg(bytes.size()));
        } else {
            printerServiceLog(QStringLiteral("Loading logo from URL: ") + logoUrl);
            // Strict mode makes a malformed address invalid, where the tolerant mode would try to
            // repair it.
            const QUrl url(logoUrl, QUrl::StrictMode);
            // Only the web: a file: or qrc: address must not put local files on paper.
            if (!url.isValid() || (url.scheme() != QStringLiteral("http") &&
                                   url.scheme() != QStringLiteral("https"))) {
                printerServiceLog(QStringLiteral("Error loading/processing logo: not an http(s) address"));
                co_return std::nullopt;
            }
            if (!networkPrinting)
                co_return std::nullopt;
            // Copied before the await because the log line for a timeout needs it afterwards, when
            // networkPrinting may already be null.
            const std::chrono::milliseconds limit = networkPrinting->transport().logoTimeout;
            const TransferResult result = co_await transfer(
                networkPrinting->logoNetwork(), QNetworkRequest(url), "GET", {}, {{}, {}, limit});
            // No reply means the transfer itself failed, by timeout or by a network error. An HTTP
            // error such as 404 does arrive as a reply and is caught by the status test that
            // follows.
            if (!result.reply) {
                printerServiceLog(QStringLiteral("Error loading/processing logo: ") +
                    (result.timeout != TransferTimeout::None
                         ? QStringLiteral("timeout after %1 ms").arg(limit.count())
                         : result.errorText));
                co_return std::nullopt;
            }
            // Only 200 is accepted, so the body of an error page is not taken for a picture.
            if (result.reply->statusCode != 200) {
                printerServiceLog(QStringLiteral("Failed to load logo: HTTP %1").arg(result.reply->statusCode));
                co_return std::nullopt;
            }
            bytes = result.reply->body;
        }
        // Both sources meet here, so the bundled picture and a downloaded one get the same
        // preparation.
        co_return prepareReceiptLogo(bytes);
    } catch (const std::exception &error) {
        printerServiceLog(QStringLiteral("Error loading/processing logo: ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}
