/*
 * Sends a drawer kick to the printer of the current type. An init call should come first, since it
 * sets both the printer and the type on which openCashDrawer() branches. A network kick goes
 * straight to the printer made here, while a USB kick first passes through ensureUsbConnected().
 * Bluetooth and Sunmi only log a line and give false, as does a network or USB type whose printer
 * was never set up.
 */
#include "core/services/unified_printer_service.h"

#include "core/services/printer_connection_state.h"
#include "core/services/printer_preferences.h"
#include "core/services/printing_context.h"
#include "core/services/usb_printer_reconnect.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

namespace {
const QString unifiedPrinterServiceComponent = QStringLiteral("UnifiedPrinter");
}

void UnifiedPrinterService::initNetworkPrinter(const QString &address, int port) {
    // A second call replaces the printer made by the first.
    _networkPrinter.emplace(_printing.networkPrinting(), address, port, PrinterModel::tmM30);
    _currentType = PrinterConnectionType::network;
    Log::line(unifiedPrinterServiceComponent, QStringLiteral("Network printer initialized: ") + address + QLatin1Char(':') +
                             QString::number(port));
}

void UnifiedPrinterService::initUsbPrinter() {
    // Borrowed from the printing context and not deleted here.
    _usbPrinter = &_printing.usbPrinterService();
    _currentType = PrinterConnectionType::usb;
    Log::line(unifiedPrinterServiceComponent, QStringLiteral("USB printer service initialized"));
}

// Needs _usbPrinter to be set; openCashDrawer() checks that before the call. A standing connection
// is used as it is, without reading the saved printer.
QCoro::Task<bool> UnifiedPrinterService::ensureUsbConnected() {
    if (_usbPrinter->isConnected())
        co_return true;
    const std::optional<QString> saved =
        co_await _printing.printerPreferences().savedUsbPrinterDeviceProvider().read();
    // Nothing saved, or an empty name, means there is no printer to reconnect to, so no attempt is
    // made.
    if (!saved || saved->isEmpty())
        co_return false;
    try {
        if (!co_await reconnectUsbPrinter(*_usbPrinter, *saved))
            co_return false;
        // Reported only after a reconnect that worked; a failed one leaves the shared connection
        // state as it was.
        _printing.connectionState().setUsbPrinter(true, *saved);
        co_return true;
    } catch (const std::exception &error) {
        Log::line(unifiedPrinterServiceComponent, QStringLiteral("USB reconnect error: ") + exceptionText(error));
        co_return false;
    }
}

QCoro::Task<bool> UnifiedPrinterService::openCashDrawer(int pin) {
    // if/else rather than a switch: GCC 12 mis-compiles co_await inside switch cases.
    if (_currentType == PrinterConnectionType::network) {
        if (_networkPrinter) {
            const bool opened = co_await _networkPrinter->openCashDrawer(pin);
            co_return opened;
        }
        Log::line(unifiedPrinterServiceComponent, QStringLiteral("openCashDrawer: kein Netzwerk-Drucker konfiguriert."));
        co_return false;
    }
    if (_currentType == PrinterConnectionType::usb) {
        // A statement of its own: GCC 12 loses frames awaited inside && or ||.
        bool connected = false;
        // Null when the type was chosen through setCurrentType() without initUsbPrinter().
        if (_usbPrinter)
            connected = co_await ensureUsbConnected();
        if (connected) {
            // The caller awaits the kick before dropping this facade (see the header).
            const std::shared_ptr<SpoolerWait> job = _job.spooler();
            // The local shared pointer keeps the spooler wait alive until the kick has been
            // awaited.
            const bool opened = co_await _usbPrinter->openCashDrawer(pin, job);
            co_return opened;
        }
        Log::line(unifiedPrinterServiceComponent, QStringLiteral("openCashDrawer: kein USB-Drucker verbunden."));
        co_return false;
    }
    // Only Bluetooth and Sunmi get here, as both branches above return on each of their paths.
    if (_currentType == PrinterConnectionType::bluetooth)
        Log::line(unifiedPrinterServiceComponent, QStringLiteral("openCashDrawer: Bluetooth-Drucker unterstützt keinen Drawer-Kick."));
    else
        Log::line(unifiedPrinterServiceComponent, QStringLiteral("openCashDrawer: Sunmi-Drucker unterstützt keinen Drawer-Kick."));
    co_return false;
}
