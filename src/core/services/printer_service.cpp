#include "core/services/printer_service.h"

#include "core/services/printer_service_io.h"
#include "core/utils/log.h"

namespace {

const QString component = QStringLiteral("PrinterService");

QCoro::Task<bool> finished(bool result) { co_return result; }

// Runs after the service object may be gone: it holds copies, and the shared state by guard.
QCoro::Task<bool> stampWhenDone(QPointer<NetworkPrinting> networkPrinting, QString address,
                                QCoro::Task<bool> send) {
    const bool success = co_await std::move(send);
    if (networkPrinting)
        networkPrinting->availability().markAvailability(address, success);
    co_return success;
}

} // namespace

PrinterService::PrinterService(NetworkPrinting &networkPrinting, QString ipAddress, int port,
                               PrinterModel printerModel)
    : _networkPrinting(&networkPrinting), _ipAddress(std::move(ipAddress)), _port(port),
      _printerModel(printerModel), _profile(PrinterProfile::fromModel(printerModel)) {}

QCoro::Task<bool> PrinterService::_sendToPrinter(QByteArray bytes) const {
    if (!_networkPrinting)
        return finished(false);
    if (!_shouldAttemptPrint()) {
        Log::line(component, QStringLiteral("⚠️ Skipping print - recent failure cached"));
        return finished(false);
    }
    if (_printerModel == PrinterModel::tmT88VII) {
        Log::line(component, QStringLiteral("🖨️ TM-T88VII detected → using ePOS-Print (HTTP)"));
        return stampWhenDone(_networkPrinting, _ipAddress, _sendToPrinterViaEposPrint(std::move(bytes)));
    }
    return stampWhenDone(_networkPrinting, _ipAddress, _sendToPrinterViaTcp(std::move(bytes)));
}

QCoro::Task<bool> PrinterService::_sendToPrinterViaTcp(QByteArray bytes) const {
    return sendToPrinterViaTcp(_ipAddress, _port, std::move(bytes), _effectiveTimeout(),
                               _networkPrinting ? _networkPrinting->transport()
                                                : PrinterTransportSettings{});
}

QCoro::Task<bool> PrinterService::_sendToPrinterViaEposPrint(QByteArray bytes) const {
    return sendToPrinterViaEposPrintHttps(_ipAddress, std::move(bytes), _effectiveTimeout(),
                                          _networkPrinting ? _networkPrinting->transport()
                                                           : PrinterTransportSettings{});
}

bool PrinterService::_shouldAttemptPrint() const {
    return !_networkPrinting || _networkPrinting->availability().shouldAttemptPrint(_ipAddress);
}

std::chrono::milliseconds PrinterService::_effectiveTimeout() const {
    return _networkPrinting ? _networkPrinting->availability().effectiveTimeout(_ipAddress)
                            : PrinterAvailabilityRules{}.defaultTimeout;
}
